// The window over data files saved in the background: a program folder that
// refuses saves is named at start-up, recording goes on with the records
// kept in memory, 再試行 saves them all once the folder takes files again,
// and shut-down waits for the saves and asks when one fails.

#include "profile/Profile.h"
#include "profile/ProfileSaving.h"
#include "profile/ProgramDirectory.h"
#include "support/BlockedFolder.h"
#include "support/FileBytes.h"
#include "support/WaitUntil.h"
#include "support/WindowFixture.h"
#include "window/BackgroundSaving.h"
#include "window/SaveFailureNotice.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <memory>

namespace {

using qorv::FormMain;
using qorv::test::BlockedFolder;
using qorv::test::ReadBytes;
using qorv::test::WaitUntil;
using qorv::test::WriteBytes;

const std::string kKey = "52:37:45";

class BackgroundSave : public qorv::test::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        device.insertDisc(3, kKey, "01:00:00:00");
        program = directory.path().toStdString();
        lyrics = std::make_unique<BlockedFolder>(program, std::string(qorv::kLyricsFileName));
        WriteBytes(lyrics->target(), "[" + kKey + "]\r\nTitle=Disc\r\n");
    }
    bool noticeShown() const { return window->saveFailureNotice()->isVisibleTo(window.get()); }
    QString notice() const { return window->saveFailureNotice()->message(); }
    // Page switches at the times heard 00:10:00, 00:11:00, ... (the disc
    // playing: the recorder records nothing otherwise).
    void pageSwitches(FormMain& w, int from, int count)
    {
        if (w.commandPlay()->isEnabled())
            w.commandPlay()->click();
        for (int i = from; i < from + count; ++i) {
            device.setPosition("01:00:" + std::to_string(10 + i) + ":00");
            w.commandPageKirikae()->click();
        }
    }
    std::string expectedTimes(int count) const
    {
        std::string file = "[" + kKey + "]\r\nTitle=Disc\r\n[" + kKey + "-1]\r\n";
        for (int i = 0; i < count; ++i)
            file += "T" + std::to_string(i) + "=00:" + std::to_string(10 + i) + ":00\r\n";
        return file;
    }

    std::string program;
    std::unique_ptr<BlockedFolder> lyrics;
};

TEST_F(BackgroundSave, AFolderThatRefusesSavesIsNamedAtStartUpAndNothingRecordedIsLost)
{
    lyrics->block();
    FormMain& w = open();
    ASSERT_TRUE(noticeShown()) << "said at start-up, before the first press";
    EXPECT_TRUE(notice().contains(QStringLiteral("qorv.qlt に保存できません"))) << notice().toStdString();
    EXPECT_FALSE(notice().contains(QStringLiteral("qorv.ini"))) << "the settings file can be saved";
    EXPECT_TRUE(notice().contains(QStringLiteral("書き込めるようにしてください"))) << notice().toStdString();

    pageSwitches(w, 0, 3);
    ASSERT_TRUE(WaitUntil([&] { return notice().contains(QStringLiteral("保存できませんでした")); }));
    EXPECT_TRUE(w.saveFailureNotice()->retryButton()->isVisibleTo(&w));
    EXPECT_TRUE(notice().contains(QStringLiteral("メモリに残っています"))) << notice().toStdString();
    pageSwitches(w, 3, 2); // recording goes on
    EXPECT_TRUE(w.timer1()->isActive());
    EXPECT_EQ(qorv::ReadIniString(kKey + "-1", "T4", "", lyrics->link()), "00:14:00");

    // Dismissed, the notice stays away while the writer keeps failing the
    // same way (it tries again after 0.5 s, then 1 s, ...): two more
    // failures, each told to the window before it is told to this listener.
    w.saveFailureNotice()->dismissButton()->click();
    const std::uint64_t made = qorv::IniEditsMade(lyrics->link());
    auto failures = std::make_shared<std::atomic<int>>(0);
    const std::uint64_t listener = qorv::AddSaveListener([failures](const qorv::SaveReport& report) {
        if (!report.saved)
            ++*failures;
    });
    EXPECT_TRUE(WaitUntil([&] { return *failures >= 2; }, std::chrono::seconds(30)));
    qorv::RemoveSaveListener(listener);
    QCoreApplication::processEvents(); // the window's own report of the last one
    EXPECT_FALSE(noticeShown()) << notice().toStdString();
    EXPECT_EQ(qorv::PendingIniEdits(lyrics->link()), made) << "every record still waits";

    EXPECT_EQ(ReadBytes(lyrics->blockedTarget()), "[" + kKey + "]\r\nTitle=Disc\r\n") << "nothing saved while blocked";
    lyrics->unblock();
    w.saveFailureNotice()->retryButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return notice().contains(QStringLiteral("保存しました")); })) << notice().toStdString();
    EXPECT_FALSE(w.saveFailureNotice()->retryButton()->isVisibleTo(&w));
    EXPECT_EQ(ReadBytes(lyrics->target()), expectedTimes(5)) << "every record, in the order made";
}

TEST_F(BackgroundSave, ShutDownWaitsForTheSavesAndAsksWhenOneFails)
{
    FormMain& w = open();
    ASSERT_FALSE(noticeShown());
    pageSwitches(w, 0, 2);
    lyrics->block();
    pageSwitches(w, 2, 2);
    QStringList questions;
    w.backgroundSaving()->setShutdownQuestion([&](const QString& message) {
        questions << message;
        lyrics->unblock(); // the user mends the folder, then chooses 再試行
        return true;
    });
    w.close();
    EXPECT_EQ(endCalls, 1);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.front().contains(QStringLiteral("保存できていない記録が"))) << questions.front().toStdString();
    EXPECT_EQ(ReadBytes(lyrics->target()), expectedTimes(4));
}

TEST_F(BackgroundSave, ShutDownWithEverythingSavableAsksNothing)
{
    FormMain& w = open();
    pageSwitches(w, 0, 6);
    int questions = 0;
    w.backgroundSaving()->setShutdownQuestion([&](const QString&) { return ++questions, false; });
    w.close();
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(ReadBytes(lyrics->target()), expectedTimes(6));
}

} // namespace
