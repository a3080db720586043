// The demo disc as qorv-make-demo writes it from demo/demo-disc.txt: the
// image as the device reads it, its lyrics file, and the notes in its audio.

#include "disc/OpenImage.h"
#include "profile/Profile.h"
#include "support/FileBytes.h"
#include "support/ToolRun.h"

#include <cdio/cdio.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using qorv::ReadIniString;
using qorv::test::ReadBytes;
using qorv::test::RunTool;
using qorv::test::ScratchFolder;
using qorv::test::WriteBytes;

constexpr long kSamplesPerFrame = 588; // stereo samples per CD frame of 1/75 s
// Passed as the default of each read, so that an absent key can be told from one stored with an
// empty value.
const std::string kMissing = "<missing>";
const std::string kSource = std::string(QORV_SOURCE_DIR) + "/demo/demo-disc.txt";

// Frames of an MM:SS:FF text, or nothing when it is not one.
std::optional<long> MsfFrames(const std::string& text)
{
    // The shape is checked in full before any conversion, because atol reports no errors.
    // "00:12:40" gives (0 * 60 + 12) * 75 + 40 = 940 frames; "0:12:40" is refused for its length
    // and "00:12:75" because a second has frames 0 to 74.
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return std::nullopt;
    for (const int i : {0, 1, 3, 4, 6, 7})
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    const long mm = std::atol(text.substr(0, 2).c_str());
    const long ss = std::atol(text.substr(3, 2).c_str());
    const long ff = std::atol(text.substr(6, 2).c_str());
    if (ss >= 60 || ff >= 75)
        return std::nullopt;
    return (mm * 60 + ss) * 75 + ff;
}

// The reverse of MsfFrames: 940 frames give 940 / 4500 = 0 minutes, 940 / 75 % 60 = 12 seconds and
// 940 % 75 = 40 frames, so "00:12:40". The width is a minimum, so 100 minutes or more would take
// three digits and no longer be read by MsfFrames.
std::string Msf(long frames)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", frames / 4500, frames / 75 % 60, frames % 75);
    return text;
}

long CountCodePoints(const std::string& utf8)
{
    long count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so each character counts
    // once, at its first byte: あい is six bytes and counts as 2.
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// Gives nothing when the converter cannot be opened or when any byte does not convert, so success
// also shows that the whole text is valid in that encoding.
std::optional<std::string> Cp932ToUtf8(const std::string& bytes)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string in = bytes;
    // Three bytes for each input byte is enough: a half-width katakana grows from one byte to
    // three, a kanji from two to three. iconv moves the pointers and lowers the counts as it goes,
    // so the unused tail can be cut off afterwards.
    std::string out(in.size() * 3 + 4, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

struct Toc {
    std::vector<long> trackStarts; // LSN of each track's INDEX 01
    long leadOut = 0;
};

// The image as the device reads it.
Toc ReadToc(const std::string& cue)
{
    Toc toc;
    std::string error;
    const std::shared_ptr<qorv::Disc> disc = qorv::OpenImageDisc(cue, error);
    // An image that does not open leaves the track list empty, and SetUp then stops each test at
    // its track count.
    if (!disc)
        return toc;
    for (const qorv::DiscTrack& track : disc->toc().tracks)
        toc.trackStarts.push_back(track.startLsn);
    toc.leadOut = disc->toc().leadoutLsn;
    return toc;
}

// The same as libcdio reads it: a second reader, to judge the first.
Toc ReadTocWithLibcdio(const std::string& cue)
{
    Toc toc;
    // cdio_destroy is the deleter, so the handle is released on each return; unique_ptr does not
    // call it for a null handle.
    std::unique_ptr<CdIo_t, void (*)(CdIo_t*)> cd(cdio_open_cue(cue.c_str()), cdio_destroy);
    if (!cd)
        return toc;
    for (track_t t = 1; t <= cdio_get_num_tracks(cd.get()); ++t)
        toc.trackStarts.push_back(cdio_get_track_lsn(cd.get(), t));
    toc.leadOut = cdio_get_track_lsn(cd.get(), CDIO_CDROM_LEADOUT_TRACK);
    return toc;
}

// The tool runs once for the whole suite and its output is kept in static members, since making
// and decoding the audio for each test would be slow. The tests only read these members, so they
// do not depend on their order.
class DemoDisc : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new ScratchFolder;
        made = RunTool("qorv-make-demo", {kSource, folder->path()}).exitCode == 0;
        const std::string bin = ReadBytes(folder->file("qorv-demo.bin"));
        // The bytes go through uint8_t first, since a negative char would spread its sign over the
        // upper bits. 0x34 0x12 becomes 0x1234, and 0xFF 0xFF becomes -1. Left and right samples
        // alternate in the result.
        for (std::size_t i = 0; i + 1 < bin.size(); i += 2) // 16-bit little-endian
            samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bin[i]) |
                                                         static_cast<std::uint8_t>(bin[i + 1]) << 8));
        toc = ReadToc(folder->file("qorv-demo.cue"));
        lyrics = folder->file("qorv-demo.qlt");
    }
    static void TearDownTestSuite() { delete folder; }

    void SetUp() override
    {
        // The suite's set-up only records whether the tool succeeded; asserting it here makes each
        // test fail with that cause instead of running on empty data.
        ASSERT_TRUE(made);
        ASSERT_EQ(toc.trackStarts.size(), 3u);
    }

    // The key is the length from the first track to the lead-out less one frame: a start of 0 and
    // a lead-out of 6000 give 5999 frames, "01:19:74".
    static std::string discKey() { return Msf(toc.leadOut - toc.trackStarts.front() - 1); }
    static std::string read(const std::string& section, const std::string& key)
    {
        return ReadIniString(section, key, kMissing, lyrics);
    }

    // A note starts at this stereo sample: silence for 8 ms before it, a clear
    // signal in the 5 ms after it.
    static bool noteStartsAt(long sample)
    {
        // At 44100 samples a second, 8 ms is 352.8 samples and 5 ms is 220.5, hence 353 and 220.
        const long before = 353;
        const long after = 220;
        // Positions count stereo samples, while the vector holds two values for each, hence the
        // factor 2. A position too near either end to have both windows is no onset.
        if (sample < before || (sample + after) * 2 > static_cast<long>(samples.size()))
            return false;
        for (long i = (sample - before) * 2; i < sample * 2; ++i)
            if (std::abs(samples[i]) > 8)
                return false;
        double energy = 0;
        for (long i = sample * 2; i < (sample + after) * 2; ++i)
            energy += double(samples[i]) * samples[i];
        // The mean square over both channels is compared with 1000 squared, which asks for an RMS
        // level above 1000 without taking a root.
        return energy / (after * 2) > 1000.0 * 1000.0;
    }

    static inline ScratchFolder* folder = nullptr;
    static inline bool made = false;
    static inline std::vector<std::int16_t> samples;
    static inline Toc toc;
    static inline std::string lyrics;
};

TEST_F(DemoDisc, IsTheSameBytesOnEveryRun)
{
    // A second folder also shows that the output path does not get into the files.
    ScratchFolder again;
    ASSERT_EQ(RunTool("qorv-make-demo", {kSource, again.path()}).exitCode, 0);
    for (const char* name : {"qorv-demo.bin", "qorv-demo.cue", "qorv-demo.qlt"}) {
        const std::string first = ReadBytes(folder->file(name));
        // Two empty results would compare equal, so emptiness is ruled out first.
        EXPECT_FALSE(first.empty()) << name;
        // Compared inside EXPECT_TRUE so that a failure prints the file's name and not the whole
        // audio.
        EXPECT_TRUE(first == ReadBytes(again.file(name))) << name << " differs between two runs";
    }
}

TEST_F(DemoDisc, IsKnownByTheLengthTheDeviceReports)
{
    // The image as the device reads it: the bin's sectors, tracks of 20 to 40 s.
    const long sectors = static_cast<long>(samples.size() / 2 / kSamplesPerFrame);
    // A frame is 588 * 2 = 1176 values. Without a remainder, the division above has lost nothing
    // and the sector count is exact.
    EXPECT_EQ(samples.size() % (2 * kSamplesPerFrame), 0u);
    EXPECT_EQ(toc.trackStarts.front(), 0);
    EXPECT_EQ(toc.leadOut, sectors);
    const Toc libcdio = ReadTocWithLibcdio(folder->file("qorv-demo.cue"));
    EXPECT_EQ(libcdio.trackStarts, toc.trackStarts);
    EXPECT_EQ(libcdio.leadOut, toc.leadOut);
    for (std::size_t t = 0; t < toc.trackStarts.size(); ++t) {
        // A track ends where the next one starts, and the last one at the lead-out.
        const long end = t + 1 < toc.trackStarts.size() ? toc.trackStarts[t + 1] : toc.leadOut;
        EXPECT_GE(end - toc.trackStarts[t], 20 * 75) << "track " << t + 1;
        EXPECT_LE(end - toc.trackStarts[t], 40 * 75) << "track " << t + 1;
    }

    EXPECT_NE(read(discKey(), "Title"), kMissing) << "no disc section " << discKey();
    // The key is worked out again from the size of the audio alone, so a wrong table of contents
    // cannot agree with itself.
    EXPECT_EQ(read(Msf(sectors - 1), "Title"), read(discKey(), "Title"));
    EXPECT_EQ(read(Msf(sectors), "Title"), kMissing) << "the key must leave out the last frame";
    for (std::size_t t = 1; t <= toc.trackStarts.size(); ++t)
        EXPECT_NE(read(discKey() + "-" + std::to_string(t), "Title"), kMissing) << "track " << t;
}

// Checks both directions: each stored time must fall on a note, and a scan of the audio must find
// no note without a stored time. Times in the lyrics count from the start of their track, so the
// track's start is added before looking into the samples.
TEST_F(DemoDisc, EveryLyricTimeIsANoteOnsetAndEveryNoteHasOne)
{
    for (std::size_t t = 0; t < toc.trackStarts.size(); ++t) {
        SCOPED_TRACE("track " + std::to_string(t + 1));
        const std::string section = discKey() + "-" + std::to_string(t + 1);
        const long start = toc.trackStarts[t];
        const long end = t + 1 < toc.trackStarts.size() ? toc.trackStarts[t + 1] : toc.leadOut;

        std::set<long> characterTimes;
        // Kept across the lines of a track, so the character times must rise through the whole
        // track and not only within a line. Starting at -1 lets a time of 0 pass this check.
        long previous = -1;
        int lines = 0;
        // Lines are numbered from W0 without gaps; the first missing number ends the track. The
        // character keys S0-0, S0-1 and so on end in the same way.
        for (; read(section, "W" + std::to_string(lines)) != kMissing; ++lines) {
            const std::string n = std::to_string(lines);
            const std::string text = read(section, "W" + n);
            const std::optional<long> lineTime = MsfFrames(read(section, "T" + n));
            ASSERT_TRUE(lineTime) << "T" << n << " = " << read(section, "T" + n);
            EXPECT_GE(*lineTime, 75) << "line " << n << " starts in the track's first second";
            EXPECT_TRUE(noteStartsAt((start + *lineTime) * kSamplesPerFrame)) << "T" << n;
            long k = 0;
            for (; read(section, "S" + n + "-" + std::to_string(k)) != kMissing; ++k) {
                const std::string key = "S" + n + "-" + std::to_string(k);
                const std::optional<long> at = MsfFrames(read(section, key));
                ASSERT_TRUE(at) << key << " = " << read(section, key);
                EXPECT_GT(*at, previous) << key << " is not after the character before it";
                EXPECT_GE(*at, *lineTime) << key << " comes before its line";
                previous = *at;
                characterTimes.insert(*at);
            }
            // One time for each code point: a line of three characters needs exactly S0-0 to S0-2.
            EXPECT_EQ(k, CountCodePoints(text)) << "W" << n << " = " << text;
        }
        EXPECT_GE(lines, 1);

        // Scan the track at every frame: the notes heard are exactly the characters' times.
        std::set<long> onsets;
        // Only frame starts are probed, as MM:SS:FF cannot name a finer time.
        for (long frame = 0; frame < end - start; ++frame)
            if (noteStartsAt((start + frame) * kSamplesPerFrame))
                onsets.insert(frame);
        EXPECT_EQ(onsets, characterTimes);
    }
}

// Follows each title and line from the source through the stored bytes: what the profile reader
// returns must occur in the source and, after a separate iconv conversion, in the file.
TEST_F(DemoDisc, LyricsAreShiftJisAndReadBackAsTheSourceWrote)
{
    const std::string bytes = ReadBytes(lyrics);
    ASSERT_GE(bytes.size(), 3u);
    // Neither a UTF-8 nor a UTF-16 byte order mark may open the file.
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bytes.substr(0, 2), "\xFF\xFE");
    const std::optional<std::string> decoded = Cp932ToUtf8(bytes);
    ASSERT_TRUE(decoded) << "not Shift_JIS";
    // Plain ASCII would convert to itself, so a difference proves that there are multibyte
    // characters to test.
    EXPECT_NE(*decoded, bytes) << "holds no Japanese";

    const std::string source = ReadBytes(kSource);
    std::vector<std::string> texts = {read(discKey(), "Title")};
    for (std::size_t t = 1; t <= toc.trackStarts.size(); ++t) {
        const std::string section = discKey() + "-" + std::to_string(t);
        texts.push_back(read(section, "Title"));
        for (int n = 0; read(section, "W" + std::to_string(n)) != kMissing; ++n)
            texts.push_back(read(section, "W" + std::to_string(n)));
    }
    for (const std::string& text : texts) {
        EXPECT_NE(text, kMissing);
        EXPECT_NE(source.find(text), std::string::npos) << text << " is not in the source";
        // The equals sign and the line end pin the match to a complete value; a shortened or
        // extended text would not pass.
        EXPECT_NE(decoded->find("=" + text + "\r\n"), std::string::npos) << text << " is not stored as Shift_JIS";
    }
    // ソ and 十 end in the byte of '\\' in Shift_JIS.
    EXPECT_NE(bytes.find("\x83\x5C"), std::string::npos);
    EXPECT_NE(bytes.find("\x8F\x5C"), std::string::npos);
}

// Each source has one mistake. The message is searched for within the output, so the file name
// before ":5:" does not matter.
TEST(DemoDiscMaker, RefusesABadSourceWithAMessageAndWritesNothing)
{
    const std::string head = "disc D\nunit 18\ntrack T\nrest 10\n";
    const std::string tail = "rest 20\n";
    struct Case {
        std::string source;
        std::string message;
    } cases[] = {
        {head + "line あいう C4:1 D4:1\n" + tail, ":5: the line has 3 characters but 2 notes"},
        {head + "line あい C4:1 H4:1\n" + tail, ":5: bad note \"H4:1\""},
        {head + "line あい C4:1 D4:0\n" + tail, ":5: bad note \"D4:0\""},
        {head + "line あ\xF0\x9F\x8E\xB5 C4:1 D4:1\n" + tail, "Shift_JIS cannot hold"},
        {head + "line あ\xE3\x81 C4:1 D4:1\n" + tail, "not UTF-8"},
        {"disc D\nunit 18\ntrack T\nrest 4\nline あ C4:1\n" + tail, ":5: the first line of a track must start after its first second"},
        {"disc D\nunit 18\ntrack T\nrest 10\n", "track 1 has no lines"},
        {"disc D\nrest 10\n", ":2: \"rest\" before the first \"track\""},
        {head + "lien あ C4:1\n", ":5: unknown keyword \"lien\""},
        {"unit 18\ntrack T\nrest 10\nline あ C4:1\n" + tail, "no \"disc\" title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // A new folder for each case, so an "out" found at the end can only come from this run.
        ScratchFolder folder;
        WriteBytes(folder.file("demo.txt"), c.source);
        const auto result = RunTool("qorv-make-demo", {folder.file("demo.txt"), folder.file("out")});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        EXPECT_FALSE(std::filesystem::exists(folder.file("out"))) << "wrote output for a bad source";
    }
}

} // namespace
