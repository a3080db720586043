/*
 * Works out which keys a recorder press sets or removes, and keeps the state that decides the next
 * press. A press moves the state on at once and hands its edit to the caller, so the state is
 * ahead of the data file until SaveTimingEdit has run. InverseOf reads the values still in the
 * file and therefore has to come before that save. Lines are ended through finishLine, which
 * compares the state with the keys stored so far.
 */
#include "lyrics/TimingSession.h"

#include "profile/Profile.h"
#include "profile/ProfileCache.h"
#include "profile/Utf8.h"

#include <algorithm>

namespace qorv {

namespace {

// A default no stored value takes: it tells a missing key from an empty one.
constexpr const char* kMissing = "\x01\x02missing";

// Bounds the walk over a line's old S keys.
constexpr int kMostCharacters = 10000;

std::string CharKey(int line, int k)
{
    return "S" + std::to_string(line) + "-" + std::to_string(k);
}

} // namespace

std::optional<std::string> ReadKeyIfPresent(const std::string& section, const std::string& key,
                                            const std::string& lyricsPath)
{
    std::string value = ReadIniString(section, key, kMissing, lyricsPath);
    if (value == kMissing)
        return std::nullopt;
    return value;
}

// A key that is missing now gets no value in the inverse, which SaveTimingEdit turns into a
// removal; a key stored empty gets an empty value and stays.
TimingEdit InverseOf(const TimingEdit& edit, const std::string& lyricsPath)
{
    TimingEdit inverse{edit.section, {}};
    for (const auto& change : edit.keys)
        inverse.keys.emplace_back(change.first, ReadKeyIfPresent(edit.section, change.first, lyricsPath));
    return inverse;
}

bool SaveTimingEdit(const TimingEdit& edit, const std::string& lyricsPath)
{
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::string> removed;
    for (const auto& [key, value] : edit.keys) {
        if (value)
            values.emplace_back(key, *value);
        else
            removed.push_back(key);
    }
    return EditIniSection(edit.section, values, removed, lyricsPath);
}

// timeline_ is declared before lyricsPath_, so it copies the path before the path is moved from;
// swapping the two members would hand it a moved-from string.
TimingSession::TimingSession(std::string lyricsPath)
    : timeline_(lyricsPath)
    , lyricsPath_(std::move(lyricsPath))
{
}

// section_ and the timeline's section change together here, because finishLine reads keys through
// the one and pressCharacter reads the line's text through the other.
void TimingSession::restore(TimingState state, std::string section)
{
    state_ = std::move(state);
    section_ = std::move(section);
    timeline_.setSection(section_);
}

void TimingSession::standAt(int track, std::string section, const LyricsPlace& place)
{
    TimingState state;
    state.track = track;
    state.line = place.line;
    state.nextChar = place.line < 0 ? 0 : place.charsDue;
    restore(state, std::move(section));
}

TimingEdit TimingSession::followClock(int line)
{
    // Has to run before state_ is replaced, as it reads the old line, nextChar and tapped.
    TimingEdit finished = finishLine();
    TimingState state;
    state.track = state_.track;
    state.line = line;
    state_ = state;
    return finished;
}

// If S2-0 to S2-5 are stored and the presses reached k = 2, nextChar is 3 and S2-3, S2-4 and S2-5
// are removed. The walk stops at the first missing key; one stored empty is still removed.
TimingEdit TimingSession::finishLine() const
{
    TimingEdit edit{section_, {}};
    if (!state_.tapped || state_.line < 0)
        return edit;
    for (int k = state_.nextChar; k < kMostCharacters; ++k) {
        const std::string key = CharKey(state_.line, k);
        if (!ReadKeyIfPresent(section_, key, lyricsPath_))
            break;
        edit.keys.emplace_back(key, std::nullopt);
    }
    return edit;
}

TimingEdit TimingSession::pressLineStart(const std::string& time)
{
    TimingEdit edit = finishLine();
    const int line = state_.line + 1;
    const std::string key = "T" + std::to_string(line);
    edit.keys.emplace_back(key, time);
    // The fresh state has tapped false, so the new line's old S keys stay unless a character of it
    // is pressed.
    TimingState state;
    state.track = state_.track;
    state.line = line;
    state.startedByEnter = true;
    state.lastKey = key;
    state_ = state;
    return edit;
}

TimingSession::CharResult TimingSession::pressCharacter(const std::string& time, TimingEdit& edit)
{
    edit = TimingEdit{section_, {}};
    if (state_.line < 0)
        return CharResult::NoLine;
    // A text whose characters cannot be counted is taken as having none, so the press gives
    // LineDone and writes nothing. A line of three characters takes k = 0, 1 and 2, and the fourth
    // press is LineDone.
    const auto characters = utf8::CodePointCount(timeline_.lineText(state_.line)).value_or(0);
    if (state_.nextChar >= static_cast<int>(characters))
        return CharResult::LineDone;
    const std::string key = CharKey(state_.line, state_.nextChar);
    edit.keys.emplace_back(key, time);
    ++state_.nextChar;
    state_.tapped = true;
    state_.lastKey = key;
    return CharResult::Recorded;
}

} // namespace qorv
