// The recorder's menus, keys and dialogs: 編集 and ヘルプ → キー操作, every
// key of the table reaching its action in the shown window, the settings
// dialog and the tap calibration.

#include "profile/Profile.h"
#include "support/RecorderRig.h"
#include "window/KeyHelpDialog.h"
#include "window/KeyMap.h"
#include "window/TapCalibrationDialog.h"
#include "window/TimingSettingsDialog.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <fstream>

namespace {

using qorv::FormMain;
using qorv::KeyAction;

// Drives a recorder window through a fake CD device, then compares its menus, tooltips, sent
// device commands and saved file entries with values written out in the tests. The window comes
// from start(), which has to run before the menu helpers because they read the fixture's window.
// Tests that need a fresh state drop the old window first, then replace the device and, where
// needed, the lyrics file. The README check stands apart: it needs no window and reads the key
// table against the text on disk.
class RecorderMenus : public qorv::test::RecorderRig {
protected:
    // Matches the whole caption, mnemonic mark included, so "編集(&E)" is found and "編集" is not.
    // Null means no such entry, or an entry without a submenu; callers assert on it before using
    // the menu, or rely on the menu being there.
    QMenu* topMenu(const QString& caption)
    {
        for (QAction* a : window->menuBar()->actions())
            if (a->text() == caption)
                return a->menu();
        return nullptr;
    }
    // Separators become "-", so one list comparison checks captions, order and grouping together.
    static QStringList captions(const QMenu* menu)
    {
        QStringList shown;
        for (QAction* a : menu->actions())
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return shown;
    }
};

TEST_F(RecorderMenus, EditMenuAndTheKeyListUnderHelp)
{
    start();
    QMenu* edit = topMenu(QStringLiteral("編集(&E)"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(captions(edit), (QStringList{QStringLiteral("元に戻す(&U)"), QStringLiteral("やり直し(&R)"),
                                           QStringLiteral("-"), QStringLiteral("タイミングの設定(&S)..."),
                                           QStringLiteral("タイミング調整(&C)...")}));
    // The actions are taken by position, which the caption comparison above has just fixed: 0 is
    // undo, 1 is redo.
    EXPECT_EQ(edit->actions()[0]->shortcuts(), qorv::KeyFor(KeyAction::Undo).keys);
    EXPECT_EQ(edit->actions()[1]->shortcuts(), qorv::KeyFor(KeyAction::Redo).keys);
    QMenu* help = topMenu(QStringLiteral("ヘルプ(&H)"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(captions(help), (QStringList{QStringLiteral("バージョン情報(&A)..."), QStringLiteral("キー操作(&K)...")}));

    qorv::KeyHelpDialog dialog(window.get());
    auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("KeyList"));
    ASSERT_NE(list, nullptr);
    const auto& table = qorv::KeyMap();
    // Must stop the test on a mismatch, because the loop below uses the list's row number as an
    // index into the table.
    ASSERT_EQ(list->rowCount(), static_cast<int>(table.size()));
    for (int row = 0; row < list->rowCount(); ++row) {
        EXPECT_EQ(list->item(row, 0)->text(), table[static_cast<std::size_t>(row)].shown);
        EXPECT_EQ(list->item(row, 1)->text(), table[static_cast<std::size_t>(row)].description);
    }
}

// Each recorder key, as the user knows it (the list is written here, not
// taken from the table), pressed in the shown window with the focus on a
// button, does what its row says.
TEST_F(RecorderMenus, EveryKeyOfTheTableActs)
{
    struct Case {
        QList<QKeySequence> keys;
        const char* firstCommandOrKey; // "play ..." sent, or KEY=VALUE in track 1 afterwards
        KeyAction action;              // which presses come before it
    };
    const Case cases[] = {
        {{QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, "T1=00:10:00", KeyAction::PageSwitch},
        {{QKeySequence(Qt::Key_Space)}, "S0-0=00:10:00", KeyAction::CharAdvance},
        {{QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::CTRL | Qt::Key_Z)}, "S0-0=<missing>", KeyAction::Undo},
        {{QKeySequence(Qt::CTRL | Qt::Key_Y)}, "S0-0=00:10:00", KeyAction::Redo},
        {{QKeySequence(Qt::Key_Left)}, "play cdaudio from 01:00:08:00", KeyAction::JumpBack},
        {{QKeySequence(Qt::Key_Right)}, "play cdaudio from 01:00:12:00", KeyAction::JumpForward},
        {{QKeySequence(Qt::Key_R)}, "play cdaudio from 01:00:04:00", KeyAction::ReplayLine},
        {{QKeySequence(Qt::Key_Home)}, "play cdaudio from 01:00:00:00", KeyAction::TrackStart},
        {{QKeySequence(Qt::ALT | Qt::Key_Left)}, "S0-0=00:09:74", KeyAction::NudgeEarlier},
        {{QKeySequence(Qt::ALT | Qt::Key_Right)}, "S0-0=00:10:01", KeyAction::NudgeLater},
        {{QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Left)}, "S0-0=00:09:65", KeyAction::NudgeEarlier10},
        {{QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Right)}, "S0-0=00:10:10", KeyAction::NudgeLater10},
    };
    for (const Case& c : cases) {
        for (const QKeySequence& sequence : c.keys) {
            SCOPED_TRACE(sequence.toString().toStdString() + " " + c.firstCommandOrKey);
            // Each key sequence gets its own window, file and device, since a press changes the
            // stored times the next one would be compared with. The window goes first, so it is
            // not open while the file and device are replaced under it.
            window.reset();
            std::filesystem::remove(lyricsFile());
            seed(1, {{"W0", "あいう"}, {"T0", "00:05:00"}, {"W1", "かき"}, {"T1", "00:20:00"}});
            device = qorv::test::FakeMciDevice();
            FormMain& w = start();
            w.show();
            QApplication::setActiveWindow(&w);
            // Qt delivers shortcuts to the active window, so a key sent before activation could
            // miss its action.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
            run({{"01:00:00:10", Do::Play}, {"01:00:10:00", Do::Nothing}});
            // Undo, redo and the nudges need a press first; redo an undone one.
            if (c.action != KeyAction::PageSwitch && c.action != KeyAction::CharAdvance)
                act(Do::Space);
            // Leaves S0-0 removed, so finding it again afterwards proves that the redo key
            // restored it.
            if (c.action == KeyAction::Redo)
                act(Do::Undo);
            // Setup has already started playback; without this, its play command would be taken
            // for the one the key sent.
            device.clearCommands();
            // A focused button handles Space as a click on itself, so the case passes only if the
            // recorder gets the key ahead of it.
            w.commandTeishi()->setFocus();
            const QKeyCombination key = sequence[0];
            QTest::keyClick(w.commandTeishi(), key.key(), key.keyboardModifiers());

            const std::string expected = c.firstCommandOrKey;
            if (expected.rfind("play", 0) == 0) {
                std::string sent;
                for (const std::string& command : device.commands())
                    if (command.rfind("play", 0) == 0 && sent.empty())
                        sent = command;
                EXPECT_EQ(sent, expected);
            } else {
                // Splits at the first "=": "S0-0=<missing>" gives the key S0-0 and the value
                // "<missing>", which stands for an absent entry.
                const std::size_t eq = expected.find('=');
                EXPECT_EQ(stored(1, expected.substr(0, eq)), expected.substr(eq + 1));
            }
        }
    }
}

// The README's key tables name every key of the table as help shows it:
// each part of a row's shown keys ("Backspace / Ctrl+Z") stands in the first
// cell of one README row.
TEST(KeyTable, TheReadmeNamesEveryKey)
{
    std::ifstream readme(std::string(QORV_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(readme) << "README.md";
    std::vector<QString> firstCells;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("| ", 0) != 0)
            continue;
        const std::size_t end = line.find(" |", 1);
        // Starts after the leading "| " and stops before the next " |": "| `Enter` | text |"
        // yields "`Enter`", and the backquotes are dropped afterwards. A row without a second bar
        // is taken to its end.
        QString cell = QString::fromStdString(line.substr(2, end == std::string::npos ? std::string::npos : end - 2));
        firstCells.push_back(cell.remove(QLatin1Char('`')));
    }
    for (const qorv::KeyBinding& binding : qorv::KeyMap()) {
        const QStringList parts = binding.shown.split(QStringLiteral(" / "));
        const bool named = std::any_of(firstCells.begin(), firstCells.end(), [&](const QString& cell) {
            // All parts must stand in the same cell; "Backspace" in one row and "Ctrl+Z" in
            // another would not count.
            return std::all_of(parts.begin(), parts.end(), [&](const QString& part) {
                // A whole key name: "Alt+←" is not found inside "Alt+Shift+←".
                for (qsizetype at = cell.indexOf(part); at >= 0; at = cell.indexOf(part, at + 1)) {
                    const qsizetype after = at + part.size();
                    // A bare "←" inside "Alt+←" follows a "+", so it is rejected and the search
                    // goes on from the next position.
                    const bool startsClean = at == 0 || cell[at - 1] == QLatin1Char(' ');
                    const bool endsClean = after == cell.size() || cell[after] == QLatin1Char(' ') ||
                                           cell[after] == QLatin1Char(',');
                    if (startsClean && endsClean)
                        return true;
                }
                return false;
            });
        });
        EXPECT_TRUE(named) << binding.name << ": " << binding.shown.toStdString() << " is in no README key table";
    }
}

TEST_F(RecorderMenus, TooltipsNameTheKeys)
{
    FormMain& w = start();
    EXPECT_TRUE(w.commandPageKirikae()->toolTip().contains(QStringLiteral("Enter")));
    EXPECT_TRUE(w.commandMojiOkuri()->toolTip().contains(QStringLiteral("Space")));
    for (KeyAction a : {KeyAction::JumpBack, KeyAction::JumpForward, KeyAction::ReplayLine, KeyAction::TrackStart})
        EXPECT_TRUE(w.commandPlay()->toolTip().contains(qorv::KeyFor(a).shown)) << qorv::KeyFor(a).name;
    EXPECT_TRUE(topMenu(QStringLiteral("編集(&E)"))->actions()[0]->toolTip().contains(QStringLiteral("Backspace")));
}

TEST_F(RecorderMenus, SettingsDialogShowsAndReturnsTheSettingsWhichTheWindowSaves)
{
    FormMain& w = start();
    qorv::TimingSettings current;
    current.tapOffsetMs = 80;
    qorv::TimingSettings chosen;
    {
        // The dialog lives on the stack with the window as parent, so its scope must close before
        // window.reset() below; otherwise the window would delete it as a child.
        qorv::TimingSettingsDialog dialog(current, &w);
        EXPECT_EQ(dialog.tapOffset()->value(), 80);
        EXPECT_EQ(dialog.displayOffset()->value(), 0);
        EXPECT_EQ(dialog.jumpStep()->value(), 2000);
        dialog.tapOffset()->setValue(150);
        dialog.displayOffset()->setValue(-300);
        dialog.jumpStep()->setValue(99999); // held at its most
        chosen = dialog.settings();
    }
    EXPECT_EQ(chosen.jumpStepMs, qorv::TimingSettings::kMaxJumpStepMs);
    w.setTimingSettings(chosen);
    EXPECT_EQ(qorv::ReadIniString("Config", "TapOffsetMs", "", settingsFile()), "150");
    EXPECT_EQ(qorv::ReadIniString("Config", "DisplayOffsetMs", "", settingsFile()), "-300");
    // Read again at the next start.
    window.reset();
    device = qorv::test::FakeMciDevice();
    // The new window was given no settings, so -300 can come only from the file.
    EXPECT_EQ(start().timingSettings().displayOffsetMs, -300);
}

TEST_F(RecorderMenus, TapCalibrationTakesATimedTrackAndOffersTheMedian)
{
    // Track 1 has no character times; track 2 has, one a second.
    seed(1, {{"W0", "あいう"}, {"T0", "00:01:00"}});
    seed(2, {{"W0", "かきくけ"}, {"T0", "00:01:00"}, {"S0-0", "00:01:00"}, {"S0-1", "00:02:00"},
             {"S0-2", "00:03:00"}, {"S0-3", "00:04:00"}});
    FormMain& w = start();
    // Declared ahead of the dialogs, whose callbacks write to it by reference.
    int played = 0;
    qorv::TapCalibrationDialog dialog(cd, kDisc, lyricsFile(), [&](int track) { played = track; }, &w);
    EXPECT_EQ(dialog.track(), 2);
    // Playback was requested by the constructor itself, before any tap.
    EXPECT_EQ(played, 2);
    for (const char* at : {"02:00:01:09", "02:00:02:06", "02:00:03:08", "01:00:04:08", "02:00:04:15"})
    {
        // tap() takes no time, so the position has to be set before it.
        device.setPosition(at);
        dialog.tap();
    }
    // Late by 9, 6, 8 and 15 frames (120, 80, 107, 200 ms); the tap heard in
    // track 1 does not count.
    EXPECT_TRUE(dialog.result()->text().contains(QStringLiteral("4 回"))) << dialog.result()->text().toStdString();
    // Sorted, the delays are 80, 107, 120 and 200, and an even count averages the middle two:
    // 113.5, so 114. Each delay is rounded to whole milliseconds first; with 8 frames kept as
    // 106.67 the result would be 113. The mean of all four would be about 127.
    EXPECT_EQ(dialog.offsetMs(), 114); // (107 + 120) / 2, rounded

    // Removing the file drops track 2's character times, leaving no track to calibrate with;
    // track() then answers 0.
    std::filesystem::remove(lyricsFile());
    seed(1, {{"W0", "あいう"}});
    qorv::TapCalibrationDialog none(cd, kDisc, lyricsFile(), [&](int) { played = -1; }, &w);
    EXPECT_EQ(none.track(), 0);
    // The second callback would have set -1, so the old 2 shows it was not called.
    EXPECT_EQ(played, 2); // nothing played
    EXPECT_EQ(none.offsetMs(), 0);
}

} // namespace
