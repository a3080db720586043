/*
 * Acts as a scripted CD drive: a command string is logged, then looked up in a map of replies. A
 * move to a track position with no scripted reply is accepted and rewrites the reply to the
 * position query, so the next status answer shows where the disc stands. Inserting a disc fills
 * that same map.
 */
#include "support/FakeMciDevice.h"

#include <algorithm>
#include <cstring>

namespace qorv::test {

namespace {

constexpr std::string_view kPlayFrom = "play cdaudio from ";
constexpr std::string_view kSeekTo = "seek cdaudio to ";

// "TT:MM:SS:FF" for a track from 1 to `tracks`.
bool IsTrackPosition(std::string_view at, int tracks)
{
    // Checks the shape and the track number alone: with 12 tracks "03:00:10:00" passes,
    // "13:00:00:00" and a bare "3" do not. Before a disc is inserted the count is 0, so no
    // position passes.
    if (at.size() != 11 || at[2] != ':' || at[5] != ':' || at[8] != ':')
        return false;
    for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 9u, 10u})
        if (at[i] < '0' || at[i] > '9')
            return false;
    const int track = (at[0] - '0') * 10 + (at[1] - '0');
    return track >= 1 && track <= tracks;
}

// The TMSF position after "play cdaudio from " or "seek cdaudio to ", for a
// track from 1 to `tracks`; empty for any other command.
std::string_view MovesTo(std::string_view command, int tracks)
{
    for (const std::string_view verb : {kPlayFrom, kSeekTo})
        if (command.substr(0, verb.size()) == verb) {
            const std::string_view at = command.substr(verb.size());
            return IsTrackPosition(at, tracks) ? at : std::string_view();
        }
    return {};
}

} // namespace

std::uint32_t FakeMciDevice::sendString(std::string_view command, char* answer, unsigned answerLength)
{
    commands_.emplace_back(command);
    const auto found = replies_.find(command);
    // A reply scripted for the exact string wins over the move, so a test can make one seek fail
    // and leave the position unchanged.
    if (const std::string_view at = MovesTo(command, trackCount_); found == replies_.end() && !at.empty()) {
        setPosition(std::string(at));
        if (answerLength > 0)
            answer[0] = '\0';
        return 0;
    }
    if (found == replies_.end()) {
        if (answerLength > 0)
            answer[0] = '\0';
        return mci_error::kDeviceNotReady;
    }
    const Reply& reply = found->second;
    // At length 0 the buffer is left alone and answerLength - 1 cannot wrap. At length 4,
    // "01:00:00:00" arrives as "01:" and a NUL.
    if (answerLength > 0) {
        const std::size_t length = std::min<std::size_t>(reply.text.size(), answerLength - 1);
        std::memcpy(answer, reply.text.data(), length);
        answer[length] = '\0';
    }
    return reply.error;
}

void FakeMciDevice::setReply(const std::string& command, std::string text, std::uint32_t error)
{
    replies_[command] = Reply{std::move(text), error};
}

void FakeMciDevice::removeReply(const std::string& command)
{
    replies_.erase(command);
}

void FakeMciDevice::insertDisc(int trackCount, const std::string& length, const std::string& position)
{
    for (const char* command : {"open cdaudio", "set cdaudio time format tmsf", "play cdaudio",
                                "stop cdaudio", "close cdaudio"})
        setReply(command, "");
    trackCount_ = trackCount;
    setReply("status cdaudio number of tracks", std::to_string(trackCount));
    setReply("status cdaudio length", length);
    setPosition(position);
    // A bare track number is not TT:MM:SS:FF, so it needs a scripted reply; playing it leaves the
    // reported position unchanged.
    for (int track = 1; track <= trackCount; ++track)
        setReply("play cdaudio from " + std::to_string(track), "");
}

void FakeMciDevice::setPosition(const std::string& position)
{
    setReply("status cdaudio position", position);
}

} // namespace qorv::test
