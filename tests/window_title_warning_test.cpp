// タイトル登録 tells which box lost what on its way into the data file, and
// each box shows at once what the next start will read.

#include "profile/Profile.h"
#include "support/FileBytes.h"
#include "support/WindowFixture.h"
#include "window/NoticeRow.h"
#include "window/NoticeStack.h"

#include <QLineEdit>
#include <QPushButton>

using qorv::FormMain;

namespace {

const std::string kKey = "52:37:45";

class TitleWarning : public qorv::test::WindowFixture {
protected:
    qorv::NoticeRow* notice() const
    {
        return window->notices()->findChild<qorv::NoticeRow*>(QStringLiteral("TitleNotice"));
    }
    bool noticeShown() const { return notice() != nullptr && notice()->isVisibleTo(window.get()); }
};

TEST_F(TitleWarning, NamesTheBoxAndWhatItLostAndShowsTheStoredForm)
{
    device.insertDisc(3, kKey);
    FormMain& w = open();
    QString longTitle;
    for (int i = 0; i < 130; ++i)
        longTitle += i % 2 == 0 ? QStringLiteral("表") : QStringLiteral("示"); // two bytes each in Shift_JIS
    w.text3()->setText(QStringLiteral("歌😀と🎵"));
    w.text2(0)->setText(QStringLiteral("朝の光"));
    w.text2(1)->setText(longTitle);
    w.command2()->click();

    EXPECT_EQ(w.text3()->text(), QStringLiteral("歌?と?"));
    EXPECT_EQ(w.text2(0)->text(), QStringLiteral("朝の光"));
    EXPECT_EQ(w.text2(1)->text(), longTitle.left(127));
    EXPECT_EQ(w.commandMusicList(1)->text(), longTitle.left(127));
    ASSERT_TRUE(noticeShown());
    const QString message = notice()->message();
    EXPECT_TRUE(message.contains(QStringLiteral("ディスクのタイトル: 「😀」「🎵」は Shift_JIS で表せない"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("トラック 2: 260 バイト"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("「") + longTitle.mid(127) + QStringLiteral("」が消えました")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("トラック 1"))) << message.toStdString();

    // What the boxes show is what the next start reads.
    const QString shown[] = {w.text3()->text(), w.text2(0)->text(), w.text2(1)->text()};
    open();
    EXPECT_EQ(window->text3()->text(), shown[0]);
    EXPECT_EQ(window->text2(0)->text(), shown[1]);
    EXPECT_EQ(window->text2(1)->text(), shown[2]);

    // A registration that loses nothing takes the warning away.
    window->command2()->click();
    EXPECT_FALSE(noticeShown());
}

TEST_F(TitleWarning, AUtf8DataFileKeepsEveryCharacter)
{
    qorv::test::WriteBytes(lyricsFile(), "\xEF\xBB\xBF[x]\r\n");
    device.insertDisc(1, kKey);
    FormMain& w = open();
    w.text3()->setText(QStringLiteral("歌😀"));
    w.command2()->click();
    EXPECT_EQ(w.text3()->text(), QStringLiteral("歌😀"));
    EXPECT_FALSE(noticeShown());
}

} // namespace
