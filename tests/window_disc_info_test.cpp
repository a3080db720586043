// 表示 → ディスク情報… on a disc with IDs: both IDs with copy buttons and the
// disc's MusicBrainz page; a disc without an ID says so; an old file's
// section the disc took is given away after asking, with nothing lost.

#include "identity/DiscSections.h"
#include "profile/Profile.h"
#include "profile/ProfileSaving.h"
#include "support/FileBytes.h"
#include "support/WindowFixture.h"
#include "window/DiscInfoDialog.h"
#include "window/ViewMenu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace {

using qorv::FormMain;
using qorv::test::ReadBytes;
using qorv::test::WriteBytes;

const std::string kKey = "52:37:45";
const std::string kOurs = "eYbj_qroXrIZ_aBKwoZ6fr6IsJg-";
const std::string kOther = "ESDR._ZPipfy_17AyxzZBEHqZvA-";
// A file of the older program: no DiscId anywhere.
const std::string kOldDisc = "[52:37:45]\r\nTitle=Old album\r\n";
const std::string kOldTracks = "[52:37:45-1]\r\nTitle=Old song\r\nW0=old line\r\nT0=00:00:10\r\n";
const std::string kOldFile = kOldDisc + kOldTracks;

class DiscInfo : public qorv::test::WindowFixture {
protected:
    FormMain& openDisc(qorv::DiscIds ids)
    {
        device.insertDisc(3, kKey, "01:00:00:00");
        device.setDiscIds(std::move(ids));
        return open();
    }
    std::string savedBytes()
    {
        std::string error;
        EXPECT_TRUE(qorv::FlushIniFile(lyricsFile(), std::chrono::seconds(10), error)) << error;
        return ReadBytes(lyricsFile());
    }
    template <typename T> static T* child(QWidget& dialog, const char* name)
    {
        T* found = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

TEST_F(DiscInfo, ShowsBothIdsWithCopyButtonsAndOpensTheMusicBrainzPage)
{
    FormMain& w = openDisc({kOurs, "0e004803", ""});
    std::unique_ptr<qorv::DiscInfoDialog> dialog(qorv::MakeDiscInfoDialog(w));
    QUrl opened;
    dialog->setUrlOpener([&opened](const QUrl& url) { opened = url; });
    EXPECT_EQ(child<QLabel>(*dialog, "DiscInfoMusicBrainz")->text(), QString::fromStdString(kOurs));
    EXPECT_EQ(child<QLabel>(*dialog, "DiscInfoFreedb")->text(), QStringLiteral("0e004803"));
    child<QPushButton>(*dialog, "DiscInfoMusicBrainzCopy")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(kOurs));
    child<QPushButton>(*dialog, "DiscInfoFreedbCopy")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("0e004803"));
    child<QPushButton>(*dialog, "DiscInfoMusicBrainzPage")->click();
    EXPECT_EQ(opened, QUrl(QStringLiteral("https://musicbrainz.org/cdtoc/eYbj_qroXrIZ_aBKwoZ6fr6IsJg-")));
    // A new file: nothing taken from an old one, nothing to give away.
    EXPECT_EQ(dialog->notThisDiscButton(), nullptr);
}

TEST_F(DiscInfo, ADiscWithoutAnIdIsKnownByItsLengthAndSaysSo)
{
    FormMain& w = openDisc({"", "", "libdiscid refuses the table of contents: illegal track limits"});
    std::unique_ptr<qorv::DiscInfoDialog> dialog(qorv::MakeDiscInfoDialog(w));
    EXPECT_EQ(w.discSections().disc, kKey);
    const QString text = child<QLabel>(*dialog, "DiscInfoNoId")->text();
    EXPECT_TRUE(text.contains(QStringLiteral("計算できません"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("illegal track limits"))) << text.toStdString();
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("DiscInfoMusicBrainzPage")), nullptr);
}

TEST_F(DiscInfo, AnOldFilesSectionIsAdoptedThenGivenAwayWithNothingLost)
{
    struct Case {
        const char* name;
        std::optional<std::string> answer; // what the question is answered: nothing = cancel
        std::string expected;              // the file after
    };
    const std::string own = "[52:37:45 eYbj_qro]\r\nDiscId=" + kOurs + "\r\n";
    const std::string adopted = kOldDisc + "DiscId=" + kOurs + "\r\n" + kOldTracks;
    const Case cases[] = {
        {"cancelled: nothing moves", std::nullopt, adopted},
        {"to no disc: the old file's bytes, and this disc's own section", std::string(), kOldFile + own},
        {"to the disc typed in", kOther,
         kOldDisc + "DiscId=" + kOther + "\r\n" + kOldTracks + own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        WriteBytes(lyricsFile(), kOldFile);
        device = qorv::test::FakeMciDevice();
        FormMain& w = openDisc({kOurs, "0e004803", ""});
        // The first disc of the length to open the old file takes it.
        EXPECT_EQ(w.text3()->text(), QStringLiteral("Old album"));
        ASSERT_EQ(savedBytes(), adopted);

        std::unique_ptr<qorv::DiscInfoDialog> dialog(qorv::MakeDiscInfoDialog(w));
        ASSERT_NE(dialog->notThisDiscButton(), nullptr);
        bool asked = false;
        dialog->setAskGiveAway([&](QWidget*, const qorv::DiscSections& sections) {
            asked = true;
            EXPECT_EQ(sections.disc, kKey);
            return c.answer;
        });
        dialog->notThisDiscButton()->click();
        EXPECT_TRUE(asked);
        EXPECT_EQ(savedBytes(), c.expected);
        if (!c.answer)
            continue;
        // The window now shows this disc's own, empty sections.
        EXPECT_EQ(w.discSections().disc, "52:37:45 eYbj_qro");
        EXPECT_EQ(w.text3()->text(), QString());
        EXPECT_EQ(w.text2(0)->text(), QString());
        EXPECT_EQ(w.commandMusicList(0)->text(), QStringLiteral("1"));
        EXPECT_FALSE(dialog->notThisDiscButton()->isEnabled());
        // The next disc of that length (or the one named) takes the plain section.
        const std::string next = c.answer->empty() ? kOther : *c.answer;
        EXPECT_EQ(qorv::ChooseDiscSections(lyricsFile(), {kKey, next, 3}).disc, kKey);
        EXPECT_EQ(qorv::ChooseDiscSections(lyricsFile(), {kKey, kOurs, 3}).disc, "52:37:45 eYbj_qro");
    }
}

} // namespace
