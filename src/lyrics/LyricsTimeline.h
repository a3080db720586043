#pragma once

#include "lyrics/Counter.h"

#include <optional>
#include <string>
#include <string_view>

namespace qorv {

// Track times are the data file's MM:SS:FF (minutes, seconds, frames of
// 1/75 s) from the track's start. They compare as text, byte by byte, which
// orders zero-padded values as times: a stored time is due when it is not
// empty and not later than the time now. A stored time keeps only its last 8
// characters, so 03:00:12:40 (a position with its track) reads as 00:12:40.
bool IsTimeDue(std::string_view stored, std::string_view now);

// The frames of a stored time as the clock reads it: its last 8 characters
// as a track time (cd::ParseTrackTime, which also writes them back with
// cd::FormatTrackTime); nothing when they are none.
std::optional<int> StoredTimeFrames(std::string_view stored);

// Where the lyrics of one track stand at a track time.
struct LyricsPlace {
    int line = -1;            // index n of the line on screen (its Wn); -1: none yet
    int charsDue = 0;         // how many of its characters are due (shown red)
    std::string nextLineTime; // start of line `line + 1`; "" when it has none
    std::string nextCharTime; // time of S<line>-<charsDue>; "" when none (always "" for line -1)

    // When the place changes next, if the time runs on: the earlier of the
    // two times; "" when neither will come.
    std::string nextChange() const;
};

// The timeline of one track's lyrics: which line is on screen and how many
// of its characters are due at any track time, read from the data file's
// track section ("<disc key>-<track>": Wn the text of line n, Tn its start,
// Sn-k the time at which its first k + 1 characters are due). The lines are
// taken in index order up to the first missing or empty Tn; a line's
// characters in index order up to the first missing or empty Sn-k.
//
// Every value is read through the profile cache (ReadIniString), which
// re-parses the file only when it changed on disk, so a key written a moment
// ago is seen by the next read, and a read of an unchanged file is cheap.
//
// Two ways to use it:
// - placeOf(now): stateless, where the lyrics stand at any time, as a clock
//   that had ticked often enough up to `now` would stand. For a view that
//   paints at its own pace (ask again at nextChange()).
// - the clock: a state (lineNo, charNo, the next two times) that moves on
//   tick by tick as the main window's lyrics clock does (at most one line a
//   tick, as many characters as are due), and placeAt(now), the one function
//   that puts that state at any position, backwards too, after a jump.
class LyricsTimeline {
public:
    explicit LyricsTimeline(std::string lyricsPath);

    // The track section read from now on. The clock's state is kept: call
    // startTrack() or placeAt() to begin the track.
    void setSection(std::string trackSection);
    const std::string& section() const { return section_; }

    // Reads of the section's keys ("" when missing). Times keep their last 8
    // characters.
    std::string lineText(int n) const;       // Wn
    std::string lineStart(int n) const;      // Tn
    std::string charTime(int n, int k) const; // Sn-k

    // Where the lyrics stand at `now` (stateless): the line is the last one
    // of the run of lines from line 0 whose starts are all due; its due
    // characters are the run of due S keys from Sn-0.
    LyricsPlace placeOf(std::string_view now) const;

    // ---- The clock ----
    // LineNo: the index of the next line to show; n + 1 while line n is on
    // screen; unset before the first track start. CharNo: how many
    // characters of the line on screen are due so far, which is also k of
    // the next S key. Both start unset.
    Counter lineNo() const { return lineNo_; }
    Counter charNo() const { return charNo_; }
    int shownLine() const { return (lineNo_ - 1).value(); } // -1: no line on screen
    const std::string& nextLineTime() const { return nextLineTime_; } // start of line LineNo; "" none
    const std::string& nextCharTime() const { return nextCharTime_; } // S<shown line>-<CharNo>; "" none

    // A track start: LineNo = 0 and the next line's time is T0. CharNo and
    // the pending character time stay as they were.
    void startTrack();
    // If the next line's start is due: that line is now on screen, LineNo
    // counts on, CharNo = 0, and the next two times are read. At most one
    // line per call. Returns whether a line was shown.
    bool advanceLine(std::string_view now);
    // If the next character's time is due: one more character is red
    // (CharNo + 1) and the next S key is read. Returns whether it was.
    bool advanceCharacter(std::string_view now);
    // Puts the clock on line `line` (-1: before the first line) with
    // `chars` characters red, and reads the next two times from there.
    void moveTo(int line, int chars);
    // Puts the clock where the lyrics stand at `now`: moveTo(placeOf(now)).
    void placeAt(std::string_view now);

private:
    std::string read(const std::string& key) const;
    std::string readTime(const std::string& key) const;

    std::string lyricsPath_;
    std::string section_;
    Counter lineNo_;
    Counter charNo_;
    std::string nextLineTime_;
    std::string nextCharTime_;
};

} // namespace qorv
