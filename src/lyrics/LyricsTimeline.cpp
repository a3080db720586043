#include "lyrics/LyricsTimeline.h"

#include "disc/CdFormat.h"
#include "profile/Profile.h"
#include "profile/Utf8.h"

#include <algorithm>
#include <utility>

namespace qorv {

namespace {

// A stored time keeps at most its last 8 characters.
constexpr int kTimeCharacters = 8;

// A run of lines or characters ends at the first missing time; this bounds
// the walk of placeOf on a file whose keys would run on without end.
constexpr int kMostKeys = 10000;

} // namespace

bool IsTimeDue(std::string_view stored, std::string_view now)
{
    // Compares as text, which agrees with time order because the fields have fixed width and
    // leading zeros: "00:59:74" sorts before "01:00:00". An empty time means a missing key and is
    // not due, which ends a run.
    return !stored.empty() && stored <= now;
}

std::optional<int> StoredTimeFrames(std::string_view stored)
{
    return cd::ParseTrackTime(utf8::LastCharacters(stored, kTimeCharacters));
}

std::string LyricsPlace::nextChange() const
{
    if (nextLineTime.empty())
        return nextCharTime;
    if (nextCharTime.empty())
        return nextLineTime;
    // An empty string would sort before any time, so the empty cases had to be handled above.
    return std::min(nextLineTime, nextCharTime);
}

LyricsTimeline::LyricsTimeline(std::string lyricsPath)
    : lyricsPath_(std::move(lyricsPath))
{
}

void LyricsTimeline::setSection(std::string trackSection)
{
    // Times already pending from the old section stay until startTrack, moveTo or placeAt reads
    // new ones.
    section_ = std::move(trackSection);
}

std::string LyricsTimeline::read(const std::string& key) const
{
    return ReadIniString(section_, key, "", lyricsPath_);
}

std::string LyricsTimeline::readTime(const std::string& key) const
{
    return utf8::LastCharacters(read(key), kTimeCharacters);
}

std::string LyricsTimeline::lineText(int n) const
{
    return read("W" + std::to_string(n));
}

std::string LyricsTimeline::lineStart(int n) const
{
    return readTime("T" + std::to_string(n));
}

std::string LyricsTimeline::charTime(int n, int k) const
{
    return readTime("S" + std::to_string(n) + "-" + std::to_string(k));
}

// Walks from the first line and stops at the first time not yet due, even if a later one would be.
// Changes no member, so it can be asked about any time during playback.
LyricsPlace LyricsTimeline::placeOf(std::string_view now) const
{
    LyricsPlace place;
    std::string start = lineStart(0);
    while (IsTimeDue(start, now) && place.line + 1 < kMostKeys) {
        ++place.line;
        start = lineStart(place.line + 1);
    }
    place.nextLineTime = start;
    if (place.line < 0)
        return place;
    std::string next = charTime(place.line, 0);
    while (IsTimeDue(next, now) && place.charsDue < kMostKeys) {
        ++place.charsDue;
        next = charTime(place.line, place.charsDue);
    }
    place.nextCharTime = next;
    return place;
}

void LyricsTimeline::startTrack()
{
    // Only the line state is reset; the character state stays as it was until a line starts or
    // moveTo sets it.
    lineNo_ = 0;
    nextLineTime_ = lineStart(0);
}

bool LyricsTimeline::advanceLine(std::string_view now)
{
    if (!IsTimeDue(nextLineTime_, now))
        return false;
    // The number is raised before the reads: it then names the next line, while the shown line is
    // one below. The first step goes from 0 to 1 and reads T1 and S0-0. One call takes one step,
    // so catching up needs repeated calls.
    lineNo_ += 1;
    nextLineTime_ = lineStart(lineNo_.value());
    charNo_ = 0;
    nextCharTime_ = charTime(shownLine(), 0);
    return true;
}

bool LyricsTimeline::advanceCharacter(std::string_view now)
{
    if (!IsTimeDue(nextCharTime_, now))
        return false;
    charNo_ += 1;
    // Read as the key S<LineNo - 1>-<CharNo> even before a line is shown: a
    // time left pending from the track before then reads S-1-k, which no
    // line uses, and the run ends.
    nextCharTime_ = charTime(shownLine(), charNo_.value());
    return true;
}

void LyricsTimeline::moveTo(int line, int chars)
{
    if (line < -1)
        line = -1;
    // moveTo(2, 3) sets the line number to 3 and waits for T3 and S2-3. For -1, before the first
    // line, it waits for T0 and no character time is pending.
    lineNo_ = line + 1;
    charNo_ = line < 0 ? 0 : chars;
    nextLineTime_ = lineStart(line + 1);
    nextCharTime_ = line < 0 ? std::string() : charTime(line, charNo_.value());
}

void LyricsTimeline::placeAt(std::string_view now)
{
    const LyricsPlace place = placeOf(now);
    moveTo(place.line, place.charsDue);
}

} // namespace qorv
