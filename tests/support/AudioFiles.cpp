/*
 * Helpers that make and read audio test data as vectors of interleaved 16-bit samples.
 * WriteFlacRip cuts one disc image into a FLAC file per track, using Sectors for the cut and
 * WriteAudioFile for the output, and writes the cue sheet that ties them together. ReadBinSamples
 * goes the other way for raw, headerless data.
 */
#include "support/AudioFiles.h"

#include <sndfile.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qorv::test {

namespace {
// A CD sector holds 588 stereo frames, which makes 1176 samples.
constexpr std::int64_t kSamplesPerSector = 588 * 2;
}

void WriteAudioFile(const std::string& path, int format, const std::vector<std::int16_t>& samples, int channels,
                    int sampleRate)
{
    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // With no handle to ask, sf_strerror(nullptr) gives the error of the failed open.
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    // An incomplete last frame is dropped: 5 samples in 2 channels give 2 frames. channels must
    // not be 0.
    const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
    const sf_count_t written = sf_writef_short(file, samples.data(), frames);
    // Closed before the check, so the handle is released even when the short write throws.
    sf_close(file);
    if (written != frames)
        throw std::runtime_error("short write to " + path);
}

// A file that cannot be opened gives an empty vector, not an error, and an odd last byte is
// ignored.
std::vector<std::int16_t> ReadBinSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    // Low byte first: 34 12 becomes 0x1234. The casts to uint8_t keep a byte above 7F from being
    // sign-extended into the other half.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) | (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    return samples;
}

// Takes sectors first up to, not including, end: 1 and 3 give samples 1176 to 3527. The range must
// lie inside the samples; nothing checks it.
std::vector<std::int16_t> Sectors(const std::vector<std::int16_t>& samples, std::int64_t first, std::int64_t end)
{
    return {samples.begin() + first * kSamplesPerSector, samples.begin() + end * kSamplesPerSector};
}

std::string WriteFlacRip(const std::string& directory, const std::string& stem, const ImageLayout& layout,
                         const std::vector<std::int16_t>& samples, std::vector<std::string> names)
{
    std::string cue = "TITLE \"" + stem + "\"\n";
    std::int64_t sector = layout.leadingSectors; // INDEX 01 of the track being written
    for (std::size_t i = 0; i < layout.tracks.size(); ++i) {
        const ImageTrack& track = layout.tracks[i];
        // The first track takes the leading sectors as its pregap, so its file starts at sector 0.
        const int pregap = i == 0 ? layout.leadingSectors : track.pregapSectors;
        const std::int64_t begin = sector - pregap;
        // The next track's pregap goes into the next file. With tracks of 1000 and 500 sectors, no
        // leading sectors and a second pregap of 150, the files hold sectors 0-850 and 850-1500,
        // ends excluded.
        const std::int64_t next = i + 1 < layout.tracks.size() ? layout.tracks[i + 1].pregapSectors : 0;
        const std::int64_t end = sector + track.sectors - next;
        char name[32];
        std::snprintf(name, sizeof name, "%02zu.flac", i + 1);
        // names may be shorter than the track list; the remaining tracks get 01.flac, 02.flac and
        // so on by position.
        const std::string file = i < names.size() ? names[i] : name;
        WriteAudioFile(directory + "/" + file, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, Sectors(samples, begin, end));
        char header[64];
        std::snprintf(header, sizeof header, "  TRACK %02zu %s\n", i + 1, track.audio ? "AUDIO" : "MODE1/2352");
        cue += "FILE \"" + file + "\" WAVE\n" + header;
        if (pregap > 0)
            cue += "    INDEX 00 00:00:00\n";
        // Index times count from the start of the track's own file, so INDEX 01 lies just past the
        // pregap.
        cue += "    INDEX 01 " + CueTime(pregap) + "\n";
        sector += track.sectors;
    }
    const std::string path = directory + "/" + stem + ".cue";
    // The temporary stream closes at the end of this statement, so the cue sheet is written out
    // before its path is returned.
    std::ofstream(path) << cue;
    return path;
}

} // namespace qorv::test
