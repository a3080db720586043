// What the device plays is the disc: every frame pulled from the output is
// checked against the frame index the generated disc encodes in its samples.

#include "disc/CdAudioDevice.h"
#include "disc/DeviceFactory.h"
#include "support/AudioFiles.h"
#include "support/DiscImage.h"
#include "support/FakeDisc.h"
#include "support/RecordingOutput.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;
using namespace qorv;
using namespace qorv::test;

namespace {

constexpr std::size_t kPull = 4000; // not a multiple of a sector's 588 frames

struct Rig {
    explicit Rig(std::shared_ptr<Disc> disc)
    {
        auto out = std::make_unique<RecordingOutput>();
        output = out.get();
        device = std::make_unique<CdAudioDevice>(nullptr, std::move(disc), std::move(out));
    }
    std::uint32_t send(const char* command)
    {
        char answer[64];
        return device->sendString(command, answer, sizeof answer);
    }
    std::string position()
    {
        char answer[64] = {};
        device->sendString("status cdaudio position", answer, sizeof answer);
        return answer;
    }
    // Pulls `frames` (or to the end), each block once the reader has it.
    void pull(std::size_t frames = SIZE_MAX)
    {
        for (std::size_t done = 0; done < frames; done += kPull) {
            device->player().waitForBuffered(kPull, 5s);
            if (!output->pull(std::min(kPull, frames - done)))
                return;
        }
    }
    std::vector<std::uint32_t> recordedIndices() const
    {
        std::vector<std::uint32_t> indices;
        const auto& r = output->recorded();
        for (std::size_t i = 0; i + 1 < r.size(); i += 2)
            indices.push_back(FrameIndexOf(r[i], r[i + 1]));
        return indices;
    }

    RecordingOutput* output;
    std::unique_ptr<CdAudioDevice> device;
};

// The frame indices of sectors [first, end).
void appendSectors(std::vector<std::uint32_t>& indices, int first, int end)
{
    for (std::uint32_t i = static_cast<std::uint32_t>(first) * 588; i < static_cast<std::uint32_t>(end) * 588; ++i)
        indices.push_back(i);
}

// The recording is `expected`, then nothing but silence.
void expectRecording(const std::vector<std::uint32_t>& recorded, const std::vector<std::uint32_t>& expected)
{
    ASSERT_GE(recorded.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (recorded[i] != expected[i]) {
            ADD_FAILURE() << "frame " << i << " plays disc frame " << recorded[i] << ", expected " << expected[i];
            return;
        }
    }
    for (std::size_t i = expected.size(); i < recorded.size(); ++i)
        ASSERT_EQ(recorded[i], 0u) << "after the end, frame " << i;
}

struct ImageCase {
    const char* name;
    ImageLayout layout;
    const char* command;
    std::vector<std::pair<int, int>> sectors; // the runs of sectors that must be heard, in order
};

void PrintTo(const ImageCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlaybackOfImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(PlaybackOfImage, PlaysEveryAudioFrameOnceAndInOrder)
{
    QTemporaryDir dir;
    const ImageCase& c = GetParam();
    std::string error;
    const std::string directory = dir.path().toStdString();
    const std::string name = c.name;
    std::string image = name.rfind("toc", 0) == 0 ? WriteTocImage(directory, name, c.layout) : WriteDiscImage(directory, name, c.layout);
    if (name.rfind("flac", 0) == 0) // the BIN's audio as a rip, one FLAC file per track
        image = WriteFlacRip(directory, name + "-rip", c.layout, ReadBinSamples(directory + "/" + name + ".bin"));
    std::shared_ptr<Disc> disc = OpenImageDisc(image, error);
    ASSERT_TRUE(disc) << error;
    Rig rig(disc);
    ASSERT_EQ(rig.send("set cdaudio time format tmsf"), 0u);
    ASSERT_EQ(rig.send(c.command), 0u);
    rig.pull();

    std::vector<std::uint32_t> expected;
    for (const auto& [first, end] : c.sectors)
        appendSectors(expected, first, end);
    expectRecording(rig.recordedIndices(), expected);
    char lastTrack[8];
    std::snprintf(lastTrack, sizeof lastTrack, "%02d:", disc->toc().lastTrack());
    EXPECT_EQ(rig.position().substr(0, 3), lastTrack) << "the position stays on the last track at the end";
}

INSTANTIATE_TEST_SUITE_P(Images, PlaybackOfImage,
    ::testing::Values(
        ImageCase {"little_endian", {{{100, 0, true}, {80, 0, true}}, false, 0}, "play cdaudio", {{0, 180}}},
        ImageCase {"motorola", {{{100, 0, true}, {80, 0, true}}, true, 0}, "play cdaudio", {{0, 180}}},
        ImageCase {"data_track_skipped", {{{100, 0, true}, {60, 0, false}, {80, 0, true}}, false, 0}, "play cdaudio",
            {{0, 100}, {160, 240}}},
        // From track 2: its INDEX 01, past its pregap; track 3's pregap is
        // played as the end of track 2.
        ImageCase {"pregaps", {{{100, 0, true}, {100, 30, true}, {80, 20, true}}, false, 0}, "play cdaudio from 2",
            {{100, 280}}},
        ImageCase {"track_one_pregap", {{{100, 0, true}}, false, 150}, "play cdaudio from 1", {{150, 250}}},
        // A name starting "toc": written as a cdrdao .toc over a big-endian raw file.
        ImageCase {"toc_raw_big_endian", {{{100, 0, true}, {80, 0, true}}, false, 0}, "play cdaudio from 1", {{0, 180}}},
        // A name starting "flac": the BIN ripped to FLAC files, each track's
        // INDEX 00 pregap at the start of its file.
        ImageCase {"flac_rip", {{{100, 0, true}, {100, 30, true}, {80, 20, true}}, false, 0}, "play cdaudio", {{0, 280}}},
        ImageCase {"flac_rip_from_2", {{{100, 0, true}, {100, 30, true}, {80, 20, true}}, false, 0}, "play cdaudio from 2",
            {{100, 280}}},
        ImageCase {"flac_rip_from_inside_3", {{{100, 0, true}, {100, 30, true}, {80, 20, true}}, false, 0},
            "play cdaudio from 3:00:00:05", {{205, 280}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlaybackTest, ResumeContinuesFromTheSectorWhereItStopped)
{
    // 8 s: longer than the ring buffer, so it wraps around.
    Rig rig(std::make_shared<FakeDisc>(EvenToc(2, 300)));
    ASSERT_EQ(rig.send("set cdaudio time format tmsf"), 0u);
    ASSERT_EQ(rig.send("play cdaudio"), 0u);
    rig.pull(30000); // 51 sectors and 12 frames
    ASSERT_EQ(rig.send("stop cdaudio"), 0u);
    EXPECT_EQ(rig.position(), "01:00:00:51");
    ASSERT_EQ(rig.send("play cdaudio"), 0u);
    rig.pull();

    std::vector<std::uint32_t> expected;
    appendSectors(expected, 0, 600);
    expected.resize(30000);
    appendSectors(expected, 51, 600); // the sector that was being heard, again from its start
    expectRecording(rig.recordedIndices(), expected);
}

TEST(PlaybackTest, UnreadableSectorsPlayAsSilenceWithoutShiftingTheRest)
{
    auto disc = std::make_shared<FakeDisc>(EvenToc(2, 300));
    disc->setUnreadable({3, 4, 150, 599});
    Rig rig(disc);
    ASSERT_EQ(rig.send("play cdaudio"), 0u);
    rig.pull();

    std::vector<std::uint32_t> expected;
    appendSectors(expected, 0, 600);
    for (int sector : {3, 4, 150, 599})
        std::fill_n(expected.begin() + sector * 588, 588, 0u);
    expectRecording(rig.recordedIndices(), expected);
    EXPECT_GT(disc->reads(), 600 / 8); // the bad sectors were tried again
}

// A reader slower than real time: the output plays silence while it waits,
// and that silence must not move the reported position ahead of the audio.
TEST(PlaybackTest, PositionCountsOnlyDiscAudioWhenTheReaderFallsBehind)
{
    auto disc = std::make_shared<FakeDisc>(EvenToc(3, 100));
    disc->setReadDelay(20ms); // 8 sectors (107 ms of audio) per read
    Rig rig(disc);
    ASSERT_EQ(rig.send("set cdaudio time format msf"), 0u);
    ASSERT_EQ(rig.send("play cdaudio from 00:03:25"), 0u); // LSN 100: no frame encodes 0
    for (int i = 0; i < 40; ++i) {
        rig.output->pull(2000); // 45 ms of audio, pulled without waiting for the reader
        std::this_thread::sleep_for(2ms);
    }
    std::size_t audioFrames = 0;
    for (std::uint32_t index : rig.recordedIndices())
        audioFrames += index != 0 ? 1 : 0;
    ASSERT_GT(audioFrames, 0u);
    ASSERT_LT(audioFrames, rig.recordedIndices().size()) << "the reader never fell behind";
    const int sector = 100 + static_cast<int>(audioFrames / 588) + 150;
    char expected[16];
    std::snprintf(expected, sizeof expected, "%02d:%02d:%02d", sector / 75 / 60, sector / 75 % 60, sector % 75);
    EXPECT_EQ(rig.position(), expected);
}

} // namespace
