#pragma once

#include "lyrics/LyricsTimeline.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qorv {

// One atomic change of a track section: keys set to a value, or removed
// (no value).
struct TimingEdit {
    std::string section;
    std::vector<std::pair<std::string, std::optional<std::string>>> keys;
    bool empty() const { return keys.empty(); }
};

// Where the recorder stands in the track being timed.
struct TimingState {
    int track = 0;           // the track heard when the state was taken (0: none yet)
    int line = -1;           // the line being timed, n of Wn (-1: no line yet in this track)
    int nextChar = 0;        // k of the S key the next character press writes
    bool startedByEnter = false; // the line's start was recorded in this pass: the next line waits for Enter
    bool tapped = false;     // a character of the line was recorded in this pass
    std::string lastKey;     // the key the last press wrote ("" none): what a nudge moves

    // The recorder holds the line on screen: its characters show as pressed,
    // not as their old times say.
    bool ownsLine() const { return line >= 0 && (startedByEnter || tapped); }
    bool operator==(const TimingState&) const = default;
};

// Which key each recorder press writes, and what else changes with it. The
// keys are the data file's: Tn (line n starts) and Sn-k (the first k + 1
// characters of line n are due), in the track section of the track heard.
//
// - A line start (Enter) starts the line after the one being timed: the
//   first press in a track writes T0, each track numbering its own lines.
// - A character press (Space) writes the next character of the line being
//   timed, k = 0, 1, 2, ..., up to the line's last character.
// - When a line that had characters pressed ends (the next line starts, or
//   the track ends), its old S keys beyond the last press are removed, so it
//   holds exactly the times just tapped.
// - After a jump (or when the lyrics clock shows a line by its stored start),
//   the recorder stands where the lyrics stand: on the line on screen, its
//   next character the first one not yet due.
//
// Reads go through the profile cache; the edits are returned for the caller
// to save (and to undo), never written here.
class TimingSession {
public:
    explicit TimingSession(std::string lyricsPath);

    const TimingState& state() const { return state_; }
    // Back to an earlier state (undo/redo); the section follows the track.
    void restore(TimingState state, std::string section);
    const std::string& section() const { return section_; }

    // Stands at `place` of track `track` (section `section`), nothing pressed.
    void standAt(int track, std::string section, const LyricsPlace& place);
    // The clock has shown `line` by its stored start: the recorder moves to it.
    // Returns the end of the line timed before (see finishLine), or nothing.
    TimingEdit followClock(int line);

    // Enter at `time`: writes T<line + 1>, ends the line timed before.
    TimingEdit pressLineStart(const std::string& time);

    enum class CharResult { Recorded, NoLine, LineDone };
    // Space at `time`: writes S<line>-<nextChar>; nothing when no line has
    // started in this track, or every character of the line has its time.
    CharResult pressCharacter(const std::string& time, TimingEdit& edit);

    // The old S keys of the line being timed beyond its last press, removed;
    // empty when no character of the line was pressed.
    TimingEdit finishLine() const;

    // The text of line `n` of the track being timed.
    std::string lineText(int n) const { return timeline_.lineText(n); }

private:
    LyricsTimeline timeline_;
    std::string lyricsPath_;
    std::string section_;
    TimingState state_;
};

// The edit that takes the section back from after `edit` to before it: each
// key's value now, or its removal when it is missing now. Read before the
// edit is saved.
TimingEdit InverseOf(const TimingEdit& edit, const std::string& lyricsPath);

// Saves `edit` in one atomic write of the data file (EditIniSection).
bool SaveTimingEdit(const TimingEdit& edit, const std::string& lyricsPath);

// The value of `key` in `section`, or nothing when the key is missing.
std::optional<std::string> ReadKeyIfPresent(const std::string& section, const std::string& key,
                                            const std::string& lyricsPath);

} // namespace qorv
