#pragma once

#include "disc/MciDevice.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qorv {

// The program's only road to the CD drive: command strings to the device
// named "cdaudio" and the few values the window takes from its answers.
//
// Every answer is exactly kAnswerLength characters: the device's text (at most
// 63 characters) followed by NULs; all NUL when the command fails. Only
// SendMciString hands back the device's error code; the wrappers and queries
// discard it and carry on with the NUL answer.
class CdAudio {
public:
    static constexpr unsigned kAnswerLength = 64;

    explicit CdAudio(MciDevice& device);

    // Sends `command` exactly as given and replaces `answer` with the whole
    // 64-character answer buffer. Returns the device's error code (0 = success).
    std::uint32_t SendMciString(std::string_view command, std::string& answer);

    // Sends a command whose answer and error code nobody needs.
    void SendToSendCommandToMCI(std::string_view sendString);

    void Play();   // "play cdaudio": from the current position
    void StopCD(); // "stop cdaudio": the device keeps its position
    void Kaihou(); // "close cdaudio": releases the device

    // "status cdaudio position": the whole answer, TT:MM:SS:FF in TMSF format.
    std::string GetStatusCD();
    // Track time MM:SS:FF: 8 characters from the 4th of a fresh position answer.
    std::string GetNowTime();
    // Track number: the numeric value of the first 2 characters of a fresh
    // position answer; 0 without a disc.
    int GetNowTrack();
    // "status cdaudio length": its first 8 characters (the disc key MM:SS:FF);
    // 8 NULs without a disc.
    std::string GetTotalTime();
    // "status cdaudio number of tracks" as a 16-bit count; 0 without a disc.
    // A value beyond the 16-bit range is held at 32767.
    std::int16_t GetNumberOfTracks();

    // The device's speed and key control; null when it has none.
    TempoControl* tempoControl() { return device_.tempoControl(); }
    // The device's way to another disc; null when it has none.
    DiscChanger* discChanger() { return device_.discChanger(); }
    // The IDs of the disc in the device (empty without a disc).
    DiscIds discIds() { return device_.discIds(); }

private:
    std::string query(std::string_view command);

    MciDevice& device_;
};

} // namespace qorv
