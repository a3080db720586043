// Playback commands: the command strings each control sends and the state of
// the play/pause pair afterwards.

#include "support/WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

using qorv::FormMain;

namespace {

const std::string kKey = "52:37:45";

using Commands = std::vector<std::string>;

class Playback : public qorv::test::WindowFixture {
protected:
    // Each test, and each row of a table, begins here: a full disc, so that every track button
    // used has a track, a timer that no longer ticks by itself, and an empty command log. The log
    // is cleared last because whatever the window sends while opening is no part of what the tests
    // count.
    FormMain& start()
    {
        device.insertDisc(qorv::kTrackSlots, kKey);
        FormMain& w = open();
        w.timer1()->stop();
        device.clearCommands();
        return w;
    }
    // Both buttons are checked, so a pair that is enabled or disabled together counts neither as
    // playing nor as stopped.
    static bool playing(const FormMain& w) { return !w.commandPlay()->isEnabled() && w.commandTeishi()->isEnabled(); }
    static bool stopped(const FormMain& w) { return w.commandPlay()->isEnabled() && !w.commandTeishi()->isEnabled(); }
};

TEST_F(Playback, EachControlSendsItsCommandsAndSetsThePair)
{
    enum class Control { Play, Teishi, Track0, Track17, MenuPlay, MenuStop };
    const struct {
        const char* name;
        bool startPlaying;
        Control control;
        // The whole log in order: an extra or repeated command fails the row as much as a missing
        // one.
        Commands sent;
        bool playingAfter;
    } cases[] = {
        {"再生 while stopped", false, Control::Play, {"play cdaudio"}, true},
        {"再生 while playing is disabled", true, Control::Play, {}, true},
        {"一時停止 while playing", true, Control::Teishi, {"stop cdaudio"}, false},
        {"一時停止 while stopped is disabled", false, Control::Teishi, {}, false},
        {"track button 0 while stopped", false, Control::Track0, {"stop cdaudio", "play cdaudio from 1"}, true},
        {"track button 17 while playing", true, Control::Track17, {"stop cdaudio", "play cdaudio from 18"}, true},
        {"menu 再生(&P) while stopped", false, Control::MenuPlay, {"play cdaudio"}, true},
        {"menu 再生(&P) while playing", true, Control::MenuPlay, {"play cdaudio"}, true},
        {"menu 停止(&S) while playing", true, Control::MenuStop, {"stop cdaudio"}, false},
        {"menu 停止(&S) while stopped", false, Control::MenuStop, {"stop cdaudio"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormMain& w = start();
        // The playing state is reached through the button itself, and its own "play cdaudio" is
        // then dropped from the log.
        if (c.startPlaying) {
            w.commandPlay()->click();
            device.clearCommands();
        }
        ASSERT_TRUE(c.startPlaying ? playing(w) : stopped(w));
        // click() on a disabled button does nothing in Qt, which gives the two rows with an empty
        // list. The menu rows go through trigger() and send their command in either state of the
        // pair.
        switch (c.control) {
        case Control::Play: w.commandPlay()->click(); break;
        case Control::Teishi: w.commandTeishi()->click(); break;
        case Control::Track0: w.commandMusicList(0)->click(); break;
        // Buttons count from 0 and the device's tracks from 1, so button 17 sends "from 18".
        case Control::Track17: w.commandMusicList(17)->click(); break;
        case Control::MenuPlay: w.m04()->trigger(); break;
        case Control::MenuStop: w.m05()->trigger(); break;
        }
        EXPECT_EQ(device.commands(), c.sent);
        EXPECT_TRUE(c.playingAfter ? playing(w) : stopped(w));
    }
}

TEST_F(Playback, PauseThenPlayResumesWhereThePauseStopped)
{
    FormMain& w = start();
    w.commandMusicList(4)->click();
    // The position reads track:minute:second:frame; the time label shows it without the track.
    device.setPosition("05:01:10:30");
    w.timer1Tick();
    w.commandTeishi()->click();
    w.timer1Tick(); // paused: the position holds
    w.commandPlay()->click();
    device.setPosition("05:01:10:45");
    w.timer1Tick();

    Commands sent;
    // Ticks may ask for the position any number of times, so those queries are left out and only
    // the commands that move the disc are compared.
    for (const std::string& command : device.commands())
        if (command != "status cdaudio position")
            sent.push_back(command);
    // Play continues from the device's position: no "play cdaudio from", no restart.
    EXPECT_EQ(sent, (Commands{"stop cdaudio", "play cdaudio from 5", "stop cdaudio", "play cdaudio"}));
    EXPECT_EQ(w.labelNowTime()->text(), QStringLiteral("01:10:45"));
    EXPECT_TRUE(playing(w));
}

TEST_F(Playback, KeyboardFocusMovesToTheButtonThatUndoesTheStep)
{
    FormMain& w = start();
    w.show();
    // A widget has the keyboard focus only in the active window, so without this wait the
    // hasFocus() checks below would fail whatever the buttons do.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.commandPlay()->setFocus();
    ASSERT_TRUE(w.commandPlay()->hasFocus());

    QTest::keyClick(w.commandPlay(), Qt::Key_Space);
    EXPECT_TRUE(playing(w));
    EXPECT_TRUE(w.commandTeishi()->hasFocus());

    QTest::keyClick(w.commandTeishi(), Qt::Key_Space);
    EXPECT_TRUE(stopped(w));
    EXPECT_TRUE(w.commandPlay()->hasFocus());
    // One command per key press: moving the focus must not let the same Space also press the
    // button that receives it.
    EXPECT_EQ(device.commands(), (Commands{"play cdaudio", "stop cdaudio"}));

    // A track button keeps its own focus.
    w.commandMusicList(2)->setFocus();
    QTest::keyClick(w.commandMusicList(2), Qt::Key_Space);
    EXPECT_TRUE(w.commandMusicList(2)->hasFocus());
}

} // namespace
