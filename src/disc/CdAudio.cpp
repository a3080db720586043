/*
 * Drives a CD device with MCI command strings and cuts times and track numbers out of its text
 * answers. Commands pass through SendMciString, which hands back a string of kAnswerLength
 * characters, NULs included, even after a failure. The getters rely on that fixed length when they
 * take pieces at set offsets.
 */
#include "disc/CdAudio.h"

#include "disc/NumericValue.h"

#include <algorithm>
#include <limits>

namespace qorv {

CdAudio::CdAudio(MciDevice& device)
    : device_(device)
{
}

std::uint32_t CdAudio::SendMciString(std::string_view command, std::string& answer)
{
    std::string buffer(kAnswerLength, '\0');
    const std::uint32_t error = device_.sendString(command, buffer.data(), kAnswerLength);
    if (error != 0) {
        // A failed command has no answer, whatever the device left behind.
        std::fill(buffer.begin(), buffer.end(), '\0');
    } else {
        // The last character always ends the text, even from a device that
        // filled the whole buffer.
        buffer.back() = '\0';
    }
    answer = std::move(buffer);
    return error;
}

void CdAudio::SendToSendCommandToMCI(std::string_view sendString)
{
    // Both the answer and the error code are dropped, so callers do not learn of a failure.
    std::string answer;
    SendMciString(sendString, answer);
}

void CdAudio::Play()
{
    SendToSendCommandToMCI("play cdaudio");
}

void CdAudio::StopCD()
{
    SendToSendCommandToMCI("stop cdaudio");
}

void CdAudio::Kaihou()
{
    SendToSendCommandToMCI("close cdaudio");
}

std::string CdAudio::query(std::string_view command)
{
    std::string answer;
    SendMciString(command, answer);
    return answer;
}

std::string CdAudio::GetStatusCD()
{
    return query("status cdaudio position");
}

std::string CdAudio::GetNowTime()
{
    // Skips the track and its separator: "02:01:15:30" gives "01:15:30".
    return GetStatusCD().substr(3, 8);
}

int CdAudio::GetNowTrack()
{
    // The temporary string lives until the end of this statement, so the view into it stays valid
    // for NumericValue.
    const std::int64_t track = NumericValue(std::string_view(GetStatusCD()).substr(0, 2));
    return static_cast<int>(track); // two digits at most: 0 to 99
}

std::string CdAudio::GetTotalTime()
{
    return query("status cdaudio length").substr(0, 8);
}

std::int16_t CdAudio::GetNumberOfTracks()
{
    const std::int64_t count = NumericValue(query("status cdaudio number of tracks"));
    // Limited before narrowing: 40000 becomes 32767 rather than a negative count.
    return static_cast<std::int16_t>(std::min<std::int64_t>(count, std::numeric_limits<std::int16_t>::max()));
}

} // namespace qorv
