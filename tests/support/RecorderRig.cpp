/*
 * Plays scripted moments of a track against the window and reads back what reached the lyrics
 * file. The run and act methods dereference the window, so start has to come first; seeding goes
 * before that, because opening runs the window's load.
 */
#include "support/RecorderRig.h"

#include "profile/Profile.h"
#include "support/FileBytes.h"

#include <QPushButton>
#include <QTimer>

#include <sstream>

namespace qorv::test {

const std::string RecorderRig::kDisc = "52:37:45";

void RecorderRig::seed(int track, const Keys& keys)
{
    // A failed write ends seeding at that key, but the calling test itself carries on.
    for (const auto& [key, value] : keys)
        ASSERT_TRUE(WriteIniString(kDisc + "-" + std::to_string(track), key, value, lyricsFile())) << key;
}

FormMain& RecorderRig::start()
{
    device.insertDisc(3, kDisc, "01:00:00:00");
    FormMain& w = open();
    w.timer1()->stop();
    // With the clock fixed at zero, real time spent between steps cannot shift a result; only the
    // scripted positions move the track.
    w.setMonotonicClock([] { return std::int64_t{0}; });
    return w;
}

void RecorderRig::run(const Step& step)
{
    // Position, then tick, then action: otherwise the action would meet the lyrics clock still at
    // the previous step's place.
    device.setPosition(step.position);
    window->timer1Tick();
    act(step.action);
}

void RecorderRig::run(const std::vector<Step>& steps)
{
    for (const Step& step : steps)
        run(step);
}

void RecorderRig::act(Do action)
{
    FormMain& w = *window;
    switch (action) {
    case Do::Nothing: break;
    case Do::Play: w.commandPlay()->click(); break;
    case Do::Pause: w.commandTeishi()->click(); break;
    case Do::Enter: w.commandPageKirikae()->click(); break;
    case Do::Space: w.commandMojiOkuri()->click(); break;
    case Do::Undo: w.undoPress(); break;
    case Do::Redo: w.redoPress(); break;
    case Do::Back: w.jumpBy(-w.timingSettings().jumpStepMs); break;
    case Do::Forward: w.jumpBy(w.timingSettings().jumpStepMs); break;
    case Do::Replay: w.replayLine(); break;
    case Do::Home: w.jumpToTrackStart(); break;
    case Do::NudgeEarlier: w.nudge(-1); break;
    case Do::NudgeLater: w.nudge(1); break;
    case Do::NudgeEarlier10: w.nudge(-10); break;
    case Do::NudgeLater10: w.nudge(10); break;
    }
}

std::string RecorderRig::stored(int track, const std::string& key) const
{
    return ReadIniString(kDisc + "-" + std::to_string(track), key, "<missing>", lyricsFile());
}

std::vector<std::string> RecorderRig::timeKeys(int track) const
{
    // The test files are plain ASCII keys and times, so the bytes can be read directly.
    std::istringstream text(bytes());
    const std::string header = "[" + kDisc + "-" + std::to_string(track) + "]";
    std::vector<std::string> keys;
    bool inside = false;
    for (std::string line; std::getline(text, line);) {
        // getline splits at the newline only, and a leftover carriage return would make the header
        // comparison below fail.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // The whole line must match, so track 1 does not pick up [52:37:45-10]; any other
            // header ends the section.
            inside = line == header;
            continue;
        }
        // Only the first letter counts, so a Title line is listed too.
        if (inside && !line.empty() && (line.front() == 'T' || line.front() == 'S'))
            keys.push_back(line);
    }
    return keys;
}

std::string RecorderRig::bytes() const
{
    return ReadBytes(lyricsFile());
}

} // namespace qorv::test
