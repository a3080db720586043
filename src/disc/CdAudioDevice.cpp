/*
 * Turns command strings into calls on a DiscPlayer and the player's state back into answer text.
 * sendString splits the command into lower-case words, execute checks verb and device name and
 * passes them to the verb's handler, and the code and text return through sendString. Handlers
 * call haveDisc before they touch the disc's table of contents, because it drops a lost disc and
 * may load another. The time format that set stores decides how later positions are both read and
 * written.
 */
#include "disc/CdAudioDevice.h"

#include "disc/CdFormat.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace qorv {

using namespace mci_error;

namespace {

std::vector<std::string> splitWords(std::string_view command)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : command) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty())
                words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is gathered.
            word.clear();
        } else {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// The fields of "A[:B[:C[:D]]]", each one to three decimal digits.
bool splitFields(const std::string& value, std::vector<int>& fields)
{
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = value.find(':', start);
        const std::string field = value.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // An empty field rejects "", "1::2" and a trailing colon. The three-digit limit keeps
        // std::stoi, and the sector arithmetic in parsePosition, far from overflow.
        if (field.empty() || field.size() > 3)
            return false;
        for (char c : field) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
        }
        fields.push_back(std::stoi(field));
        if (colon == std::string::npos)
            return true;
        start = colon + 1;
    }
}

} // namespace

CdAudioDevice::CdAudioDevice(DiscOpener opener, std::shared_ptr<Disc> disc, std::unique_ptr<AudioOutput> output)
    : opener_(std::move(opener))
    , player_(std::move(output))
{
    player_.load(std::move(disc));
}

void CdAudioDevice::changeDisc(std::shared_ptr<Disc> disc, DiscOpener opener)
{
    // The opener changes together with the disc; otherwise a later reopen in haveDisc would bring
    // back the previous one.
    opener_ = std::move(opener);
    player_.load(std::move(disc));
}

std::uint32_t CdAudioDevice::sendString(std::string_view command, char* answer, unsigned answerLength)
{
    // The buffer is emptied first, so a command that fails or has no answer leaves an empty string
    // there.
    if (answer != nullptr && answerLength > 0)
        answer[0] = '\0';
    std::string text;
    std::uint32_t code = execute(splitWords(command), text);
    if (code == 0 && !text.empty()) {
        // The extra 1 is for the closing NUL: an 8-character time needs a buffer of at least 9. An
        // answer that does not fit is refused whole, not cut.
        if (answer == nullptr || text.size() + 1 > answerLength)
            return kParameterOverflow;
        std::memcpy(answer, text.c_str(), text.size() + 1);
    }
    return code;
}

std::uint32_t CdAudioDevice::execute(const Words& words, std::string& text)
{
    if (words.empty())
        return kMissingCommandString;
    const std::string& verb = words[0];
    // The verb is checked before the device name, so an unknown verb gives kUnrecognizedCommand
    // whatever follows it.
    if (verb != "open" && verb != "close" && verb != "play" && verb != "stop" && verb != "pause"
        && verb != "seek" && verb != "status" && verb != "set")
        return kUnrecognizedCommand;
    if (words.size() < 2 || words[1] != "cdaudio")
        return kInvalidDeviceName;

    if (verb == "status")
        return status(words, text);
    if (verb == "play")
        return play(words);
    if (verb == "seek")
        return seek(words);
    if (verb == "set")
        return set(words);
    if (words.size() > 2)
        return kUnrecognizedKeyword;
    if (verb == "open") {
        // Opening succeeds with no disc, as the platform's device does; the
        // queries then fail with 276.
        haveDisc(true);
        return 0;
    }
    if (verb == "close") {
        // Only the disc is let go; opener_ stays, so a later open, play or seek can load one
        // again.
        player_.load(nullptr);
        return 0;
    }
    // stop, pause
    if (!haveDisc(false))
        return kDeviceNotReady;
    player_.stop();
    return 0;
}

std::uint32_t CdAudioDevice::status(const Words& words, std::string& text)
{
    if (words.size() < 3)
        return kMissingParameter;
    // Joining the words with single spaces lets the items below be compared as whole phrases,
    // however the command was spaced.
    std::string item = words[2];
    for (std::size_t i = 3; i < words.size(); ++i)
        item += " " + words[i];

    if (item == "mode") {
        text = !haveDisc(false) ? "not ready" : player_.playing() ? "playing" : "stopped";
        return 0;
    }
    if (item == "media present") {
        text = haveDisc(false) ? "true" : "false";
        return 0;
    }
    if (item == "underflows") {
        text = std::to_string(player_.output().underflows());
        return 0;
    }
    if (item == "time format") {
        text = timeFormat_ == TimeFormat::Tmsf ? "tmsf" : "msf";
        return 0;
    }
    // The prefix is 13 characters long, so the rest is the track number; further words stay in it
    // and fail the digit check in trackLength.
    if (item.starts_with("length track "))
        return trackLength(item.substr(13), text);
    if (item != "position" && item != "length" && item != "number of tracks")
        return kUnrecognizedKeyword;
    // The items answered above work without a disc; the three left need its table of contents or a
    // position on it.
    if (!haveDisc(false))
        return kDeviceNotReady;

    const DiscToc& toc = player_.disc()->toc();
    if (item == "position")
        text = formatPosition(player_.position());
    else if (item == "length")
        text = cd::FormatTrackTime(toc.lengthSectors());
    else
        text = std::to_string(toc.tracks.size());
    return 0;
}

// "status cdaudio length track N": MM:SS:FF from the track's INDEX 01 to the
// next track's (its pregap counts to the track before, as positions do).
std::uint32_t CdAudioDevice::trackLength(const std::string& number, std::string& text)
{
    // Must come before std::stoi below, which throws on text that is not a number.
    if (number.empty() || number.size() > 2 || number.find_first_not_of("0123456789") != std::string::npos)
        return kParameterOutOfRange;
    if (!haveDisc(false))
        return kDeviceNotReady;
    const DiscToc& toc = player_.disc()->toc();
    // Tracks are matched by their own number, not by index, so a disc need not start at track 1.
    for (std::size_t index = 0; index < toc.tracks.size(); ++index)
        if (toc.tracks[index].number == std::stoi(number)) {
            text = cd::FormatTrackTime(toc.endLsn(index) - toc.tracks[index].startLsn);
            return 0;
        }
    return kParameterOutOfRange;
}

std::uint32_t CdAudioDevice::play(const Words& words)
{
    const bool from = words.size() >= 3;
    if (from && words[2] != "from")
        return kUnrecognizedKeyword;
    if (from && words.size() == 3)
        return kMissingParameter;
    if (words.size() > 4)
        return kUnrecognizedKeyword;
    if (!haveDisc(true))
        return kDeviceNotReady;

    std::int32_t lsn = 0;
    if (from) {
        if (const std::uint32_t code = parsePosition(words[3], lsn); code != 0)
            return code;
    } else {
        // A plain play during playback succeeds and changes nothing, so the sound is not
        // restarted.
        if (player_.playing())
            return 0;
        lsn = player_.position();
    }
    switch (player_.play(lsn)) {
    case DiscPlayer::PlayResult::Playing:
        return 0;
    case DiscPlayer::PlayResult::NothingToPlay:
        return kParameterOutOfRange;
    case DiscPlayer::PlayResult::OutputFailed:
        break;
    }
    return kHardware;
}

std::uint32_t CdAudioDevice::seek(const Words& words)
{
    if (words.size() < 3)
        return kMissingParameter;
    if (words[2] != "to" || words.size() > 4)
        return kUnrecognizedKeyword;
    if (words.size() == 3)
        return kMissingParameter;
    if (!haveDisc(true))
        return kDeviceNotReady;
    std::int32_t lsn = 0;
    // The position is parsed before the player is touched, so a bad one leaves playback as it was.
    if (const std::uint32_t code = parsePosition(words[3], lsn); code != 0)
        return code;
    player_.seek(lsn);
    return 0;
}

std::uint32_t CdAudioDevice::set(const Words& words)
{
    if (words.size() < 3)
        return kMissingParameter;
    if (words[2] != "time" || words.size() < 4 || words[3] != "format")
        return kUnrecognizedKeyword;
    // Four words mean the format name is absent; six or more mean something follows it.
    if (words.size() != 5)
        return words.size() < 5 ? kMissingParameter : kUnrecognizedKeyword;
    if (words[4] == "tmsf")
        timeFormat_ = TimeFormat::Tmsf;
    else if (words[4] == "msf")
        timeFormat_ = TimeFormat::Msf;
    else
        return kBadTimeFormat;
    return 0;
}

DiscIds CdAudioDevice::discIds()
{
    if (!haveDisc(false))
        return {};
    return ComputeDiscIds(player_.disc()->toc());
}

bool CdAudioDevice::haveDisc(bool reopen)
{
    if (player_.disc() && !player_.discLost())
        return true;
    // A lost disc is unloaded even when no reopening is asked for, so later calls find no disc
    // until an opener supplies one.
    if (player_.disc())
        player_.load(nullptr);
    if (!reopen || !opener_)
        return false;
    std::string reason;
    std::shared_ptr<Disc> disc = opener_(reason);
    if (!disc)
        return false;
    player_.load(std::move(disc));
    return true;
}

// "TT[:MM[:SS[:FF]]]" from a track's start in TMSF, "MM[:SS[:FF]]" from the
// disc's start (with its lead-in) in MSF.
std::uint32_t CdAudioDevice::parsePosition(const std::string& value, std::int32_t& lsn) const
{
    std::vector<int> fields;
    const std::size_t maxFields = timeFormat_ == TimeFormat::Tmsf ? 4 : 3;
    if (!splitFields(value, fields) || fields.size() > maxFields)
        return kBadInteger;
    // Left-out fields count as zero: in TMSF "3" becomes 3:0:0:0, the start of track 3. The
    // pointer below is taken after this because resizing may move the storage.
    fields.resize(maxFields, 0);
    const DiscToc& toc = player_.disc()->toc();
    const int* msf = fields.data() + (timeFormat_ == TimeFormat::Tmsf ? 1 : 0);
    if (msf[1] >= 60 || msf[2] >= cd::kSectorsPerSecond)
        return kParameterOutOfRange;
    // TMSF "2:1:30:10" gives 90 seconds' worth of sectors plus 10, counted from the start of track
    // 2.
    const std::int32_t offset = (msf[0] * 60 + msf[1]) * cd::kSectorsPerSecond + msf[2];
    if (timeFormat_ == TimeFormat::Tmsf) {
        const DiscTrack* track = toc.track(fields[0]);
        if (track == nullptr)
            return kParameterOutOfRange;
        lsn = track->startLsn + offset;
    } else {
        lsn = offset - cd::kLeadInSectors;
    }
    // Only the disc's bounds are checked, so a TMSF time longer than its track lands in a later
    // one. The lead-out sector itself is already out of range.
    if (lsn < toc.tracks.front().startLsn || lsn >= toc.leadoutLsn)
        return kParameterOutOfRange;
    return 0;
}

std::string CdAudioDevice::formatPosition(std::int32_t lsn) const
{
    if (timeFormat_ == TimeFormat::Msf)
        return cd::FormatMsf(lsn + cd::kLeadInSectors);
    const DiscTrack* track = player_.disc()->toc().trackAt(lsn);
    char text[16];
    // The track number goes in front of the time within the track: ten seconds into track 3 reads
    // "03:00:10:00".
    std::snprintf(text, sizeof text, "%02d:", track->number);
    return text + cd::FormatTrackTime(lsn - track->startLsn);
}

} // namespace qorv
