/*
 * Turns a track time into a frame in two stages: place() reads the lines around that time and
 * keeps them, and frameAt() composes the frame from what is kept. place() runs again only when the
 * kept lines may no longer fit the time or are due for a reread. Each frameAt() also works out
 * when the picture next changes, so changesAtMs() and nextStepMs() speak of the last call only. A
 * negative line start means there is no such line.
 */
#include "view/SingAlongModel.h"

#include "disc/CdFormat.h"
#include "identity/DiscSections.h"
#include "lyrics/TrackTitles.h"
#include "profile/Profile.h"
#include "profile/Utf8.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qorv {

namespace {

constexpr double kFrameMs = 1000.0 / 75;
// Infinity loses every std::min, so a missing change does not shorten a wait.
constexpr double kNever = std::numeric_limits<double>::infinity();
// Ask the data file again this often at the least, to see keys recorded
// while the view is open.
constexpr double kRereadMs = 500;

// Gives -1 for a time that does not parse. 00:02:15 is 165 frames, so 2200 ms.
double StoredMs(const std::string& time)
{
    const std::optional<int> frames = cd::ParseTrackTime(time);
    return frames ? *frames * kFrameMs : -1;
}

} // namespace

// lyricsPath_ must stay declared before timeline_: members are initialized in that order, and the
// copy has to come before the move.
SingAlongModel::SingAlongModel(std::string lyricsPath)
    : lyricsPath_(lyricsPath)
    , timeline_(std::move(lyricsPath))
{
}

void SingAlongModel::setDiscKey(std::string discKey)
{
    // The window sets the key on every tick, so only a different one forces a new place.
    if (discKey != discKey_)
        placed_ = false;
    discKey_ = std::move(discKey);
}

SingAlongModel::Line SingAlongModel::readLine(int index) const
{
    Line line;
    line.index = index;
    if (index < 0)
        return line;
    line.startMs = StoredMs(timeline_.lineStart(index));
    if (line.startMs < 0)
        return line; // no such line: the run of lines ends before it
    line.text = timeline_.lineText(index);
    // If the characters cannot be counted the line has none: it still shows, but stays unsung.
    line.characters = static_cast<int>(utf8::CodePointCount(line.text).value_or(0));
    // One key past the last character: a time stored there ends the last
    // character's sweep.
    for (int k = 0; k <= line.characters; ++k) {
        const double ms = StoredMs(timeline_.charTime(index, k));
        if (ms < 0)
            break;
        line.charStartMs.push_back(ms);
    }
    return line;
}

std::string SingAlongModel::trackTitle(int track) const
{
    const std::string title = titleOf_ ? titleOf_(track) : TrackTitles(lyricsPath_).trackTitle(discKey_, track);
    return title.empty() ? std::to_string(track) : title;
}

void SingAlongModel::place(int track, double trackMs)
{
    // Tested before placed_ and track_ are overwritten below. The half-second rereads of the same
    // track keep the title.
    if (!placed_ || track != track_)
        title_ = trackTitle(track);
    placed_ = true;
    track_ = track;
    placedAtMs_ = trackMs;
    timeline_.setSection(TrackSectionOf(discKey_, track));
    // Rounded down, so nothing comes early: 2210 ms is 165.75 frames and asks for frame 165,
    // 00:02:15.
    place_ = timeline_.placeOf(cd::FormatTrackTime(static_cast<int>(std::floor(trackMs / kFrameMs))));
    current_ = readLine(place_.line);
    next_ = readLine(place_.line + 1);
    after_ = next_.startMs >= 0 ? readLine(place_.line + 2) : Line{};
    const double change = StoredMs(place_.nextChange());
    placeChangesMs_ = change >= 0 ? change : kNever;
}

double SingAlongModel::characterEndMs(const Line& line, int k, double nextStartMs) const
{
    const auto& starts = line.charStartMs;
    const double start = starts[static_cast<std::size_t>(k)];
    double end;
    if (static_cast<std::size_t>(k) + 1 < starts.size()) {
        end = starts[static_cast<std::size_t>(k) + 1];
    } else {
        // With starts 1000, 1300 and 1600 the mean is 300, so the last character ends at 1900, or
        // at 1800 if the next line starts there.
        end = start + (k > 0 ? (start - starts.front()) / k : kLastCharacterMs);
        if (nextStartMs >= 0)
            end = std::min(end, nextStartMs);
    }
    // Equal or backward times still give at least 1 ms, which keeps the division in fillSung from
    // reaching zero.
    return std::max(end, start + 1);
}

double SingAlongModel::lineEndMs(const Line& line, double nextStartMs) const
{
    const int last = std::min(line.characters, static_cast<int>(line.charStartMs.size())) - 1;
    // A line without character times ends where it starts, so before a long break it stays up for
    // kLingerMs only.
    if (last < 0)
        return std::max(line.startMs, 0.0);
    return characterEndMs(line, last, nextStartMs);
}

void SingAlongModel::fillSung(SingAlongFrame& frame, const Line& line, double nextStartMs, double trackMs)
{
    const int due = std::min(place_.charsDue, line.characters);
    frame.sungChars = due;
    const int k = due - 1; // the character that began last
    if (!sweep_ || k < 0 || k >= static_cast<int>(line.charStartMs.size()))
        return;
    const double start = line.charStartMs[static_cast<std::size_t>(k)];
    const double end = characterEndMs(line, k, nextStartMs);
    const double fraction = (trackMs - start) / (end - start);
    if (fraction >= 1)
        return;
    // The character under the sweep is not counted as sung: with 4 due, the fourth running from
    // 2000 to 2400, time 2100 gives sungChars 3 and sweep 0.25.
    frame.sungChars = k;
    frame.sweep = std::clamp(fraction, 0.0, 1.0);
    nextStepMs_ = std::min(nextStepMs_, end); // the character wholly sung
    changesAtMs_ = trackMs;                   // and the sweep moves on every frame
}

SingAlongFrame SingAlongModel::frameAt(int track, double trackMs)
{
    if (!placed_ || track != track_ || trackMs < placedAtMs_ || trackMs >= placeChangesMs_
        || trackMs - placedAtMs_ > kRereadMs)
        place(track, trackMs);
    changesAtMs_ = std::min(placeChangesMs_, placedAtMs_ + kRereadMs);
    nextStepMs_ = placeChangesMs_;

    SingAlongFrame frame;
    const double nextStart = next_.startMs;
    const auto showBreak = [&](double until) {
        frame.showBreak = true;
        frame.title = title_;
        changesAtMs_ = std::min(changesAtMs_, until);
        nextStepMs_ = std::min(nextStepMs_, until);
    };
    const auto countdown = [&] {
        // The coming line, still unsung, under one dot for each second left.
        frame.line = next_.text;
        frame.nextLine = after_.text;
        const double left = nextStart - trackMs;
        // With 2400 ms left there are 3 dots, and the next change is 2000 ms before the line, when
        // one goes.
        frame.countdownDots = std::clamp(static_cast<int>(std::ceil(left / 1000)), 1, kCountdownDots);
        changesAtMs_ = std::min(changesAtMs_, nextStart - (frame.countdownDots - 1) * 1000.0);
        nextStepMs_ = std::min(nextStepMs_, changesAtMs_);
    };
    // Means nothing when there is no next line, so the branches below test nextStart < 0 first.
    const double countdownFrom = nextStart - kCountdownDots * 1000.0;

    if (place_.line < 0) {
        // Before the track's first line.
        if (nextStart < 0)
            showBreak(kNever);
        else if (nextStart < kLongBreakMs) {
            frame.line = next_.text;
            frame.nextLine = after_.text;
        } else if (trackMs < countdownFrom)
            showBreak(countdownFrom);
        else
            countdown();
        return frame;
    }

    const double end = lineEndMs(current_, nextStart);
    // No next line counts as a long break. For an end of 10000 and a next start of 15000, the line
    // stays until 11000, the title until 12000, then the dots run.
    const bool longBreakAfter = nextStart < 0 || nextStart - end >= kLongBreakMs;
    if (!longBreakAfter || trackMs < end + kLingerMs) {
        frame.line = current_.text;
        if (!longBreakAfter)
            frame.nextLine = next_.text;
        else
            changesAtMs_ = nextStepMs_ = std::min(changesAtMs_, end + kLingerMs);
        // Called after the linger limit is set: earlier, its changesAtMs_ of trackMs would be
        // copied into nextStepMs_ too.
        fillSung(frame, current_, nextStart, trackMs);
    } else if (nextStart < 0 || trackMs < countdownFrom) {
        showBreak(nextStart < 0 ? kNever : countdownFrom);
    } else {
        countdown();
    }
    return frame;
}

} // namespace qorv
