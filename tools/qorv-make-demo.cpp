// qorv-make-demo SOURCE OUTPUT_DIR
//
// Makes the demo disc from its readable source (demo/demo-disc.txt): in
// OUTPUT_DIR, qorv-demo.bin (raw CD audio: 16-bit stereo 44.1 kHz
// little-endian, one synthesized note per lyric character), qorv-demo.cue,
// and qorv-demo.qlt, the disc's titles, lyric lines and their times in the
// program's lyrics file format (Shift_JIS, written through WriteIniString).
// The same source gives the same bytes on every run: the audio is integer
// arithmetic on a rounded sine table, and nothing depends on the clock.

#include "CueLayout.h"
#include "profile/Profile.h"
#include "profile/ProfileCache.h"
#include "profile/ProfileFile.h"
#include "profile/Utf8.h"

#include <iconv.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace qorv::demo;

namespace {

constexpr int kSampleRate = qorv::cd::kSampleRate;
constexpr int kSamplesPerFrame = qorv::cd::kSampleFramesPerSector; // 588 stereo samples, one 2,352-byte sector
constexpr long kMinLeadInFrames = kFramesPerSecond;             // the program resets its lyrics in a track's first second
constexpr long kMinTrackFrames = 4 * kFramesPerSecond;          // the shortest track a CD allows
constexpr long kMinNoteFrames = 3;                              // 40 ms: attack, release and the gap must fit
constexpr std::size_t kMaxValueBytes = qorv::ProfileFile::kMaxValueBytes; // what the program reads of a value, in Shift_JIS bytes

// One note or rest; midi < 0 is a rest.
struct Sound {
    int midi = -1;
    long frames = 0;
};

struct Line {
    std::string text;
    std::size_t firstSound = 0; // index into Track::sounds; one sound per character
    std::size_t soundCount = 0;
};

struct Track {
    std::string title;
    std::vector<Sound> sounds;
    std::vector<Line> lines;
    long frames() const
    {
        long total = 0;
        for (const Sound& s : sounds)
            total += s.frames;
        return total;
    }
};

struct DemoDisc {
    std::string title;
    std::vector<Track> tracks;
};

// The text in Shift_JIS (CP932), or nothing when it holds a character the code
// page lacks or is not UTF-8.
std::optional<std::string> ToCp932(const std::string& utf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string in = utf8;
    std::string out(in.size() * 2 + 4, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0)
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

std::vector<std::string_view> SplitBlanks(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool ParseCount(std::string_view text, long& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0;
}

// "C4", "F#3", "Bb5" as a MIDI note number (C4 = 60), or -1.
int ParsePitch(std::string_view text)
{
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G')
        return -1;
    int semitone = kSemitones[text[0] - 'A'];
    std::size_t i = 1;
    if (text[i] == '#' || text[i] == 'b')
        semitone += text[i++] == '#' ? 1 : -1;
    const std::string_view octave = text.substr(i);
    if (octave.size() != 1 || !std::isdigit(static_cast<unsigned char>(octave[0])))
        return -1;
    const int midi = 12 * (octave[0] - '0' + 1) + semitone;
    return midi >= 24 && midi <= 108 ? midi : -1;
}

// A text for a title or a lyric line: UTF-8, no control characters, and
// short enough in Shift_JIS for the lyrics file.
std::string CheckText(const std::string& text)
{
    if (text.empty())
        return "is empty";
    if (!qorv::utf8::IsValid(text))
        return "is not UTF-8";
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "holds a control character";
    const std::optional<std::string> sjis = ToCp932(text);
    if (!sjis)
        return "holds a character Shift_JIS cannot hold";
    if (sjis->size() > kMaxValueBytes)
        return "is longer than " + std::to_string(kMaxValueBytes) + " bytes in Shift_JIS";
    return {};
}

std::string RestOfLine(std::string_view line, std::string_view keyword)
{
    std::string_view rest = line.substr(line.find(keyword) + keyword.size());
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
        rest.remove_suffix(1);
    return std::string(rest);
}

bool ParseSource(const std::string& path, DemoDisc& disc, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    long unitFrames = 0;
    std::string raw;
    for (int lineNumber = 1; std::getline(in, raw); ++lineNumber) {
        const auto fail = [&](const std::string& what) {
            error = path + ":" + std::to_string(lineNumber) + ": " + what;
            return false;
        };
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        const std::vector<std::string_view> words = SplitBlanks(raw);
        if (words.empty() || words[0].front() == '#')
            continue;
        const std::string_view keyword = words[0];
        if (keyword == "disc" || keyword == "track") {
            const std::string title = RestOfLine(raw, keyword);
            if (const std::string problem = CheckText(title); !problem.empty())
                return fail("the title " + problem);
            if (keyword == "disc")
                disc.title = title;
            else
                disc.tracks.push_back(Track{title, {}, {}});
        } else if (keyword == "unit") {
            if (words.size() != 2 || !ParseCount(words[1], unitFrames) || unitFrames > 10 * kFramesPerSecond)
                return fail("expected \"unit FRAMES\" with 1 to 750 frames");
        } else if (keyword == "rest" || keyword == "line") {
            if (disc.tracks.empty())
                return fail("\"" + std::string(keyword) + "\" before the first \"track\"");
            if (unitFrames == 0)
                return fail("\"" + std::string(keyword) + "\" before the first \"unit\"");
            Track& track = disc.tracks.back();
            if (keyword == "rest") {
                long units = 0;
                if (words.size() != 2 || !ParseCount(words[1], units))
                    return fail("expected \"rest UNITS\"");
                track.sounds.push_back(Sound{-1, units * unitFrames});
                continue;
            }
            if (words.size() < 3)
                return fail("expected \"line TEXT NOTE ...\"");
            const std::string text(words[1]);
            if (const std::string problem = CheckText(text); !problem.empty())
                return fail("the line " + problem);
            const std::size_t characters = *qorv::utf8::CodePointCount(text); // CheckText took it as UTF-8
            if (words.size() - 2 != characters)
                return fail("the line has " + std::to_string(characters) + " characters but " +
                            std::to_string(words.size() - 2) + " notes");
            if (track.lines.empty() && track.frames() < kMinLeadInFrames)
                return fail("the first line of a track must start after its first second");
            Line line{text, track.sounds.size(), characters};
            for (std::size_t i = 2; i < words.size(); ++i) {
                const std::string_view note = words[i];
                const std::size_t colon = note.find(':');
                long units = 0;
                const int midi = colon == std::string_view::npos ? -1 : ParsePitch(note.substr(0, colon));
                if (midi < 0 || !ParseCount(note.substr(colon + 1), units))
                    return fail("bad note \"" + std::string(note) + "\" (expected e.g. C4:2, F#4:1, Bb3:4)");
                if (units * unitFrames < kMinNoteFrames)
                    return fail("the note \"" + std::string(note) + "\" is shorter than 3 frames");
                track.sounds.push_back(Sound{midi, units * unitFrames});
            }
            track.lines.push_back(line);
        } else {
            return fail("unknown keyword \"" + std::string(keyword) + "\"");
        }
    }
    if (disc.title.empty())
        error = path + ": no \"disc\" title";
    else if (disc.tracks.empty() || disc.tracks.size() > 99)
        error = path + ": a disc holds 1 to 99 tracks";
    for (std::size_t t = 0; error.empty() && t < disc.tracks.size(); ++t) {
        if (disc.tracks[t].lines.empty())
            error = path + ": track " + std::to_string(t + 1) + " has no lines";
        else if (disc.tracks[t].frames() < kMinTrackFrames)
            error = path + ": track " + std::to_string(t + 1) + " is shorter than 4 seconds";
    }
    return error.empty();
}

// One voice of three harmonics with a short attack, a decay towards a
// sustain level, a release, and 10 ms of silence before the next onset so
// that every onset is clean.
class Synthesizer {
public:
    Synthesizer()
    {
        // Rounded to 16-bit integers, so that the last bit of libm's sin()
        // cannot change the output.
        for (int i = 0; i < kTableSize; ++i)
            m_sine[i] = static_cast<std::int32_t>(std::lround(32767.0 * std::sin(2.0 * std::numbers::pi * i / kTableSize)));
    }

    // Appends the sound's samples (one value per stereo sample) to `out`.
    void render(const Sound& sound, std::vector<std::int16_t>& out) const
    {
        const long count = sound.frames * kSamplesPerFrame;
        if (sound.midi < 0) {
            out.insert(out.end(), static_cast<std::size_t>(count), 0);
            return;
        }
        const double hertz = 440.0 * std::pow(2.0, (sound.midi - 69) / 12.0);
        const auto step = static_cast<std::uint32_t>(std::llround(hertz * 4294967296.0 / kSampleRate));
        const long silentFrom = count - kGapSamples;
        const long releaseFrom = silentFrom - kReleaseSamples;
        std::uint32_t phase = 0;
        std::int64_t level = kFullLevel << 16; // Q31 after the attack, so that the decay does not stall
        for (long i = 0; i < count; ++i, phase += step) {
            std::int64_t envelope = 0;
            if (i < kAttackSamples) {
                envelope = kFullLevel * i / kAttackSamples;
            } else if (i < silentFrom) {
                level += ((kSustainLevel << 16) - level) / kDecaySamples;
                envelope = i < releaseFrom ? level >> 16 : (level >> 16) * (silentFrom - i) / kReleaseSamples;
            }
            const std::int64_t voice = (16 * wave(phase) + 6 * wave(2 * phase) + 3 * wave(3 * phase)) / 25;
            out.push_back(static_cast<std::int16_t>(voice * envelope / 32768 * kVolume / 32768));
        }
    }

private:
    static constexpr int kTableBits = 12;
    static constexpr int kTableSize = 1 << kTableBits;
    static constexpr long kAttackSamples = 132;  // 3 ms
    static constexpr long kDecaySamples = 4410;  // 100 ms time constant
    static constexpr long kReleaseSamples = 441; // 10 ms
    static constexpr long kGapSamples = 441;     // 10 ms of silence before the next note
    static constexpr std::int64_t kFullLevel = 32767;
    static constexpr std::int64_t kSustainLevel = 11000;
    static constexpr std::int64_t kVolume = 15000; // Q15: about -7 dB full scale at the peak

    std::int64_t wave(std::uint32_t phase) const { return m_sine[phase >> (32 - kTableBits)]; }

    std::int32_t m_sine[kTableSize];
};

bool WriteFileAtomically(const fs::path& path, const std::string& bytes, std::string& error)
{
    const fs::path temporary = path.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        error = "cannot rename " + temporary.string() + " to " + path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

std::string AudioBytes(const DemoDisc& disc)
{
    const Synthesizer synth;
    std::vector<std::int16_t> samples;
    for (const Track& track : disc.tracks)
        for (const Sound& sound : track.sounds)
            synth.render(sound, samples);
    std::string bytes;
    bytes.reserve(samples.size() * 4);
    for (const std::int16_t sample : samples) {
        const auto value = static_cast<std::uint16_t>(sample);
        const char le[4] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8),
                            static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
        bytes.append(le, 4); // left, right
    }
    return bytes;
}

std::string CueText(const DemoDisc& disc, const std::string& binName)
{
    std::ostringstream cue;
    cue << "FILE \"" << binName << "\" BINARY\r\n";
    long start = 0;
    for (std::size_t t = 0; t < disc.tracks.size(); ++t) {
        char number[24];
        std::snprintf(number, sizeof number, "%02zu", t + 1);
        cue << "  TRACK " << number << " AUDIO\r\n    INDEX 01 " << FramesToMsf(start) << "\r\n";
        start += disc.tracks[t].frames();
    }
    return cue.str();
}

bool WriteLyrics(const DemoDisc& disc, const qorv::DiscIdentity& identity, const fs::path& path, std::string& error)
{
    const std::string file = path.string();
    const qorv::DiscSections sections = qorv::ChooseDiscSections(file, identity);
    // Each section's keys in one save.
    std::vector<std::pair<std::string, std::string>> keys;
    const auto write = [&](const std::string& section) {
        const bool saved = qorv::EditIniSection(section, keys, [](std::string_view) { return false; }, file);
        if (!saved)
            error = "cannot write [" + section + "] to " + file + ": " + qorv::LastWriteIniError();
        keys.clear();
        return saved;
    };
    if (!qorv::ClaimDiscSections(sections, file)) {
        error = "cannot write [" + sections.disc + "] to " + file + ": " + qorv::LastWriteIniError();
        return false;
    }
    keys.emplace_back("Title", disc.title);
    if (!write(sections.disc))
        return false;
    for (std::size_t t = 0; t < disc.tracks.size(); ++t) {
        const Track& track = disc.tracks[t];
        const std::string section = sections.track(static_cast<int>(t) + 1);
        keys.emplace_back("Title", track.title);
        std::vector<long> onsets; // frames from the track's INDEX 01
        for (long at = 0; const Sound& sound : track.sounds) {
            onsets.push_back(at);
            at += sound.frames;
        }
        for (std::size_t n = 0; n < track.lines.size(); ++n) {
            const Line& line = track.lines[n];
            const std::string index = std::to_string(n);
            keys.emplace_back("W" + index, line.text);
            keys.emplace_back("T" + index, FramesToMsf(onsets[line.firstSound]));
            for (std::size_t k = 0; k < line.soundCount; ++k)
                keys.emplace_back("S" + index + "-" + std::to_string(k), FramesToMsf(onsets[line.firstSound + k]));
        }
        if (!write(section))
            return false;
    }
    return true;
}

bool MakeDemo(const std::string& sourcePath, const fs::path& outDir, std::string& error, std::string& summary)
{
    DemoDisc disc;
    if (!ParseSource(sourcePath, disc, error))
        return false;
    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (ec || !fs::is_directory(outDir)) {
        error = "cannot create the folder " + outDir.string();
        return false;
    }
    const fs::path cuePath = outDir / "qorv-demo.cue";
    if (!WriteFileAtomically(outDir / "qorv-demo.bin", AudioBytes(disc), error) ||
        !WriteFileAtomically(cuePath, CueText(disc, "qorv-demo.bin"), error))
        return false;

    // The disc key is what the device answers for the disc's length: ask the
    // same front end it reads images with.
    const std::optional<CueLayout> layout = ReadCueLayout(cuePath.string(), error);
    if (!layout)
        return false;
    long start = 0;
    for (std::size_t t = 0; t < disc.tracks.size(); ++t) {
        if (t >= layout->trackStartLsns.size() || layout->trackStartLsns[t] != start) {
            error = "the device reads track " + std::to_string(t + 1) + " of " + cuePath.string() + " at another place";
            return false;
        }
        start += disc.tracks[t].frames();
    }

    // Written afresh into a side file, so that no earlier run's keys survive
    // and a failed run leaves the old file whole.
    const fs::path lyrics = outDir / "qorv-demo.qlt";
    const fs::path fresh = lyrics.string() + ".new";
    fs::remove(fresh, ec);
    if (!WriteLyrics(disc, layout->identity, fresh, error))
        return false;
    fs::rename(fresh, lyrics, ec);
    if (ec) {
        error = "cannot rename " + fresh.string() + " to " + lyrics.string() + ": " + ec.message();
        return false;
    }
    summary = std::to_string(disc.tracks.size()) + " tracks, disc length " + layout->discKey() + ", in " + outDir.string();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: qorv-make-demo SOURCE OUTPUT_DIR\n"
                     "Writes qorv-demo.bin, qorv-demo.cue and qorv-demo.qlt into OUTPUT_DIR.\n";
        return 2;
    }
    std::string error;
    std::string summary;
    if (!MakeDemo(argv[1], argv[2], error, summary)) {
        std::cerr << "qorv-make-demo: " << error << '\n';
        return 1;
    }
    std::cout << "qorv-make-demo: " << summary << '\n';
    return 0;
}
