// A UTF-8 lyrics data file is pointed out at start-up and converted only
// when the user presses the notice's button.

#include "support/FileBytes.h"
#include "support/WindowFixture.h"
#include "window/NoticeRow.h"
#include "window/NoticeStack.h"
#include "window/StartupNotices.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>

using qorv::test::ReadBytes;
using qorv::test::WriteBytes;

namespace {

// Disc title 表示, track 1 ソ, and a lyric line Shift_JIS cannot hold whole.
const std::string kUtf8 = "[52:37:45]\r\nTitle=\xE8\xA1\xA8\xE7\xA4\xBA\r\n[52:37:45-1]\r\nTitle=\xE3\x82\xBD\r\n"
                          "W0=a\xF0\x9F\x98\x80\r\n";

class EncodingNotice : public qorv::test::WindowFixture {
protected:
    // Returns null when the stack has no row of that name, so a caller that uses the row has to
    // check it first.
    qorv::NoticeRow* openAndGetNotice()
    {
        // The disc goes in before the window opens, and its key matches the sections in kUtf8, so
        // the titles are looked up at start-up.
        device.insertDisc(2, "52:37:45");
        qorv::ShowStartupNotices(open(), qorv::DiscProblem{});
        return window->notices()->findChild<qorv::NoticeRow*>(QStringLiteral("EncodingNotice"));
    }
};

TEST_F(EncodingNotice, OffersTheConversionAndConvertsOnlyOnThePress)
{
    WriteBytes(lyricsFile(), kUtf8);
    qorv::NoticeRow* notice = openAndGetNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisibleTo(window.get()));
    EXPECT_TRUE(notice->message().contains(QString::fromStdString(lyricsFile()) + QStringLiteral(" は UTF-8 で保存されています")))
        << notice->message().toStdString();
    EXPECT_EQ(ReadBytes(lyricsFile()), kUtf8); // nothing without asking
    // The UTF-8 bytes were taken for Shift_JIS at start-up, so the box holds something other than
    // the title until the conversion.
    EXPECT_NE(window->text3()->text(), QStringLiteral("表示"));

    auto* convert = notice->findChild<QToolButton*>(QStringLiteral("EncodingConvert"));
    ASSERT_NE(convert, nullptr);
    convert->click();
    // qWaitFor keeps the event loop running, which lets the result arrive in the window. It gives
    // up after 10 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return convert->isHidden(); }, 10000)); // converted beside the window
    EXPECT_EQ(ReadBytes(lyricsFile() + ".utf8.bak"), kUtf8);
    // The section line with its CR LF takes 12 bytes and "Title=" takes 6, so the title starts at
    // byte 18.
    EXPECT_EQ(ReadBytes(lyricsFile()).substr(0, 18), "[52:37:45]\r\nTitle=");
    // 表示 in Shift_JIS is two bytes for each character. The second byte of 表 is 5C, the code of a
    // backslash, and has to come through unchanged.
    EXPECT_EQ(ReadBytes(lyricsFile()).substr(18, 4), "\x95\x5C\x8E\xA6");
    const QString message = notice->message();
    EXPECT_TRUE(message.contains(QStringLiteral("Shift_JIS に変換しました"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromStdString(lyricsFile()) + QStringLiteral(".utf8.bak"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("? になりました: 5 行目"))) << message.toStdString();
    EXPECT_TRUE(convert->isHidden());
    // The titles read garbled at start-up are read again.
    EXPECT_EQ(window->text3()->text(), QStringLiteral("表示"));
    EXPECT_EQ(window->commandMusicList(0)->text(), QStringLiteral("ソ"));
    EXPECT_EQ(window->text2(0)->text(), QStringLiteral("ソ"));
    // Track 2 has no title in the file, so rereading leaves its number on the button.
    EXPECT_EQ(window->commandMusicList(1)->text(), QStringLiteral("2"));
}

TEST_F(EncodingNotice, AShiftJisOrAsciiFileGetsNoNotice)
{
    // The first file has 表示 in Shift_JIS bytes. The second is plain ASCII, which reads the same in
    // both encodings and so needs no conversion.
    for (const std::string& bytes : {std::string("[52:37:45]\r\nTitle=\x95\x5C\x8E\xA6\r\n"), std::string("[a]\r\nb=c\r\n")}) {
        WriteBytes(lyricsFile(), bytes);
        openAndGetNotice();
        EXPECT_FALSE(window->notices()->anyShown());
        EXPECT_EQ(ReadBytes(lyricsFile()), bytes);
    }
}

} // namespace
