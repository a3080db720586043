/*
 * Checks how the main window reports a failed save: a notice inside the window names the file and
 * the reason, and the window keeps working. A write call returns before its save has failed on the
 * writer thread, so the failure test waits for the notice before reading its message. The other
 * tests cover writes that succeed and a reason containing markup.
 */
#include "profile/Profile.h"
#include "support/WaitUntil.h"
#include "support/WindowFixture.h"
#include "window/SaveFailureNotice.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QTimer>
#include <QToolButton>

using qorv::FormMain;

namespace {

class SaveNotice : public qorv::test::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        device.insertDisc(3, "52:37:45");
    }
    // Relative to the window, so the answer does not depend on the window itself being on screen.
    bool noticeShown() const { return window->saveFailureNotice()->isVisibleTo(window.get()); }
};

TEST_F(SaveNotice, FailedWriteTellsWhichFileAndWhyWithoutStoppingAnything)
{
    // A program directory that does not exist: no file can be written there.
    FormMain& w = open(directory.filePath(QStringLiteral("missing/folder")).toStdString());
    w.layout()->activate();
    // The start-up check says so at once (window_background_save_test).
    ASSERT_TRUE(noticeShown());
    // The start-up notice has to go first: left open, it would satisfy the wait below at once and
    // be counted in heightBefore.
    w.saveFailureNotice()->dismissButton()->click();
    const int heightBefore = w.height();
    ASSERT_FALSE(noticeShown());

    // The write is taken (reads see it); its save fails on the writer thread.
    EXPECT_TRUE(w.writeLyrics("52:37:45-1", "T0", "00:12:40"));
    ASSERT_TRUE(qorv::test::WaitUntil([&] { return noticeShown(); }));
    const QString message = w.saveFailureNotice()->message();
    EXPECT_TRUE(message.contains(QStringLiteral("qorv.qlt"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("保存できませんでした"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("No such file or directory"))) << message.toStdString();
    EXPECT_TRUE(w.timer1()->isActive());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_GT(w.height(), heightBefore); // the window grows by the notice: no control gets covered

    // A later failure names its own file.
    w.saveFailureNotice()->dismissButton()->click();
    EXPECT_TRUE(w.writeSettings("Config", "TimerInterval", "250"));
    ASSERT_TRUE(qorv::test::WaitUntil([&] { return noticeShown(); }));
    EXPECT_TRUE(w.saveFailureNotice()->message().contains(QStringLiteral("qorv.ini")));

    w.saveFailureNotice()->dismissButton()->click();
    EXPECT_FALSE(noticeShown());
    // Two notices have come and gone since heightBefore was taken, so height left behind by either
    // would show here.
    EXPECT_EQ(w.height(), heightBefore);
}

TEST_F(SaveNotice, SuccessfulWritesShowNothingAndReachTheFile)
{
    FormMain& w = open();
    EXPECT_TRUE(w.writeLyrics("52:37:45-1", "T0", "00:12:40"));
    EXPECT_TRUE(w.writeSettings("Config", "TimerInterval", "250"));
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(qorv::ReadIniString("52:37:45-1", "T0", "", lyricsFile()), "00:12:40");
    EXPECT_EQ(qorv::ReadIniString("Config", "TimerInterval", "", settingsFile()), "250");
}

TEST_F(SaveNotice, ReasonIsShownAsPlainText)
{
    FormMain& w = open();
    // Reported directly, without a failing write, so that the reason can hold markup.
    w.reportSaveFailure(QStringLiteral("qorv.qlt"), QStringLiteral("<b>disk full</b>"));
    EXPECT_TRUE(noticeShown());
    EXPECT_TRUE(w.saveFailureNotice()->message().contains(QStringLiteral("<b>disk full</b>")));
    // In its default format a QLabel would render such tags as bold, so the string alone proves
    // too little. findChild returns a single label; a second one in the notice would go unchecked.
    EXPECT_EQ(w.saveFailureNotice()->findChild<QLabel*>()->textFormat(), Qt::PlainText);
}

} // namespace
