// The 歌詞(&L) menu on the window: lyrics files in and out of the track the
// window stands on (playing, paused, or stopped at its start by ディスク →
// 停止して先頭へ), the question before times are replaced, the lyrics entry
// box, and what the notice bar says.

#include "lyrics/LyricsFile.h"
#include "lyrics/TrackLyrics.h"
#include "profile/Cp932.h"
#include "support/FileBytes.h"
#include "support/WindowFixture.h"
#include "window/LyricsEntryDialog.h"
#include "window/LyricsMenu.h"
#include "window/StopToStart.h"
#include "window/SaveFailureNotice.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>

namespace {

using qorv::LyricsMenu;
using qorv::test::ReadBytes;
using qorv::test::WriteBytes;

const std::string kKey = "01:12:53";
// Track 1 has a title, two timed lines and syllable times for the first one. Track 2 has a line
// without times, and track 3 has no section. Times are minutes, seconds and frames of 1/75 s.
const std::string kData = qorv::cp932::Encode("[01:12:53-1]\r\nTitle=朝\r\nW0=あさ\r\nT0=00:02:00\r\nS0-0=00:02:00\r\n"
                                              "S0-1=00:02:40\r\nW1=ひる\r\nT1=00:04:00\r\n[01:12:53-2]\r\nW0=古い\r\n");

class LyricsMenuTest : public qorv::test::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        device.insertDisc(3, kKey);
    }
    // The window on `folder` (the fixture's own by default) with the menu,
    // whose questions the test answers.
    void openWithMenu(const std::filesystem::path& folder = {})
    {
        open(folder);
        menu = new LyricsMenu(*window, cd);
        // Replaces the file choosers, the yes-or-no question and the running of dialogs, so no
        // test waits for a user. Each function reads the members when it is called, so a test can
        // change the answers after the window is open.
        menu->setPrompts({[this](QWidget*, const QString&) { return openName; },
                          [this](QWidget*, const QString&, const QString& suggested, qorv::lyrics::Format& format) {
                              suggestedName = suggested;
                              format = saveFormat;
                              return saveName;
                          },
                          [this](QWidget*, const QString& question) {
                              questions << question;
                              // A question with no prepared answer gets No, so an unexpected
                              // question cannot replace recorded times. Prepared answers are used
                              // up in order.
                              return answers.isEmpty() ? false : answers.takeFirst();
                          },
                          [this](QDialog& dialog) { return runDialog(dialog); }});
    }
    // Puts the device ten seconds into the track. The position is track, minutes, seconds and
    // frames, and the fixed "0" in front allows for tracks 1 to 9 only.
    void play(int track)
    {
        device.setReply("status cdaudio mode", "playing");
        device.setPosition("0" + std::to_string(track) + ":00:10:00");
    }
    // The menu reports through the same row that shows failed saves, so success, warnings and
    // errors are all read here.
    QString notice() const { return window->saveFailureNotice()->message(); }

    LyricsMenu* menu = nullptr;
    QAction* stopToStart = nullptr;
    QString openName, saveName, suggestedName;
    qorv::lyrics::Format saveFormat = qorv::lyrics::Format::Lrc;
    QStringList questions;
    QList<bool> answers;
    // Unless a test sets its own function, a dialog counts as cancelled.
    std::function<int(QDialog&)> runDialog = [](QDialog&) { return int(QDialog::Rejected); };
};

TEST_F(LyricsMenuTest, StandsBeforeHelpWithItsThreeItems)
{
    openWithMenu();
    const QList<QAction*> bar = window->menuBar()->actions();
    // 歌詞 is the last of the added menus: just before ヘルプ, whatever else the
    // window holds.
    ASSERT_GE(bar.size(), 3);
    EXPECT_EQ(bar.front()->text(), QStringLiteral("ディスク(&D)"));
    EXPECT_EQ(bar[bar.size() - 2]->text(), QStringLiteral("歌詞(&L)"));
    EXPECT_EQ(bar.back()->text(), QStringLiteral("ヘルプ(&H)"));
    QStringList items;
    for (QAction* action : bar[bar.size() - 2]->menu()->actions())
        if (!action->isSeparator())
            items << action->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("歌詞ファイルを読み込む(&I)..."),
                                  QStringLiteral("歌詞ファイルに書き出す(&E)..."), QStringLiteral("歌詞の入力(&W)...")}));
}

TEST_F(LyricsMenuTest, ImportsIntoThePlayingTrackAndAsksBeforeReplacingTimes)
{
    WriteBytes(lyricsFile(), kData);
    openWithMenu();
    const std::string lrc = directory.filePath(QStringLiteral("found.lrc")).toStdString();
    WriteBytes(lrc, "[ti:昼の歌]\n[00:03.00]新しい\n[00:01.00]先\n");
    openName = QString::fromStdString(lrc);

    play(2); // track 2 holds lines but no times: no question
    device.setReply("status cdaudio length track 2", "00:02:50");
    menu->importAction()->trigger();
    EXPECT_TRUE(questions.isEmpty());
    const qorv::lyrics::TrackLyrics two = qorv::lyrics::ReadTrackLyrics(lyricsFile(), kKey, 2);
    EXPECT_EQ(two.title, "昼の歌");
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_EQ(two.lines[0].text, "先");
    EXPECT_EQ(two.lines[1].start, 3 * 75);
    EXPECT_TRUE(notice().startsWith(QStringLiteral("found.lrc をトラック 2 に読み込みました（2 行、時間つき）。")))
        << notice().toStdString();
    EXPECT_TRUE(notice().contains(QStringLiteral("3 行目: 前の行より早い時間"))) << notice().toStdString();
    EXPECT_TRUE(notice().contains(QStringLiteral("2 行目: 時間 00:03:00 が曲の長さ 00:02:50 を過ぎています")))
        << notice().toStdString();
    // The lyrics clock shows the imported lines as the track plays on.
    for (const char* position : {"02:00:00:10", "02:00:01:10", "02:00:03:10"}) {
        device.setPosition(position);
        window->timer1Tick();
    }
    EXPECT_EQ(window->labelKashiBlack()->text(), QStringLiteral("新しい"));

    // Paused on track 1, which has times. No keeps the file as it was.
    device.setReply("status cdaudio mode", "stopped");
    device.setPosition("01:00:10:00");
    const std::string before = ReadBytes(lyricsFile());
    answers = {false};
    menu->importAction()->trigger();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("トラック 1 には記録した時間があります"))) << questions[0].toStdString();
    EXPECT_EQ(ReadBytes(lyricsFile()), before);
    answers = {true};
    menu->importAction()->trigger();
    EXPECT_EQ(qorv::lyrics::ReadTrackLyrics(lyricsFile(), kKey, 1).lines[0].text, "先");
    EXPECT_EQ(qorv::lyrics::ReadTrackLyrics(lyricsFile(), kKey, 1).title, "朝"); // a title is never replaced

    // Not lyrics: said in the notice, the file untouched.
    WriteBytes(lrc, "<!DOCTYPE html><html><body>lyrics</body></html>");
    const std::string after = ReadBytes(lyricsFile());
    menu->importAction()->trigger();
    EXPECT_TRUE(notice().contains(QStringLiteral("HTML のページ"))) << notice().toStdString();
    EXPECT_EQ(ReadBytes(lyricsFile()), after);
}

// The section of `track` in the data file's bytes, header to the next header.
std::string SectionBytes(const std::string& bytes, int track)
{
    const std::string header = "[" + kKey + "-" + std::to_string(track) + "]";
    const std::size_t at = bytes.find(header);
    if (at == std::string::npos)
        return {};
    return bytes.substr(at, bytes.find("\r\n[", at) - at);
}

// However the user came to stand on track 2 without it playing, every action
// of the menu works on track 2, and track 1 (which the menu used to take
// whenever the disc was not playing) keeps its bytes.
TEST_F(LyricsMenuTest, EveryActionWorksOnTheTrackTheWindowStandsOn)
{
    struct Case {
        const char* name;
        bool toStart; // 停止して先頭へ, else 一時停止
    };
    const Case cases[] = {
        {"track button, then 一時停止", false},
        {"track button, then ディスク → 停止して先頭へ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(lyricsFile(), kData);
        device.setPosition("01:00:00:00");
        device.setReply("status cdaudio mode", "playing");
        openWithMenu();
        stopToStart = qorv::AddStopToStart(*window, cd);
        window->commandMusicList(1)->click();
        device.setPosition("02:00:10:00");
        window->timer1Tick();
        if (c.toStart)
            stopToStart->trigger();
        else
            window->commandTeishi()->click();
        device.setReply("status cdaudio mode", "stopped");
        ASSERT_TRUE(window->commandPlay()->isEnabled()); // the window shows the disc stopped
        const std::string trackOne = SectionBytes(ReadBytes(lyricsFile()), 1);
        ASSERT_FALSE(trackOne.empty());

        // Export: track 2's own lines.
        const std::string out = directory.filePath(QStringLiteral("out.txt")).toStdString();
        saveName = QString::fromStdString(out);
        saveFormat = qorv::lyrics::Format::Text;
        menu->exportAction()->trigger();
        EXPECT_EQ(ReadBytes(out), "古い\n");
        EXPECT_TRUE(suggestedName.startsWith(QStringLiteral("02"))) << suggestedName.toStdString();

        // The entry box opens on track 2's lines.
        QString shown;
        runDialog = [&](QDialog& dialog) {
            shown = dynamic_cast<qorv::LyricsEntryDialog&>(dialog).textBox()->toPlainText();
            return int(QDialog::Rejected);
        };
        menu->entryAction()->trigger();
        EXPECT_EQ(shown, QStringLiteral("古い"));

        // The import goes into track 2, and the dialog says so.
        const std::string lrc = directory.filePath(QStringLiteral("found.lrc")).toStdString();
        WriteBytes(lrc, "[00:03.00]新しい\n");
        QString caption;
        menu->setPrompts({[&](QWidget*, const QString& asked) {
                              caption = asked;
                              return QString::fromStdString(lrc);
                          },
                          nullptr, [](QWidget*, const QString&) { return true; }, nullptr});
        menu->importAction()->trigger();
        EXPECT_EQ(caption, QStringLiteral("トラック 2 に読み込む歌詞ファイル"));
        EXPECT_EQ(qorv::lyrics::ReadTrackLyrics(lyricsFile(), kKey, 2).lines.at(0).text, "新しい");
        EXPECT_EQ(SectionBytes(ReadBytes(lyricsFile()), 1), trackOne);
        window.reset();
    }
}

// 停止して先頭へ stands below 停止, stops a playing disc at the start of the
// track it plays, shows it stopped, and play then starts that track.
TEST_F(LyricsMenuTest, StopToStartStopsAtTheStartOfTheTrackPlaying)
{
    open();
    stopToStart = qorv::AddStopToStart(*window, cd);
    QStringList items;
    for (QAction* action : window->findChild<QMenu*>(QStringLiteral("m03"))->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, (QStringList{QStringLiteral("再生(&P)"), QStringLiteral("停止(&S)"),
                                  QStringLiteral("停止して先頭へ(&T)"), QStringLiteral("-"),
                                  QStringLiteral("Velmora Support System の終了(&X)")}));

    window->commandMusicList(2)->click();
    device.setPosition("03:01:10:40");
    device.clearCommands();
    stopToStart->trigger();
    EXPECT_EQ(device.commands(), (std::vector<std::string>{"status cdaudio position", "stop cdaudio",
                                                            "seek cdaudio to 03:00:00:00"}));
    EXPECT_EQ(cd.GetStatusCD().c_str(), std::string("03:00:00:00"));
    EXPECT_TRUE(window->commandPlay()->isEnabled());
    EXPECT_FALSE(window->commandTeishi()->isEnabled());

    // No disc: said, and nothing sent but the question.
    device.removeReply("status cdaudio position");
    device.clearCommands();
    stopToStart->trigger();
    EXPECT_EQ(device.commands(), (std::vector<std::string>{"status cdaudio position"}));
    EXPECT_TRUE(notice().startsWith(QStringLiteral("ディスクがないため"))) << notice().toStdString();
}

TEST_F(LyricsMenuTest, ExportsTheTrackInTheChosenFormat)
{
    WriteBytes(lyricsFile(), kData);
    openWithMenu();
    const std::string out = directory.filePath(QStringLiteral("out.lrc")).toStdString();
    saveName = QString::fromStdString(out);
    saveFormat = qorv::lyrics::Format::EnhancedLrc;
    menu->exportAction()->trigger();
    EXPECT_EQ(suggestedName, QStringLiteral("01 朝.lrc"));
    EXPECT_EQ(ReadBytes(out), "[ti:朝]\n[00:02.00]<00:02.00>あ<00:02.53>さ<00:04.00>\n[00:04.00]ひる\n[00:06.00]\n");
    EXPECT_EQ(notice(), QStringLiteral("トラック 1 の歌詞を %1 に書き出しました。").arg(saveName));

    // Track 2 has no times: only text can take it.
    play(2);
    menu->exportAction()->trigger();
    EXPECT_TRUE(notice().contains(QStringLiteral("時間がないため"))) << notice().toStdString();
    saveFormat = qorv::lyrics::Format::Text;
    menu->exportAction()->trigger();
    EXPECT_EQ(ReadBytes(out), "古い\n");
}

TEST_F(LyricsMenuTest, EntryBoxWarnsBeforeSavingAndLeavesTheTimes)
{
    WriteBytes(lyricsFile(), kData);
    openWithMenu();
    int runs = 0;
    runDialog = [&](QDialog& dialog) {
        // The cast to a reference throws if the menu runs some other dialog, so a wrong dialog
        // cannot go unnoticed.
        auto& entry = dynamic_cast<qorv::LyricsEntryDialog&>(dialog);
        // Only the first run changes the text. The second accepts the box as it is, so the saved
        // result shows that the typed text was kept when the warning sent the user back.
        if (++runs == 1) {
            EXPECT_EQ(entry.textBox()->toPlainText(), QStringLiteral("あさ\nひる"));
            entry.textBox()->setPlainText(QStringLiteral("朝だ\n歌😀\n"));
        }
        return int(QDialog::Accepted);
    };
    answers = {false, true}; // back to the box once, then save
    menu->entryAction()->trigger();
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("2 行目: Shift_JIS で表せない文字"))) << questions[0].toStdString();
    // Only the W0 and W1 values differ from kData. The T and S lines stay, even those for
    // syllables of the old text, the emoji becomes ?, and the line break at the end of the box
    // adds no third line.
    EXPECT_EQ(ReadBytes(lyricsFile()),
              qorv::cp932::Encode("[01:12:53-1]\r\nTitle=朝\r\nW0=朝だ\r\nT0=00:02:00\r\nS0-0=00:02:00\r\n"
                                  "S0-1=00:02:40\r\nW1=歌?\r\nT1=00:04:00\r\n[01:12:53-2]\r\nW0=古い\r\n"));
    EXPECT_TRUE(notice().startsWith(QStringLiteral("トラック 1 の歌詞を保存しました（2 行）。"))) << notice().toStdString();

    // Cancel saves nothing.
    runDialog = [](QDialog&) { return int(QDialog::Rejected); };
    // The box still holds the text of the data file, but a rejected dialog must leave every byte
    // of it alone.
    const std::string before = ReadBytes(lyricsFile());
    menu->entryAction()->trigger();
    EXPECT_EQ(ReadBytes(lyricsFile()), before);
}

TEST_F(LyricsMenuTest, WithoutADiscTheNoticeSaysSo)
{
    // Without a reply for the disc's length the window finds no disc. The reply is taken away
    // before the window opens, so the menu starts in that state.
    device.removeReply("status cdaudio length");
    openWithMenu();
    menu->importAction()->trigger();
    EXPECT_TRUE(notice().startsWith(QStringLiteral("ディスクがないため"))) << notice().toStdString();
}

TEST_F(LyricsMenuTest, AFailedImportSaveIsReportedAndLeavesTheFile)
{
    // A program folder so deep that the save's temporary file name is past
    // the system's path limit (so even root cannot save), while the data
    // file itself is still readable.
    std::filesystem::path deep = directory.path().toStdString();
    // Each round adds 201 characters, the separator included, and stops at 3876 or more. The rest
    // needs at most 200, which stays within the usual limit of 255 for one name.
    while (deep.string().size() < 4096 - 220)
        deep /= std::string(200, 'd');
    // Brings the folder's path to 4077 characters with the separator, whatever the length of the
    // temporary folder. With "/qorv.qlt" that makes 4086, which still fits a limit of 4096 that
    // counts the closing null.
    deep /= std::string(4096 - 20 - deep.string().size(), 'e');
    std::filesystem::create_directories(deep);
    const std::string data = (deep / "qorv.qlt").string();
    WriteBytes(data, kData);
    // Shows that this path can be written and read directly, so the failure below comes from the
    // save's longer temporary name and not from the folder.
    ASSERT_EQ(ReadBytes(data), kData);
    openWithMenu(deep);
    const std::string lrc = directory.filePath(QStringLiteral("found.lrc")).toStdString();
    WriteBytes(lrc, "[00:03.00]新しい\n");
    openName = QString::fromStdString(lrc);
    // Track 2 has no times, so the import goes on to the save without a question.
    play(2);
    menu->importAction()->trigger();
    EXPECT_TRUE(notice().startsWith(QStringLiteral("qorv.qlt に保存できませんでした。理由: "))) << notice().toStdString();
    // The save failed before the data file was replaced, so the old contents are complete and not
    // cut short.
    EXPECT_EQ(ReadBytes(data), kData);
}

} // namespace
