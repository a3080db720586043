// The image front end: every layout of the demo disc that users have (BIN
// under any sheet name, one WAV, FLAC per track, MOTOROLA, a multi-line .toc)
// opens with the pressed disc's track starts, disc key and samples; and what
// cannot play is refused with its reason.

#include "disc/CdFormat.h"
#include "disc/DeviceFactory.h"
#include "disc/DiscInfo.h"
#include "disc/ImageSheet.h"
#include "disc/SheetNames.h"
#include "support/AudioFiles.h"
#include "support/DeviceRig.h"
#include "support/WaitUntil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

using namespace std::chrono_literals;
using namespace qorv;
using namespace qorv::test;
namespace fs = std::filesystem;

namespace {

// The demo disc as the build leaves it: raw 16-bit stereo with no sheet beside it that these tests
// use. They write their own sheets around it and take its samples as the truth to compare with.
const std::string kDemoBin = QORV_BIN_DIR "/demo/qorv-demo.bin";
// Track starts as LSNs, counted from 0 after the lead-in: 0, 1746 and 3672. They must match the
// disc the build generates, since the sheets are written from them and the opened track tables
// compared with them.
const std::vector<std::int32_t> kDemoStarts = {0, 23 * 75 + 21, 48 * 75 + 72};
// 74:54 on the disc's clock is sector 5604; taking off the 150 sectors of lead-in leaves 5454,
// which is also the first LSN past the audio.
constexpr std::int32_t kDemoSectors = 74 * 75 + 54 - 150; // the lead-out, less the lead-in
// The length the device answers, one sector less than the audio holds: 5454 sectors would be
// 01:12:54, and 5453 is 01:12:53.
const char* const kDemoKey = "01:12:53";

// Binary mode keeps CRLF line ends, Shift_JIS bytes and NULs as given. The stream is a temporary,
// so the file is flushed and closed when the statement ends, before a reader opens it.
void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Exchanges the two bytes of each sample, 0x1234 becoming 0x3412, on a copy of the caller's
// vector. MOTOROLA sheets and .toc raw files need this order.
std::vector<std::int16_t> swapped(std::vector<std::int16_t> samples)
{
    // The work is done on the unsigned value, because shifting a negative sample right would drag
    // sign bits into the low byte. The outer cast drops what the left shift pushed above 16 bits.
    for (std::int16_t& s : samples) {
        const auto u = static_cast<std::uint16_t>(s);
        s = static_cast<std::int16_t>(static_cast<std::uint16_t>((u << 8) | (u >> 8)));
    }
    return samples;
}

// Writes the samples in the machine's own byte order, two bytes each and no header. On a
// little-endian machine that is what BINARY means in a sheet, and swapped() beforehand gives the
// big-endian file.
void writeRaw(const std::string& path, const std::vector<std::int16_t>& samples)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
}

// The demo's three tracks as cue lines, after a FILE line.
std::string demoTracks(const char* track = "TRACK", const char* audio = "AUDIO", const char* index = "INDEX", const char* eol = "\n")
{
    // The keywords and the line end are parameters so that one case can write them in lower case
    // with CRLF. The times count from the start of one file that holds the whole disc, so this
    // text fits single-file sheets only.
    std::string text;
    // The track number is a literal 0 and one digit, which is good for up to nine tracks. Track 2
    // starts at 1746, 23 seconds and 21 frames into the file.
    for (std::size_t i = 0; i < kDemoStarts.size(); ++i)
        text += std::string("  ") + track + " 0" + std::to_string(i + 1) + " " + audio + eol + "    " + index + " 01 "
            + CueTime(kDemoStarts[i]) + eol;
    return text;
}

// Gives each test its own temporary folder and the demo's samples in memory. The tests write an
// image into the folder, open it and compare what it reads with samples_. The folder goes with the
// fixture, so a disc or rig must not outlive the test.
class DemoSheets : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a missing or outdated demo disc
    // shows up as that, and not as a row of odd sheet failures.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(fs::exists(kDemoBin)) << "the build makes the demo disc";
        samples_ = ReadBinSamples(kDemoBin);
        // 5454 sectors of 588 stereo frames are 6,413,904 samples. If the generated disc changes
        // length, this stops the tests until the constants above are brought into line.
        ASSERT_EQ(samples_.size(), static_cast<std::size_t>(kDemoSectors) * 588 * 2);
    }
    std::string path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

    QTemporaryDir dir_;
    std::vector<std::int16_t> samples_;
};

TEST_F(DemoSheets, EveryLayoutGivesThePressedDiscsStartsKeyAndSamples)
{
    // The image is made by a function and not up front, so each one is written just before it is
    // opened, under its own SCOPED_TRACE.
    struct Case {
        const char* name;
        std::function<std::string()> make; // writes the image, returns the sheet's path
    };
    const Case cases[] = {
        {"the BIN named instead of its sheet",
            [&] {
                // A link stands in for a copy of the demo. The path handed to the opener is the
                // BIN's, so the track table can come only from the sheet of the same stem beside
                // it.
                fs::create_symlink(kDemoBin, path("named.bin"));
                writeText(path("named.cue"), "FILE \"named.bin\" BINARY\n" + demoTracks());
                return path("named.bin");
            }},
        {"BIN under a sheet of another name",
            [&] {
                // Here the stems differ on purpose: the BIN has to be found through the FILE line,
                // not by putting .bin on the sheet's own name.
                fs::create_symlink(kDemoBin, path("qorv-demo.bin"));
                writeText(path("other-name.cue"), "FILE \"qorv-demo.bin\" BINARY\n" + demoTracks());
                return path("other-name.cue");
            }},
        {"one WAV",
            [&] {
                // The same samples behind a WAV header: reading the file as raw bytes would shift
                // every sample by the header's length.
                WriteAudioFile(path("disc.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, samples_);
                writeText(path("wav.cue"), "FILE \"disc.wav\" WAVE\n" + demoTracks());
                return path("wav.cue");
            }},
        {"FLAC per track with INDEX 00 pregaps",
            [&] {
                ImageLayout layout;
                // Each entry is a length, a pregap and whether it is audio. Lengths run from one
                // INDEX 01 to the next: 1746, 1926 and 1782, 5454 together. The pregap is the tail
                // of the track before, so the second file begins 150 sectors ahead of 1746 and the
                // track start must still come out as 1746.
                layout.tracks = {{kDemoStarts[1], 0, true}, {kDemoStarts[2] - kDemoStarts[1], 150, true},
                    {kDemoSectors - kDemoStarts[2], 150, true}};
                return WriteFlacRip(dir_.path().toStdString(), "flac", layout, samples_);
            }},
        {"a Windows sheet: backslash path, other case, .wav made .flac",
            [&] {
                ImageLayout layout;
                layout.tracks = {{kDemoStarts[1], 0, true}, {kDemoStarts[2] - kDemoStarts[1], 0, true},
                    {kDemoSectors - kDemoStarts[2], 0, true}};
                // The names on disk are chosen to miss the sheet below in different ways: Track01
                // by its folder and extension, Track02 by its case, and track03 by both case and
                // extension.
                WriteFlacRip(dir_.path().toStdString(), "converted", layout, samples_, {"Track01.flac", "Track02.flac", "track03.flac"});
                writeText(path("windows.cue"),
                    "FILE \"C:\\Rips\\Track01.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
                    "FILE \"TRACK02.FLAC\" WAVE\r\n  TRACK 02 AUDIO\r\n    INDEX 01 00:00:00\r\n"
                    "FILE \"Track03.wav\" WAVE\r\n  TRACK 03 AUDIO\r\n    INDEX 01 00:00:00\r\n");
                return path("windows.cue");
            }},
        {"MOTOROLA",
            [&] {
                // File and sheet change together: the bytes are swapped and the sheet says
                // MOTOROLA, so the samples read back must equal those of the plain BIN.
                writeRaw(path("big.bin"), swapped(samples_));
                writeText(path("big.cue"), "FILE \"big.bin\" MOTOROLA\n" + demoTracks());
                return path("big.cue");
            }},
        {"lower case, CRLF, a name with blanks and 日本語",
            [&] {
                fs::create_symlink(kDemoBin, path("夜明け の 盤.bin"));
                // The keywords are lower case while the file name keeps its blanks and its UTF-8
                // characters, so the quotes have to be honoured and a keyword's case ignored.
                writeText(path("lower.cue"), "file \"夜明け の 盤.bin\" binary\r\n" + demoTracks("track", "audio", "index", "\r\n"));
                return path("lower.cue");
            }},
        {"multi-line .toc",
            [&] {
                // A .toc raw file is big-endian with nothing in the sheet to say so, hence the
                // swap without a matching keyword.
                writeRaw(path("raw.bin"), swapped(samples_));
                std::string toc = "// made by an audio editor\nCD_DA\n\nCD_TEXT {\n  LANGUAGE_MAP {\n    0 : EN\n  }\n"
                                  "  LANGUAGE 0 {\n    TITLE \"Demo\"\n  }\n}\n";
                for (std::size_t i = 0; i < kDemoStarts.size(); ++i) {
                    // A .toc gives each track a start and a length where a cue gives only starts,
                    // so the length comes from the next start, or from the disc's end for the last
                    // track. Track 2 runs from 1746 to 3672, which is 1926 sectors.
                    const std::int32_t end = i + 1 < kDemoStarts.size() ? kDemoStarts[i + 1] : kDemoSectors;
                    toc += "\nTRACK AUDIO\nNO COPY\nFILE \"raw.bin\" " + CueTime(kDemoStarts[i]) + " "
                        + CueTime(end - kDemoStarts[i]) + "\n";
                }
                writeText(path("demo.toc"), toc);
                return path("demo.toc");
            }},
    };
    // Every layout is held to the same table, key and samples. The ASSERTs end the whole test,
    // because the checks after them index the track table or use the disc.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const std::shared_ptr<Disc> disc = OpenImageDisc(c.make(), error);
        ASSERT_TRUE(disc) << error;
        const DiscToc& toc = disc->toc();
        ASSERT_EQ(toc.tracks.size(), kDemoStarts.size());
        for (std::size_t i = 0; i < kDemoStarts.size(); ++i) {
            EXPECT_EQ(toc.tracks[i].number, static_cast<int>(i) + 1);
            EXPECT_EQ(toc.tracks[i].startLsn, kDemoStarts[i]) << "track " << i + 1;
            // The first samples of each track, and the last of the one before.
            std::vector<std::int16_t> read(2 * 588 * 2);
            // Two sectors that straddle the start, 1745 and 1746 for track 2. With a file per
            // track this read crosses from one file to the next, where an offset wrong by one
            // sector would show. Track 1 has nothing before it and reads sectors 0 and 1.
            const std::int32_t from = std::max(kDemoStarts[i] - 1, 0);
            ASSERT_TRUE(disc->readSectors(from, 2, read.data()));
            EXPECT_EQ(read, Sectors(samples_, from, from + 2)) << "track " << i + 1;
        }
        EXPECT_EQ(cd::FormatMsf(toc.lengthSectors()), kDemoKey);
        EXPECT_EQ(toc.leadoutLsn, kDemoSectors);
    }
}

// The same kind of rip seen through the device's commands. The pregap sits inside track 2's file,
// so neither the length nor the start of track 3 may move because of it.
TEST_F(DemoSheets, TheDeviceAnswersARipsLengthAndPlaysFromAnyTrack)
{
    fs::create_symlink(kDemoBin, path("qorv-demo.bin"));
    ImageLayout layout;
    layout.tracks = {{kDemoStarts[1], 0, true}, {kDemoStarts[2] - kDemoStarts[1], 75, true}, {kDemoSectors - kDemoStarts[2], 0, true}};
    const auto rig = DeviceRig::onImage(WriteFlacRip(dir_.path().toStdString(), "rip", layout, samples_));
    EXPECT_EQ(rig->send("status cdaudio length").answer, kDemoKey);
    ASSERT_EQ(rig->send("set cdaudio time format tmsf").code, 0u);
    ASSERT_EQ(rig->send("play cdaudio from 3").code, 0u);
    // One second is 75 sectors, so the position reads track 3, minute 0, second 1, frame 0. The
    // tmsf format set above is what puts the track number first.
    rig->advance(1000ms);
    EXPECT_EQ(rig->send("status cdaudio position").answer, "03:00:01:00");
}

// Opens one small disc under three sheets that differ only in how their text is encoded. The
// expected strings are UTF-8, whatever bytes the sheet held.
TEST(SheetText, TitlesAreReadAsUtf8WhenTheyAreAndAsShiftJisOtherwise)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    ImageLayout layout;
    layout.tracks = {{75, 0, true}, {75, 0, true}};
    // This is called for t.bin, 150 sectors, which the sheets below name. Their second track
    // starts at 00:01:00, sector 75.
    WriteDiscImage(folder, "t", layout);
    // The expected titles are the disc's and track 1's; the performer is the disc's. In the
    // Shift_JIS sheet the performer's last byte, 5C, stands right before the closing quote, so a
    // reader that took it for an escape would run past the end of the string. In the .toc,
    // \303\251 are octal escapes for C3 A9, the UTF-8 form of é.
    struct Case {
        const char* name;
        std::string sheet;
        const char* disc;
        const char* track1;
        const char* performer;
    };
    // "夜明け" in Shift_JIS; "ソ" (83 5C) has a trail byte that is '\'.
    const Case cases[] = {
        {"shift_jis.cue", "TITLE \"\x96\xE9\x96\xBE\x82\xAF\"\nPERFORMER \"\x83\x5C\"\nFILE \"t.bin\" BINARY\n  TRACK 01 AUDIO\n    TITLE \"\x83\x5C\x83\x8D\"\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n",
            "夜明け", "ソロ", "ソ"},
        {"utf8.cue", "TITLE \"夜明け\"\nPERFORMER \"Café\"\nFILE \"t.bin\" BINARY\n  TRACK 01 AUDIO\n    TITLE \"ソロ\"\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n",
            "夜明け", "ソロ", "Café"},
        {"utf8.toc", "CD_DA\nCD_TEXT {\n LANGUAGE_MAP {\n  0 : 9\n }\n LANGUAGE 0 {\n  TITLE \"夜明け\"\n  PERFORMER \"Caf\\303\\251\"\n }\n}\n"
                     "TRACK AUDIO\nCD_TEXT { LANGUAGE 0 { TITLE \"ソロ\" } }\nFILE \"t.bin\" 0 00:01:00\nTRACK AUDIO\nFILE \"t.bin\" 00:01:00 00:01:00\n",
            "夜明け", "ソロ", "Café"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(folder + "/" + c.name, c.sheet);
        std::string error;
        const std::shared_ptr<Disc> disc = OpenImageDisc(folder + "/" + c.name, error);
        ASSERT_TRUE(disc) << error;
        EXPECT_EQ(disc->text().disc.title, c.disc);
        EXPECT_EQ(disc->text().disc.performer, c.performer);
        EXPECT_EQ(disc->text().track(1).title, c.track1);
        // Track 2 has no title in any of the sheets. It must come back empty and not take over the
        // title of the disc or of track 1.
        EXPECT_EQ(disc->text().track(2).title, "");
        EXPECT_NE(DescribeDisc(*disc).find(std::string("title \"") + c.track1 + "\""), std::string::npos) << DescribeDisc(*disc);
    }
}

} // namespace

namespace {

// The qorv-*.toc files in the temporary folder (a reader that copies the
// sheet would leave them behind when it crashed).
std::set<std::string> tempTocCopies()
{
    // Returns the names and not a count, so that one file gone and another one new still make a
    // difference when two sets are compared.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("qorv-", 0) == 0 && entry.path().extension() == ".toc")
            names.insert(name);
    }
    return names;
}

// Each case writes an image that must be refused, then checks the message and that the device
// behaves as an empty drive. The cases share one folder and run in the order listed.
TEST(SheetRefusals, WhatCannotPlayIsRefusedWithItsReason)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    ImageLayout layout;
    layout.tracks = {{150, 0, true}, {150, 0, true}};
    WriteDiscImage(folder, "good", layout);
    // One second of stereo at the CD's rate, a constant low value. Its content does not matter,
    // because the case that writes it is refused for the sample rate.
    const std::vector<std::int16_t> second(44100 * 2, 100);
    // Writes the sheet and returns its path, so a case can end with it as the value its function
    // returns.
    const auto sheet = [&](const std::string& name, const std::string& text) {
        writeText(folder + "/" + name, text);
        return folder + "/" + name;
    };
    // Track 2 starts at 00:02:00, sector 150, which asks for a file of more than 150 sectors. Only
    // the case about a short BIN gets as far as caring; the missing file and the pipe are refused
    // whatever the times say.
    const std::string twoTracks = "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n";
    // The reasons are fragments and not whole messages, so the wording around them may change as
    // long as the file, the place and the cause are still named.
    struct Case {
        const char* name;
        std::function<std::string()> make;
        std::vector<std::string> reason; // every part must be in the message
    };
    const Case cases[] = {
        {"48 kHz FLAC",
            [&] {
                // 48000 is the one thing wrong with this file; it is stereo, 16-bit and readable.
                WriteAudioFile(folder + "/fast.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, second, 2, 48000);
                return sheet("fast.cue", "FILE \"fast.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
            },
            {"fast.flac", "48000 Hz"}},
        {"missing file", [&] { return sheet("missing.cue", "FILE \"gone.wav\" WAVE\n" + twoTracks); },
            {"gone.wav", "No such file"}},
        {"BIN shorter than its sheet",
            [&] {
                // Leaves 100 of good.bin's 300 sectors, and track 1 alone needs 150. The file
                // stays cut for the cases after this one: the .toc with START still fits, since
                // its FILE lines take 75 sectors each. A new case that needs the full file has to
                // come before this line.
                fs::resize_file(folder + "/good.bin", 100 * 2352);
                return sheet("short.cue", "FILE \"good.bin\" BINARY\n" + twoTracks);
            },
            {"good.bin", "shorter than its sheet says", "track 1"}},
        {"FILE naming a pipe",
            [&] {
                // Opening a pipe for reading waits until somebody writes to it, so the kind of
                // file has to be checked before the open. Otherwise this case would hang and not
                // fail.
                mkfifo((folder + "/pipe.wav").c_str(), 0600);
                return sheet("pipe.cue", "FILE \"pipe.wav\" WAVE\n" + twoTracks);
            },
            {"pipe.wav", "not a regular file"}},
        {"sheet with no tracks", [&] { return sheet("empty.cue", "REM nothing\nFILE \"good.bin\" BINARY\n"); },
            {"empty.cue", "no tracks"}},
        {"binary file named .cue",
            [&] {
                std::string bytes(4096, '\0');
                // 31 is odd, so i * 31 % 256 passes through all 256 byte values, NUL included,
                // before it repeats; 4096 bytes hold that round 16 times.
                for (std::size_t i = 0; i < bytes.size(); ++i)
                    bytes[i] = static_cast<char>(i * 31 % 256);
                return sheet("binary.cue", bytes);
            },
            {"binary.cue", "binary data"}},
        {"cue tracks out of order",
            [&] { return sheet("order.cue", "FILE \"good.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:02:00\n  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n"); },
            {"order.cue", "track 2"}},
        // cdrdao sheets that made libcdio's reader divide by zero.
        {"TRACK with no mode, then FILE", [&] { return sheet("nomode.toc", "CD_DA\nTRACK\nFILE \"good.bin\" 0\n"); },
            {"nomode.toc", "line 3", "TRACK needs a mode"}},
        {"SILENCE before any TRACK", [&] { return sheet("silence.toc", "CD_DA\nSILENCE 00:01:00\n"); },
            {"silence.toc", "line 2", "SILENCE before any TRACK"}},
        {".toc track starting past its end",
            [&] { return sheet("start.toc", "CD_DA\nTRACK AUDIO\nFILE \"good.bin\" 0 00:01:00\nTRACK AUDIO\nFILE \"good.bin\" 0 00:01:00\nSTART 00:03:00\n"); },
            {"start.toc", "track 2", "past the end"}},
        {".toc with no tracks", [&] { return sheet("none.toc", "CD_DA\nCATALOG \"0000000000000\"\n"); }, {"none.toc", "no tracks"}},
        // Longer than a disc's addresses and key can say (99:59:74).
        {".toc of 999 minutes of silence", [&] { return sheet("long.toc", "CD_DA\nTRACK AUDIO\nSILENCE 999:00:00\n"); },
            {"long.toc", "past 99:59:74"}},
        {"cue whose gaps pass 100 minutes",
            [&] {
                // The 300 sectors of audio are harmless by themselves; the gaps make the disc too
                // long. 60:00:00 is 270000 sectors and 40:10:00 is 180750, with the audio 451050.
                // The last sector, with the 150 of the lead-in added, has the address 451199,
                // which is the 100:15:74 the message must give.
                writeText(folder + "/gaps.bin", std::string(300 * 2352, '\0'));
                return sheet("gaps.cue", "FILE \"gaps.bin\" BINARY\n  TRACK 01 AUDIO\n    PREGAP 60:00:00\n"
                                         "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n"
                                         "    POSTGAP 40:10:00\n");
            },
            {"gaps.cue", "past 99:59:74", "100:15:74"}},
        {"Nero image with no footer", [&] { return sheet("plain.nrg", std::string(5000, 'x')); }, {"plain.nrg", "footer"}},
        {"a BIN with no sheet", [&] { return sheet("lone.bin", std::string(2352, '\0')); }, {"lone.bin", "not a .cue, .toc or .nrg"}},
    };
    // Taken before the first case, so copies left by some earlier run are in both sets and do not
    // count against this one.
    const std::set<std::string> copiesBefore = tempTocCopies();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // The image has to exist before the opener runs, and the same path then goes to the
        // device, which opens it for itself.
        const std::string image = c.make();
        EXPECT_FALSE(OpenImageDisc(image, error));
        for (const std::string& part : c.reason)
            EXPECT_NE(error.find(part), std::string::npos) << "\"" << part << "\" not in: " << error;
        // The device starts as with no disc.
        const auto rig = DeviceRig::onImage(image);
        // A refused image must not leave a half-open disc behind: the device says there is no
        // medium, and play gives the same error as an empty drive.
        EXPECT_EQ(rig->send("status cdaudio media present").answer, "false");
        EXPECT_EQ(rig->send("play cdaudio").code, mci_error::kDeviceNotReady);
    }
    // Compared once after the loop, so a copy left behind by any of the refusals shows up here.
    EXPECT_EQ(tempTocCopies(), copiesBefore);
}

// Sample frames whose values are their own index (FrameIndexOf), from `first`.
std::vector<std::int16_t> IndexedFrames(std::uint32_t first, std::size_t frames)
{
    // The low 16 bits go to the left channel and the rest to the right: frame 70000, 0x11170,
    // becomes 0x1170 and 1. A sample read back thus tells which frame of the source it came from.
    std::vector<std::int16_t> samples;
    for (std::uint32_t i = first; i < first + frames; ++i) {
        samples.push_back(static_cast<std::int16_t>(i & 0xFFFF));
        samples.push_back(static_cast<std::int16_t>(i >> 16));
    }
    return samples;
}

// What a sheet says of its layout sets the track table, the disc key (and so
// where the lyrics are kept) and which samples play where.
TEST(SheetLayout, TheSheetSetsTheTrackTableTheKeyAndTheSamples)
{
    // Each case states a sheet and the table, length and sample positions that must follow from
    // it. The audio files are written once and shared, and no case changes them.
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    constexpr int kFrames = 588;
    // 600 sectors, where sector n begins with frame n * 588. The expected values below are written
    // as such products, so they name the source sector that should be heard.
    writeRaw(d + "/x.bin", IndexedFrames(0, 600 * kFrames));
    writeRaw(d + "/disc.bin", IndexedFrames(0, 600 * kFrames));
    // Swapped because a .toc reads raw files as big-endian. The case that uses it skips #2352
    // bytes, one sector, so LSN 0 plays source sector 1 and LSN 149 plays source sector 150.
    writeRaw(d + "/toc.bin", swapped(IndexedFrames(0, 300 * kFrames)));
    // 100 frames more than 75 sectors. The track is rounded up to 76 sectors, so the next one
    // starts at 76 and the disc ends at 76 + 75 = 151.
    WriteAudioFile(d + "/a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, IndexedFrames(0, 75 * kFrames + 100));
    // Numbered from 50000, a value a.flac never reaches with its 44200 frames, so a sector taken
    // from the wrong file cannot pass for the right one.
    WriteAudioFile(d + "/b.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, IndexedFrames(50000, 75 * kFrames));
    // The FILE line and track 1, for the PREGAP case to add its second track to. That track's
    // INDEX 01 is at file sector 300, and 150 sectors of silence go in before it: it starts at LSN
    // 450 and still plays source sector 300.
    const std::string two = "FILE \"x.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    struct Probe {
        std::int32_t lsn;
        std::int64_t firstFrame; // the index the sector's first frame carries; -1: the sector is silent
    };
    // An empty list of starts means the sheet must be refused, and the other expectations are then
    // not looked at. The key is the lead-out less the first start, less one: 600 - 150 - 1 = 449,
    // or 00:05:74, for the track 1 with a pregap.
    const struct {
        const char* name;
        std::string sheet; // the .cue, or a .toc when it starts with CD_DA
        std::vector<std::int32_t> starts;
        std::int32_t leadout;
        const char* key;
        std::vector<Probe> probes;
    } cases[] = {
        {"frames of 75 are no time", "FILE \"x.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:75\n", {}, 0, "", {}},
        {"DISC.BIN finds disc.bin", "FILE \"DISC.BIN\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", {0}, 600,
         "00:07:74", {{1, kFrames}}},
        {"PREGAP on track 2 is silence before its INDEX 01",
         two + "  TRACK 02 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:04:00\n", {0, 450}, 750, "00:09:74",
         {{299, 299 * kFrames}, {300, -1}, {449, -1}, {450, 300 * kFrames}}},
        {"track 1 with a pregap",
         "FILE \"x.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n"
         "  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n",
         {150, 300}, 600, "00:05:74", {{150, 150 * kFrames}, {300, 300 * kFrames}}},
        {"a FLAC track that is not whole sectors",
         "FILE \"a.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
         "FILE \"b.flac\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n",
         {0, 76}, 151, "00:02:00", {{75, 75 * kFrames}, {76, 50000}}},
        {"POSTGAP moves the next track",
         "FILE \"x.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n    POSTGAP 00:01:00\n"
         "  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n",
         {0, 375}, 675, "00:08:74", {{300, -1}, {374, -1}, {375, 300 * kFrames}}},
        {"a .toc FILE from a byte offset", "CD_DA\nTRACK AUDIO\nFILE \"toc.bin\" #2352 0 00:02:00\n", {0}, 150,
         "00:01:74", {{0, kFrames}, {149, 150 * kFrames}}},
    };
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const auto& c = cases[n];
        SCOPED_TRACE(c.name);
        // Each case gets a sheet of its own. The extension follows from the text, because it is
        // what tells the opener which kind of sheet to expect.
        const std::string sheet = d + "/layout" + std::to_string(n) + (c.sheet.rfind("CD_DA", 0) == 0 ? ".toc" : ".cue");
        writeText(sheet, c.sheet);
        std::string error;
        const std::shared_ptr<Disc> disc = OpenImageDisc(sheet, error);
        if (c.starts.empty()) {
            EXPECT_FALSE(disc);
            // The refusal has to carry the full path of the sheet, so the user can tell which file
            // is meant.
            EXPECT_NE(error.find(sheet), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(disc) << error;
        std::vector<std::int32_t> starts;
        for (const DiscTrack& track : disc->toc().tracks)
            starts.push_back(track.startLsn);
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(disc->toc().leadoutLsn, c.leadout);
        EXPECT_EQ(cd::FormatTrackTime(disc->toc().lengthSectors()), c.key);
        for (const Probe& probe : c.probes) {
            // A silent sector is compared whole, an audible one by its first frame. Silence would
            // itself read as frame 0, so no audible probe expects frame 0; keep to that when
            // adding one.
            std::vector<std::int16_t> sector(2 * kFrames);
            ASSERT_TRUE(disc->readSectors(probe.lsn, 1, sector.data())) << "sector " << probe.lsn;
            if (probe.firstFrame < 0)
                EXPECT_EQ(sector, std::vector<std::int16_t>(2 * kFrames, 0)) << "sector " << probe.lsn;
            else
                EXPECT_EQ(FrameIndexOf(sector[0], sector[1]), static_cast<std::uint32_t>(probe.firstFrame))
                    << "sector " << probe.lsn;
        }
    }
}

// Which file a sheet's FILE names, in the order the lookup takes: the name
// as written inside the sheet's folder; its last part there in any case (or
// a .wav converted to .flac); an absolute path as written. Only regular
// files count, and a name never leads out of the sheet's folder by "..".
TEST(SheetFiles, AFileIsLookedUpInItsOrder)
{
    // Calls the lookup directly on a small tree of files. The name it should choose is given in
    // full, so a match in the wrong folder or the wrong case is a failure.
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    const std::string s = root + "/sheets";
    // dir.bin is made as a folder, so the entry that matches the name exactly is not a file and
    // the lookup has to go on to DIR.BIN.
    for (const std::string& folder : {s, s + "/sub", s + "/dir.bin", root + "/abs"})
        fs::create_directories(folder);
    // The one-byte contents do not matter. The names do: Track.bin and TRACK.BIN differ only in
    // case, both.bin exists inside and outside the sheet's folder, and out.bin lies one level
    // above it. This takes a file system that tells upper from lower case.
    for (const std::string& file : {s + "/Track.bin", s + "/TRACK.BIN", s + "/sub/a.bin", s + "/disc.bin",
                                   s + "/song.flac", s + "/DIR.BIN", s + "/both.bin", root + "/out.bin",
                                   root + "/abs/both.bin", root + "/abs/only.bin"})
        writeText(file, "x");
    // This sheet is never written: the lookup is expected to work from the path's folder alone.
    const std::string sheet = s + "/album.cue";
    const struct {
        std::string name;
        std::string found;
    } cases[] = {
        {"Track.bin", s + "/Track.bin"},                // as written, before the same name in another case
        {"sub/a.bin", s + "/sub/a.bin"},                // a subfolder of the sheet's
        {"sub/../disc.bin", s + "/disc.bin"},
        {"DISC.BIN", s + "/disc.bin"},                  // any case
        {"C:\\Rips\\Disc.bin", s + "/disc.bin"},       // a Windows path by its last part
        {"song.wav", s + "/song.flac"},                 // a rip converted since
        {"dir.bin", s + "/DIR.BIN"},                    // a folder of that name is no file
        {root + "/abs/both.bin", s + "/both.bin"},      // the sheet's folder before an absolute path
        {root + "/abs/only.bin", root + "/abs/only.bin"},
        {"../out.bin", s + "/out.bin"},                 // never out of the folder: not found
        {"../sheets/../out.bin", s + "/out.bin"},
        {"gone.bin", s + "/gone.bin"},                  // not found: the name as written, for the reason
        {"/dev/zero", "/dev/zero"},                     // no regular file: the opener refuses it
    };
    for (const auto& c : cases)
        EXPECT_EQ(sheet::ResolveFile(sheet, c.name), c.found) << c.name;
    std::string error;
    // The lookup hands /dev/zero on as it is, so the opener is the one that must turn it away. It
    // never ends, and reading it to find its length would not finish.
    writeText(s + "/zero.cue", "FILE \"/dev/zero\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    EXPECT_FALSE(OpenImageDisc(s + "/zero.cue", error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

// Advances the clock until the device answers as with no disc: the reader
// meets a cut in its own time, on a busy machine later. False after 10 s.
bool PlaysOnToTheLostDisc(DeviceRig& rig)
{
    // The mode is asked before the clock moves, so a device that has already lost its disc returns
    // at once. Each further round plays 100 ms more, which keeps the player asking for sectors,
    // while the reader gets real time to come to the cut.
    return WaitUntil([&] {
        if (rig.send("status cdaudio mode").answer == "not ready")
            return true;
        rig.advance(100ms);
        return false;
    });
}

// A BIN cut short while it plays is a disc taken out: the device answers as
// with no disc, as it does for a CD taken out of the drive.
TEST(SheetRefusals, ABinTruncatedWhilePlayingIsALostDisc)
{
    QTemporaryDir dir;
    ImageLayout layout;
    // 3000 sectors are 40 seconds, far more than the ring holds, so the reader still needs the
    // file when it is cut.
    layout.tracks = {{1500, 0, true}, {1500, 0, true}};
    const std::string cue = WriteDiscImage(dir.path().toStdString(), "cut", layout);
    const auto rig = DeviceRig::onImage(cue);
    ASSERT_EQ(rig->send("play cdaudio").code, 0u);
    rig->advance(500ms);
    ASSERT_EQ(rig->send("status cdaudio mode").answer, "playing");
    // Emptied in place while the device has it open. What is already in the ring still plays; the
    // reads after that are the ones that fail.
    fs::resize_file(dir.path().toStdString() + "/cut.bin", 0);
    rig->advance(6000ms); // the ring's 3 s, then 1 s of failed reads
    EXPECT_TRUE(PlaysOnToTheLostDisc(*rig));
    EXPECT_EQ(rig->send("status cdaudio media present").answer, "false");
    // Play tries the image again, and the sheet now asks for sectors the empty BIN does not have.
    // Once lost, the disc does not come back by itself.
    EXPECT_EQ(rig->send("play cdaudio").code, mci_error::kDeviceNotReady) << "an image shorter than its sheet does not open";
}

// A FLAC cut short before it is opened opens at the length its header gives
// (its end is not sought at opening: milliseconds a file); the play that
// reaches the cut ends as with a disc taken out.
TEST(SheetRefusals, AFlacShorterThanItsHeaderIsALostDiscAtTheCut)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    std::vector<std::int16_t> noise(44100 * 2 * 4); // 4 s
    // Values that keep changing, because silence would shrink to almost nothing in FLAC and leave
    // little to cut in half.
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::int16_t>(i * 7919 % 65536);
    WriteAudioFile(folder + "/cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, noise);
    // Cut from the end, so the header at the front survives and still claims the full four
    // seconds.
    fs::resize_file(folder + "/cut.flac", fs::file_size(folder + "/cut.flac") / 2);
    writeText(folder + "/cut.cue", "FILE \"cut.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    const auto rig = DeviceRig::onImage(folder + "/cut.cue");
    // At this point the device knows only the header's word and reports a disc. The cut is found
    // later, by playing into it.
    ASSERT_EQ(rig->send("status cdaudio media present").answer, "true");
    ASSERT_EQ(rig->send("play cdaudio").code, 0u);
    rig->advance(6000ms); // past the cut, then 1 s of failed reads
    EXPECT_TRUE(PlaysOnToTheLostDisc(*rig));
    EXPECT_EQ(rig->send("status cdaudio media present").answer, "false");
}

} // namespace

namespace {

// Every format libsndfile decodes plays at the rip's length; lossless ones
// give back their samples, converted to 16-bit stereo (mono duplicated).
TEST(RipFormats, AnySampleFormatBecomesSixteenBitStereo)
{
    // One sheet text is used for all the formats. It says WAVE even for FLAC, Ogg and MP3, so the
    // decoder has to go by the file and not by that word.
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    std::vector<std::int16_t> stereo(150 * 588 * 2);
    std::vector<std::int16_t> mono(150 * 588);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        // Values from -10000 to 9999, well away from the 16-bit limits. The right channel is the
        // left one negated, -9963 and 9963 for frame 1, so swapped or mixed channels would not
        // pass.
        mono[i] = static_cast<std::int16_t>(i * 37 % 20000 - 10000);
        stereo[2 * i] = mono[i];
        stereo[2 * i + 1] = static_cast<std::int16_t>(-mono[i]);
    }
    struct Case {
        const char* file;
        int format;
        bool mono;
        // The float file may come back one step off, since its samples go to floating point and
        // back; the integer formats must be exact.
        int tolerance; // -1: lossy, samples not compared
    };
    const Case cases[] = {
        {"a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, false, 0},
        {"b.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, false, 0},
        {"c.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, false, 1},
        {"d.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true, 0},
        {"e.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false, -1},
        {"f.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteAudioFile(folder + "/" + c.file, c.format, c.mono ? mono : stereo, c.mono ? 1 : 2);
        // The same sheet is written again for each case, with the new file name. The disc of the
        // round before is gone by then.
        writeText(folder + "/rip.cue", std::string("FILE \"") + c.file + "\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n");
        std::string error;
        const std::shared_ptr<Disc> disc = OpenImageDisc(folder + "/rip.cue", error);
        ASSERT_TRUE(disc) << error;
        // The length must be exact for the lossy formats too. 150 sectors are two seconds, and
        // anything a codec added at either end would move the lead-out.
        EXPECT_EQ(disc->toc().leadoutLsn, 150);
        EXPECT_EQ(disc->toc().tracks[1].startLsn, 75);
        if (c.tolerance < 0)
            continue;
        std::vector<std::int16_t> read(stereo.size());
        ASSERT_TRUE(disc->readSectors(0, 150, read.data()));
        for (std::size_t i = 0; i < read.size(); ++i) {
            // A mono file must come back with each sample in both channels, so read samples 2n and
            // 2n + 1 are both compared with mono[n].
            const int want = c.mono ? mono[i / 2] : stereo[i];
            if (std::abs(read[i] - want) > c.tolerance) {
                ADD_FAILURE() << "sample " << i << " reads " << read[i] << ", not " << want;
                // Stops at the first difference: a shifted file would otherwise report up to
                // 176400 of them.
                break;
            }
        }
    }
}

} // namespace

namespace {

// Appends the low `bytes` bytes of the value, highest first, which is the order the chunk sizes,
// the offsets and the CRC take here. 2352 in two bytes gives 09 30.
void put(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The CRC of a CD-Text pack: polynomial 0x1021, starting from 0, highest bit first, with the
// result inverted at the end. Without the inversion the packs would not match what a reader
// computes.
std::uint16_t cdTextCrc(const std::string& bytes)
{
    std::uint16_t crc = 0;
    // The bytes are taken as unsigned, since a Shift_JIS byte such as 0x96 would otherwise be
    // widened with its sign and spoil the upper half of the CRC.
    for (unsigned char b : bytes) {
        crc ^= static_cast<std::uint16_t>(b << 8);
        for (int i = 0; i < 8; ++i)
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return static_cast<std::uint16_t>(~crc);
}

// CD-Text packs as a CD carries them in its lead-in: the titles (disc, then
// track 1), in Shift_JIS (character code 0x80, Japanese) or Latin-1, then
// the three size-information packs.
std::string cdTextPacks(const std::string& disc, const std::string& track1, bool japanese)
{
    // Double-byte text ends with two zero bytes, single-byte text with one. The terminator is what
    // separates the disc's title from track 1's in the joined stream.
    const std::string terminator = japanese ? std::string(2, '\0') : std::string(1, '\0');
    const std::string texts[] = {disc + terminator, track1 + terminator};
    std::string stream;
    // Titles run on from pack to pack without padding, so each pack has to say which track its
    // first byte belongs to and how far into that title it is. This list answers that for any byte
    // of the stream.
    std::vector<std::pair<int, int>> owner; // track and character position of each byte
    for (int t = 0; t < 2; ++t) {
        for (std::size_t i = 0; i < texts[t].size(); ++i)
            owner.emplace_back(t, static_cast<int>(i));
        stream += texts[t];
    }
    std::string packs;
    int sequence = 0;
    // Builds one pack of 18 bytes: four of header, twelve of payload and two of CRC. The sequence
    // number goes up with each call, so the order of the calls is the order on the disc.
    const auto pack = [&](int type, int track, const std::string& payload, int position) {
        std::string p {static_cast<char>(type), static_cast<char>(track), static_cast<char>(sequence++),
            static_cast<char>((japanese && type != 0x8F ? 0x80 : 0) | std::min(position, 15))};
        p += payload;
        // A short last payload is filled with zeros before the CRC is taken, because the CRC
        // covers all 16 bytes ahead of it.
        p.resize(16, '\0');
        put(p, cdTextCrc(p), 2);
        packs += p;
    };
    // With "Café Album" in Latin-1 the first title takes 11 bytes with its terminator, so the
    // second pack, from byte 12, starts at the second letter of "Light" and is marked track 1,
    // position 1.
    for (std::size_t at = 0; at < stream.size(); at += 12)
        pack(0x80, owner[at].first, stream.substr(at, 12), owner[at].second);
    // Kept before the size packs are added, since they raise the sequence too and the title count
    // must not include them.
    const int titlePacks = sequence;
    std::string info {static_cast<char>(japanese ? 0x80 : 0x00), 1, 1, 0};
    std::string counts(16, '\0');
    counts[0] = static_cast<char>(titlePacks);
    counts[15] = 3;
    std::string last(8, '\0');
    // Sequence numbers start at 0, so after n title packs the three size packs are n, n + 1 and n
    // + 2, and the last number in the block is n + 2.
    last[0] = static_cast<char>(titlePacks + 2);
    std::string languages(8, '\0');
    languages[0] = static_cast<char>(japanese ? 0x69 : 0x09);
    // 4 + 16 + 8 + 8 bytes make 36, just what three packs of 12 carry. In these packs the track
    // field holds the number of the piece, 0 to 2.
    info += counts + last + languages;
    for (int i = 0; i < 3; ++i)
        pack(0x8F, i, info.substr(static_cast<std::size_t>(12 * i), 12), 0);
    return packs;
}

// A Nero 5.5 image of one audio track of `sectors` sectors: the audio, the
// chunk table (CUEX, DAOX, CD-Text when given, END!), the NER5 footer.
// `damage` edits the table.
std::string nrgImage(int sectors, const std::function<void(std::string& table)>& damage = {}, const std::string& cdText = {})
{
    // The parts have to agree with each other: the sizes in the chunk headers, the end of the
    // audio in DAOX, the lead-out in CUEX and the table's offset in the footer are all worked out
    // from what is written.
    std::string cuex;
    // Four entries of 8 bytes, 32 in all: the lead-in, the two indexes of track 1 and the lead-out
    // 0xAA. The damage cases below count on this size and order.
    const struct {
        int track, index;
        std::int32_t lsn;
    } entries[] = {{0, 0, -150}, {1, 0, -150}, {1, 1, 0}, {0xAA, 1, sectors}};
    for (const auto& e : entries) {
        cuex += '\x01';
        cuex += static_cast<char>(e.track);
        cuex += static_cast<char>(e.index);
        cuex += '\0';
        put(cuex, static_cast<std::uint32_t>(e.lsn), 4);
    }
    // The length is passed because the literal contains NULs and would otherwise end at the first
    // one.
    std::string dao = std::string("\x40\0\0\0", 4) + std::string(16, '\0') + "\x01\x01";
    dao += std::string(12, '\0') + "\x09\x30\x07" + std::string(3, '\0');
    put(dao, 0, 8);
    put(dao, 0, 8);
    // The track's end as a byte offset into the image, 18816 for 8 sectors; the two offsets before
    // it are 0, where the audio begins.
    put(dao, static_cast<std::uint64_t>(sectors) * 2352, 8);
    std::string table = "CUEX";
    put(table, cuex.size(), 4);
    table += cuex + "DAOX";
    put(table, dao.size(), 4);
    table += dao;
    if (!cdText.empty()) {
        table += "CDTX";
        put(table, cdText.size(), 4);
        table += cdText;
    }
    table += "END!";
    // END! has no content, so it takes 8 bytes, its name and a zero size. The case without it cuts
    // off just those.
    put(table, 0, 4);
    // The damage is done before the footer is added, so the footer still leads to the start of the
    // table and the reader does meet the damaged chunk.
    if (damage)
        damage(table);
    std::string image(static_cast<std::size_t>(sectors) * 2352, '\x01');
    // The table starts right behind the audio. The footer is the last 12 bytes of the file: NER5
    // and this offset in eight bytes.
    const std::size_t at = image.size();
    image += table + "NER5";
    put(image, at, 8);
    return image;
}

// The undamaged image is opened first, so that the refusals after it can be put down to the damage
// and not to something the generator gets wrong.
TEST(NeroImages, AWellFormedImageOpensAndADamagedOneNeverReachesLibcdio)
{
    QTemporaryDir dir;
    const std::string image = dir.path().toStdString() + "/disc.nrg";
    writeText(image, nrgImage(8));
    std::string error;
    const std::shared_ptr<Disc> disc = OpenImageDisc(image, error);
    ASSERT_TRUE(disc) << error;
    EXPECT_EQ(disc->toc().tracks.size(), 1u);
    EXPECT_TRUE(disc->toc().tracks[0].audio);
    EXPECT_EQ(disc->toc().leadoutLsn, 8);

    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* reason;
    };
    // Offsets into the table: bytes 0 to 3 are the name CUEX and 4 to 7 its size, 00 00 00 20.
    // Setting byte 4 makes the size 0x7F000020, and setting byte 7 to 4 leaves half of one 8-byte
    // entry.
    const Case cases[] = {
        {"a chunk larger than the file", [](std::string& t) { t[4] = '\x7F'; }, "chunk \"CUEX\""},
        {"a CUEX of half an entry", [](std::string& t) { t[7] = 4; }, "chunk \"CUEX\""},
        {"no END!", [](std::string& t) { t.resize(t.size() - 8); }, "chunk table"},
        {"an unknown chunk", [](std::string& t) { t.replace(0, 4, "XXXX"); }, "chunk \"XXXX\""},
        {"no track table", [](std::string& t) { t = "END!" + std::string(4, '\0'); }, "no track table"},
        // libcdio reads a DAOX entry for every track of the CUEX: past the chunk.
        {"more tracks than the DAOX describes",
            [](std::string& t) {
                // Puts 150 more entries in after the first two, past the 8-byte chunk header. The
                // size becomes 32 + 1200 = 1232, or 04 D0, which the next two lines write. 154
                // entries are 77 pairs, one of them for the lead-in and lead-out, which gives the
                // 76 tracks of the message, while DAOX still describes one.
                t.insert(8 + 16, std::string(8 * 150, '\x01'));
                t[6] = static_cast<char>((32 + 1200) >> 8);
                t[7] = static_cast<char>((32 + 1200) & 0xFF);
            },
            "fewer than its 76 tracks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(image, nrgImage(8, c.damage));
        EXPECT_FALSE(OpenImageDisc(image, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // The footer pointing past the end, or far back into the audio.
    std::string image2 = nrgImage(8);
    // The offset fills the last eight bytes, highest first, so this one turns 0x4980 into
    // 0x7F004980, far past the end of an image of 18948 bytes.
    image2[image2.size() - 4] = '\x7F'; // offset 2^31 and more
    writeText(image, image2);
    EXPECT_FALSE(OpenImageDisc(image, error));
    EXPECT_NE(error.find("footer"), std::string::npos) << error;
    // A larger image, so that offset 0 is some 470000 bytes away from the footer. It lies within
    // the file, and has to be refused as too far back to be the table.
    std::string big = nrgImage(200);
    big.replace(big.size() - 8, 8, std::string(8, '\0'));
    writeText(image, big);
    EXPECT_FALSE(OpenImageDisc(image, error));
    EXPECT_NE(error.find("footer"), std::string::npos) << error;
}

} // namespace

namespace {

// libcdio's CD-Text reader, as for a CD in a drive: a Japanese block in
// Shift_JIS and a Latin-1 block both come out as UTF-8.
TEST(NeroImages, CdTextComesOutAsUtf8JapaneseIncluded)
{
    QTemporaryDir dir;
    const std::string image = dir.path().toStdString() + "/text.nrg";
    // The input is in the disc's own encoding and the expectation in UTF-8. The flag sets the
    // terminator, the character code and the double-byte mark in the packs together.
    const struct {
        std::string disc, track;
        bool japanese;
        const char *discUtf8, *trackUtf8;
    } cases[] = {
        {"\x96\xE9\x96\xBE\x82\xAF\x82\xCC\x83\x41\x83\x8B\x83\x6F\x83\x80", "\x92\xA9\x82\xCC\x8C\xF5", true,
            "夜明けのアルバム", "朝の光"},
        {"Caf\xE9 Album", "Light", false, "Café Album", "Light"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.discUtf8);
        // The empty second argument means no damage: the table goes in as built, with the CD-Text
        // chunk between DAOX and END!.
        writeText(image, nrgImage(8, {}, cdTextPacks(c.disc, c.track, c.japanese)));
        std::string error;
        const std::shared_ptr<Disc> disc = OpenImageDisc(image, error);
        ASSERT_TRUE(disc) << error;
        EXPECT_EQ(disc->text().disc.title, c.discUtf8);
        EXPECT_EQ(disc->text().track(1).title, c.trackUtf8);
    }
}

} // namespace

namespace {

// The locale settings a sheet's names are read in, set for one test.
class LocaleSettings {
public:
    // Saves the four variables, clears them and then sets two. The environment belongs to the
    // whole process, so the object has to live for as long as the code under test may read it.
    explicit LocaleSettings(const char* lang, const char* language = "")
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // Whether the variable was set is kept beside its value, since unset and empty are not
            // the same. The text is copied because getenv's pointer need not survive the unsetenv
            // that follows.
            saved_.emplace_back(value != nullptr, value != nullptr ? value : "");
            // LC_ALL and LC_CTYPE take precedence over LANG, so one left over from the user's
            // shell would override the language the test asks for.
            unsetenv(name);
        }
        setenv("LANG", lang, 1);
        setenv("LANGUAGE", language, 1);
    }
    ~LocaleSettings()
    {
        // Entry i of saved_ belongs to kNames[i], as the constructor filled it in that order. A
        // variable that was not set before is removed again and not left empty.
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i].first)
                setenv(kNames[i], saved_[i].second.c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }
    // A copy would restore the environment a second time, perhaps after someone else had changed
    // it.
    LocaleSettings(const LocaleSettings&) = delete;
    LocaleSettings& operator=(const LocaleSettings&) = delete;

private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG", "LANGUAGE"};
    std::vector<std::pair<bool, std::string>> saved_;
};

// Sheets as rippers on other systems write them: an Enhanced CD ripped by
// EAC (its data track last, under the last WAVE FILE, placed where it is on
// the CD: after the audio and the 11400 sectors between the sessions), and
// names in the code page of the ripper's system.
TEST(RealSheets, EnhancedCdsAndOtherCodePagesOpenOrSayWhy)
{
    // Each case writes a sheet under a given locale and opens it. Those that open are checked for
    // their table, title and last audio sector, and then played from track 2 to the end.
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // Two audio tracks of 75 sectors; every frame holds its own index.
    std::vector<std::int16_t> samples(150 * 588 * 2);
    for (std::size_t f = 0; f < samples.size() / 2; ++f) {
        // The index is split at 15 bits, so the left channel is never negative: frame 40000 is
        // 7232 and 1.
        samples[2 * f] = static_cast<std::int16_t>(f & 0x7FFF);
        samples[2 * f + 1] = static_cast<std::int16_t>(f >> 15);
    }
    // Writes sectors [first, end) of the shared samples as a WAV, so that what a track reads can
    // be compared with the same sectors in memory.
    const auto wav = [&](const std::string& name, std::int64_t first, std::int64_t end) {
        WriteAudioFile(folder + "/" + name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, Sectors(samples, first, end));
    };
    const auto sheet = [&](const std::string& name, const std::string& text) {
        writeText(folder + "/" + name, text);
        return folder + "/" + name;
    };
    const std::string twoTracks = "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n";
    // "Песня.wav", "Альбом" in CP1251; "夜明け.wav" in Shift_JIS.
    const std::string song1251 = "\xCF\xE5\xF1\xED\xFF.wav";
    const std::string album1251 = "\xC0\xEB\xFC\xE1\xEE\xEC";
    const std::string dawnSjis = "\x96\xE9\x96\xBE\x82\xAF.wav";
    // The data track is expected straight after the audio, at 150 and not at its place on the CD,
    // and one sector long, which is why these cases give 151 as the lead-out.
    const std::vector<DiscTrack> enhanced = {{1, 0, true}, {2, 75, true}, {3, 150, false}};
    const std::vector<DiscTrack> audioOnly = {{1, 0, true}, {2, 75, true}};

    struct Case {
        const char* name;
        const char* lang; // LANG; LC_ALL, LC_CTYPE and LANGUAGE unset
        std::function<std::string()> make;
        std::vector<DiscTrack> tracks; // empty: refused
        std::int32_t leadout;
        std::string title;               // the disc's, when it opens
        std::vector<std::string> reason; // every part in the refusal
    };
    const Case cases[] = {
        {"EAC image of an Enhanced CD: one WAV, data track past its end", "C.UTF-8",
            [&] {
                // The data track's INDEX 01 is 11550, or 02:34:00, while the WAV holds 150
                // sectors. Going past the file's end is a reason to refuse an audio track, but not
                // this one.
                wav("range.wav", 0, 150);
                return sheet("range.cue", "REM COMMENT \"ExactAudioCopy v1.6\"\nTITLE \"Enhanced\"\nFILE \"range.wav\" WAVE\n" + twoTracks
                    + "  TRACK 03 MODE1/2352\n    INDEX 01 " + CueTime(150 + 11400) + "\n");
            },
            enhanced, 151, "Enhanced", {}},
        {"EAC rip of an Enhanced CD: a WAV per track, MODE2 data track after the last", "C.UTF-8",
            [&] {
                wav("01.wav", 0, 75);
                wav("02.wav", 75, 150);
                // The times count from the start of the file they stand under, so the data track
                // is 75 + 11400 sectors into 02.wav and not into the disc.
                return sheet("tracks.cue", "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                           "FILE \"02.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n"
                                           "  TRACK 03 MODE2/2352\n    INDEX 01 " + CueTime(75 + 11400) + "\n");
            },
            enhanced, 151, "", {}},
        {"data track of 2048-byte sectors inside the WAV, with an INDEX 00", "C.UTF-8",
            [&] {
                wav("long.wav", 0, 150);
                // Here the data track lies inside the WAV. It starts at its INDEX 00, 00:01:50 or
                // sector 125, and not at the INDEX 01 at 135, so track 2 is left with 50 sectors
                // and the lead-out is 126.
                return sheet("inside.cue", "FILE \"long.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                           "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n"
                                           "  TRACK 03 MODE1/2048\n    INDEX 00 00:01:50\n    INDEX 01 00:01:60\n");
            },
            {{1, 0, true}, {2, 75, true}, {3, 125, false}}, 126, "", {}},
        {"CP1251 names on a Russian system", "ru_RU.UTF-8",
            [&] {
                wav("Песня.wav", 0, 150);
                // The file on disk has a UTF-8 name and the sheet has CP1251 bytes. They meet only
                // if the sheet is read in the code page that the Russian locale gives.
                return sheet("ru.cue", "TITLE \"" + album1251 + "\"\nFILE \"" + song1251 + "\" WAVE\n" + twoTracks);
            },
            audioOnly, 150, "Альбом", {}},
        {"Shift_JIS names on any system", "C.UTF-8",
            [&] {
                wav("夜明け.wav", 0, 150);
                // C.UTF-8 names no language, so this opens through CP932, the page that is tried
                // last under any locale.
                return sheet("ja.cue", "FILE \"" + dawnSjis + "\" WAVE\n" + twoTracks);
            },
            audioOnly, 150, "", {}},
        {"CP1251 names where the locale does not say", "C.UTF-8",
            [&] {
                wav("Песня.wav", 0, 150);
                // The same bytes as in the Russian case, but with only CP932 left to try, which
                // gives a name that no file has. The message must show the raw bytes and where it
                // looked, so the user can see the encoding is at fault.
                return sheet("unsaid.cue", "FILE \"" + song1251 + "\" WAVE\n" + twoTracks);
            },
            {}, 0, "", {"unsaid.cue", "\\xCF\\xE5\\xF1\\xED\\xFF.wav", "is not UTF-8", "CP932 (" + folder + "/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the image is made and kept to the end of the round, because the device
        // further down opens the sheet again and needs the same code pages.
        const LocaleSettings locale(c.lang);
        const std::string image = c.make();
        std::string error;
        const std::shared_ptr<Disc> disc = OpenImageDisc(image, error);
        if (c.tracks.empty()) {
            EXPECT_FALSE(disc);
            for (const std::string& part : c.reason)
                EXPECT_NE(error.find(part), std::string::npos) << "\"" << part << "\" not in: " << error;
            continue;
        }
        EXPECT_TRUE(disc) << error;
        // EXPECT and continue, so that one layout that fails to open does not hide the results of
        // the others.
        if (!disc)
            continue;
        const DiscToc& toc = disc->toc();
        ASSERT_EQ(toc.tracks.size(), c.tracks.size()) << DescribeDisc(*disc);
        for (std::size_t i = 0; i < c.tracks.size(); ++i) {
            EXPECT_EQ(toc.tracks[i].number, c.tracks[i].number);
            EXPECT_EQ(toc.tracks[i].startLsn, c.tracks[i].startLsn) << "track " << i + 1;
            EXPECT_EQ(toc.tracks[i].audio, c.tracks[i].audio) << "track " << i + 1;
        }
        EXPECT_EQ(toc.leadoutLsn, c.leadout);
        EXPECT_EQ(disc->text().disc.title, c.title);
        // The last audio track's last sector is the audio's.
        const std::int32_t last = toc.endLsn(1) - 1;
        std::vector<std::int16_t> read(588 * 2);
        // This is sector 149, or 124 where the data track starts at 125: the last one before the
        // data, which must still hold audio and not silence.
        ASSERT_TRUE(disc->readSectors(last, 1, read.data()));
        EXPECT_EQ(read, Sectors(samples, last, last + 1));

        // Track 2 plays to its end and the device stops there, as on the CD.
        const auto rig = DeviceRig::onImage(image);
        ASSERT_EQ(rig->send("set cdaudio time format tmsf").code, 0u);
        ASSERT_EQ(rig->send("play cdaudio from 2").code, 0u);
        rig->advance(500ms);
        // Half a second is 37.5 sectors, and the position shows the whole ones.
        EXPECT_EQ(rig->send("status cdaudio position").answer, "02:00:00:37");
        rig->advance(1500ms);
        // Two seconds have passed by now and track 2 lasts one at most. Running on into the data
        // track would leave the device playing.
        EXPECT_EQ(rig->send("status cdaudio mode").answer, "stopped");
    }
}

// The code pages the locale settings give, in the order they are tried.
TEST(RealSheets, TheLocaleSettingsGiveTheirCodePagesThenShiftJis)
{
    // The locale's own charset comes first, unless it is UTF-8, then the Windows page of LANG's
    // language, then those of the LANGUAGE list, and CP932 at the end. For Japanese the language
    // and the last resort are the same page, which is listed once.
    const struct {
        const char* lang;
        const char* language;
        std::vector<std::string> pages;
    } cases[] = {
        {"C.UTF-8", "", {"CP932"}},
        {"ru_RU.KOI8-R", "", {"KOI8-R", "CP1251", "CP932"}},
        {"en_GB.UTF-8", "pl:zh_TW", {"CP1252", "CP1250", "CP950", "CP932"}},
        {"ja_JP.UTF-8", "ja", {"CP932"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.language);
        const LocaleSettings locale(c.lang, c.language);
        EXPECT_EQ(sheet::LocaleCodePages(), c.pages);
    }
}

} // namespace
