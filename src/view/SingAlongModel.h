#pragma once

#include "lyrics/LyricsTimeline.h"
#include "view/SingAlongFrame.h"

#include <functional>
#include <string>
#include <vector>

namespace qorv {

// Works out what the sing-along window shows at any track time, from the
// lyrics timeline of the track (the same reads through the profile cache as
// the main window's clock; the line and its due characters come from
// LyricsTimeline::placeOf). GUI-free.
//
// Times are in milliseconds from the track's start (the stored MM:SS:FF
// times are whole frames of 1/75 s). The place is asked again only when the
// time reaches its next change, moves back, changes track, or every half
// second (to see keys recorded meanwhile), so most frames read nothing.
class SingAlongModel {
public:
    // A line that follows this long a stretch without lyrics gets a countdown,
    // and the stretch shows the track's title.
    static constexpr double kLongBreakMs = 5000;
    // The countdown: one dot a second, three seconds before the line.
    static constexpr int kCountdownDots = 3;
    // A finished line stays up this long into a long break.
    static constexpr double kLingerMs = 1000;
    // The sweep of a line's last character, which has no next character's
    // time to end at: the line's mean character length, this long when the
    // line has one character only, and never past the next line's start.
    static constexpr double kLastCharacterMs = 500;

    explicit SingAlongModel(std::string lyricsPath);

    // The disc (its section in the data file, as DiscSections chose it) and the sweep.
    void setDiscKey(std::string discKey);
    void setSweep(bool on) { sweep_ = on; }
    // Where a break finds the track's title; the stored title when not set.
    void setTitleOf(std::function<std::string(int track)> titleOf) { titleOf_ = std::move(titleOf); }

    SingAlongFrame frameAt(int track, double trackMs);

    // The earliest track time after the last frameAt at which the frame can
    // differ; the time itself when it changes continuously (a sweep under way).
    double changesAtMs() const { return changesAtMs_; }
    // The earliest track time after the last frameAt at which the frame
    // changes in a step (a character begins or turns, a line comes, a dot
    // goes), leaving a sweep's smooth movement aside; infinity for none.
    double nextStepMs() const { return nextStepMs_; }
    // The line that comes after the one sung (it becomes the big line) and
    // the one after that (then shown under it); empty when none.
    const std::string& comingLine() const { return next_.text; }
    const std::string& lineAfterComing() const { return after_.text; }

private:
    struct Line {
        int index = -1;
        std::string text;
        int characters = 0;
        double startMs = -1;            // -1: no start time
        std::vector<double> charStartMs; // Sn-0, Sn-1, ... up to the first missing
    };

    void place(int track, double trackMs);
    Line readLine(int index) const;
    double characterEndMs(const Line& line, int k, double nextStartMs) const;
    double lineEndMs(const Line& line, double nextStartMs) const;
    void fillSung(SingAlongFrame& frame, const Line& line, double nextStartMs, double trackMs);
    std::string trackTitle(int track) const;

    std::string lyricsPath_;
    std::string discKey_;
    std::function<std::string(int track)> titleOf_;
    LyricsTimeline timeline_;
    bool sweep_ = true;

    // The place last asked for.
    bool placed_ = false;
    int track_ = 0;
    double placedAtMs_ = 0;
    double placeChangesMs_ = 0; // the place's next change; infinity for none
    LyricsPlace place_;
    Line current_; // line place_.line (index -1: none yet)
    Line next_;    // the one after it
    Line after_;   // and the one after that, for the countdown
    std::string title_;

    double changesAtMs_ = 0;
    double nextStepMs_ = 0;
};

} // namespace qorv
