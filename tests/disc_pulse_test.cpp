// A real audio path: PortAudioOutput plays a generated disc through ALSA's
// default device into a private PulseAudio null sink, and the sink's monitor
// is recorded. Skipped where PulseAudio cannot start.

#include "disc/CdAudioDevice.h"
#include "disc/DeviceFactory.h"
#include "disc/PortAudioOutput.h"
#include "support/DiscImage.h"
#include "support/HeardPosition.h"
#include "support/PulseNullSink.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace qorv;
using namespace qorv::test;

namespace {

std::string send(MciDevice& device, const char* command, std::uint32_t* code = nullptr)
{
    char answer[64] = {};
    const std::uint32_t result = device.sendString(command, answer, sizeof answer);
    if (code != nullptr)
        *code = result;
    return answer;
}

std::int32_t lsnOfMsf(const std::string& msf)
{
    return (std::stoi(msf.substr(0, 2)) * 60 + std::stoi(msf.substr(3, 2))) * 75 + std::stoi(msf.substr(6, 2)) - 150;
}

// The positions the device reports, every 20 ms, until it stops (8 s at most).
std::vector<PositionSample> samplePositionsWhilePlaying(MciDevice& device)
{
    std::vector<PositionSample> samples;
    const double deadline = PulseNullSink::steadySeconds() + 8;
    while (send(device, "status cdaudio mode") == "playing" && PulseNullSink::steadySeconds() < deadline) {
        const double before = PulseNullSink::steadySeconds();
        const std::string position = send(device, "status cdaudio position");
        samples.push_back({(before + PulseNullSink::steadySeconds()) / 2, lsnOfMsf(position)});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return samples;
}

// The sink started (else the test is skipped) and a device that plays a
// generated disc through PortAudio into it.
class PulseAudioPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!sink.start(why))
            GTEST_SKIP() << "PulseAudio null sink unavailable: " << why;
    }
    void openDevice(const ImageLayout& layout)
    {
        std::shared_ptr<Disc> disc = OpenImageDisc(WriteDiscImage(dir.path().toStdString(), "pulse", layout), error);
        ASSERT_TRUE(disc) << error;
        std::unique_ptr<PortAudioOutput> output = PortAudioOutput::create("", error);
        ASSERT_TRUE(output) << "PulseAudio runs, but PortAudio finds no output: " << error
                            << " (ALSA's pulse plugin, Debian package libasound2-plugins, routes ALSA's default device to it)";
        device = std::make_unique<CdAudioDevice>(nullptr, disc, std::move(output));
    }

    PulseNullSink sink;
    QTemporaryDir dir;
    std::string error;
    std::unique_ptr<CdAudioDevice> device;
};

TEST_F(PulseAudioPathTest, TheSinkHearsTheDiscAndThePositionFollowsWhatIsHeard)
{
    ImageLayout layout;
    layout.tracks = {{150, 0, true}, {75, 0, true}}; // 3 s
    ASSERT_NO_FATAL_FAILURE(openDevice(layout));
    CdAudioDevice& device = *this->device;

    ASSERT_TRUE(sink.startRecording(error)) << error;
    std::uint32_t code = 1;
    send(device, "play cdaudio", &code);
    ASSERT_EQ(code, 0u);
    const std::vector<PositionSample> samples = samplePositionsWhilePlaying(device);
    EXPECT_EQ(send(device, "status cdaudio mode"), "stopped");
    EXPECT_EQ(send(device, "status cdaudio position"), "00:04:74"); // the last sector, 224
    // The recording of the half second after the stop, whose start holds the
    // tail: as long as the recorder takes to deliver it, not a fixed pause.
    EXPECT_TRUE(sink.waitUntilRecorded(PulseNullSink::steadySeconds() + 0.5)) << "the recorder fell behind";
    const PulseNullSink::Recording recording = sink.stopRecording();

    // The recording holds the disc's frames in one unbroken run to the very
    // last one: the tail is heard. The monitor misses the first few ms of a
    // stream that starts on an idle sink (PulseAudio rewinds the sink to mix
    // it in early, and the monitor has already passed that stretch on; pacat
    // shows the same), so the run may begin a little after frame 1.
    const std::vector<std::int16_t>& r = recording.samples;
    std::size_t first = 0;
    while (first + 1 < r.size() && r[first] == 0 && r[first + 1] == 0)
        first += 2;
    ASSERT_LT(first, r.size()) << "the sink heard nothing";
    const std::uint32_t total = 225 * 588;
    std::uint32_t expected = FrameIndexOf(r[first], r[first + 1]);
    EXPECT_LE(expected, 4410u) << "more than 100 ms of the disc's start was not heard";
    std::printf("recording starts at disc frame %u (%.1f ms)\n", expected, expected * 1000.0 / 44100);
    std::size_t i = first;
    for (; i + 1 < r.size() && expected < total; i += 2, ++expected) {
        const std::uint32_t got = FrameIndexOf(r[i], r[i + 1]);
        if (got != expected) {
            ADD_FAILURE() << "recorded frame " << i / 2 << " plays disc frame " << got << ", expected " << expected;
            break;
        }
    }
    EXPECT_EQ(expected, total) << "the end of the disc was not heard";

    // Where the device said it was against what the sink was playing.
    const std::vector<double> errors = PositionErrorsMs(recording, samples);
    ASSERT_GT(errors.size(), samples.size() / 2);
    std::vector<double> sorted = errors;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::printf("position - heard over %zu samples: median %.1f ms, range %.1f .. %.1f ms (figures: disc_heard_bench)\n",
        sorted.size(), median, sorted.front(), sorted.back());
    // A loose bound that a position taken from frames queued, rather than
    // heard, breaks (it runs a whole ring buffer, seconds, ahead).
    EXPECT_LT(std::abs(median), 150.0);
}

// Every recording of one sink is measured from its own first frame: the
// positions sampled during a later recording fall inside that recording and
// are compared, as those of the first are.
TEST_F(PulseAudioPathTest, EachRecordingOfOneSinkComparesItsOwnSamples)
{
    ImageLayout layout;
    layout.tracks = {{150, 0, true}}; // 2 s
    ASSERT_NO_FATAL_FAILURE(openDevice(layout));
    CdAudioDevice& device = *this->device;
    send(device, "set cdaudio time format msf");

    for (int play = 1; play <= 2; ++play) {
        ASSERT_TRUE(sink.startRecording(error)) << error;
        send(device, "play cdaudio from 00:02:00");
        const std::vector<PositionSample> samples = samplePositionsWhilePlaying(device);
        EXPECT_TRUE(sink.waitUntilRecorded(PulseNullSink::steadySeconds() + 0.4)) << "the recorder fell behind";
        const PulseNullSink::Recording recording = sink.stopRecording();
        const std::vector<double> errors = PositionErrorsMs(recording, samples);
        // 2 s of sound sampled every 20 ms or so; the output's start-up
        // before the first sound is sampled too, but compares nothing.
        EXPECT_GE(errors.size(), 30u) << "play " << play << ": " << errors.size() << " of " << samples.size()
                                      << " samples compared";
    }
}

// A jump while the disc plays: the sink goes on from the old place straight
// into the target's first frame, with no stretch of silence between them,
// and the position never shows the old place once the command is sent: it
// stands at the target until the target is heard, and then follows it. The
// recorder asks for a long latency, as a desktop's idle sink has: a new
// stream for the jump was held there for 1.5 s and more, that much silence.
TEST_F(PulseAudioPathTest, AJumpWhilePlayingGoesStraightToTheTarget)
{
    ImageLayout layout;
    layout.tracks = {{75 * 20, 0, true}}; // 20 s
    ASSERT_NO_FATAL_FAILURE(openDevice(layout));
    CdAudioDevice& device = *this->device;
    send(device, "set cdaudio time format msf");

    ASSERT_TRUE(sink.startRecording(error, 2000)) << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    send(device, "play cdaudio from 00:02:00");
    // The old place plays (a new output's first stream may be held so long).
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    constexpr std::int32_t kTarget = 75 * 10; // 00:12:00
    std::uint32_t code = 1;
    send(device, "play cdaudio from 00:12:00", &code);
    ASSERT_EQ(code, 0u);
    std::vector<PositionSample> samples;
    const double until = PulseNullSink::steadySeconds() + 1.5;
    while (PulseNullSink::steadySeconds() < until) {
        const double before = PulseNullSink::steadySeconds();
        const std::string position = send(device, "status cdaudio position");
        samples.push_back({(before + PulseNullSink::steadySeconds()) / 2, lsnOfMsf(position)});
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    send(device, "stop cdaudio");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const PulseNullSink::Recording recording = sink.stopRecording();

    // The last frame of the old place, and what follows it.
    const std::vector<std::int16_t>& r = recording.samples;
    const auto targetFrame = static_cast<std::uint32_t>(kTarget * 588);
    std::size_t lastOld = r.size();
    std::size_t firstTarget = r.size();
    for (std::size_t i = 0; i + 1 < r.size(); i += 2) {
        const std::uint32_t frame = FrameIndexOf(r[i], r[i + 1]);
        if (frame != 0 && frame < targetFrame && firstTarget == r.size())
            lastOld = i;
        if (frame >= targetFrame && firstTarget == r.size())
            firstTarget = i;
    }
    ASSERT_LT(lastOld, r.size()) << "the old place was not heard";
    ASSERT_LT(firstTarget, r.size()) << "the target was not heard";
    EXPECT_EQ(FrameIndexOf(r[firstTarget], r[firstTarget + 1]), targetFrame) << "the target's first frame was not heard";
    const double silenceMs = static_cast<double>((firstTarget - lastOld) / 2 - 1) * 1000.0 / 44100;
    std::printf("between the old place and the target the sink played %.1f ms of silence\n", silenceMs);
    EXPECT_LT(silenceMs, 250.0);

    // From the command on, the device says the target (a press then goes to
    // the target's line), and then moves on from it.
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(samples.front().lsn, kTarget);
    for (const PositionSample& sample : samples)
        EXPECT_GE(sample.lsn, kTarget) << "the old place was reported after the jump";
    EXPECT_GT(samples.back().lsn, kTarget) << "the position did not move on from the target";
}

// A source that stops answering for 300 ms once (a disc read stuck on the
// output's thread, say) leaves the device without audio: the output counts
// the underflow, which "status cdaudio underflows" then reports.
TEST_F(PulseAudioPathTest, AnOutputThatRunsDryCountsItsUnderflows)
{
    struct StallingSource final : AudioSource {
        int calls = 0;
        void render(std::int16_t* interleaved, std::size_t frames) override
        {
            if (++calls == 100)
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::fill(interleaved, interleaved + frames * 2, std::int16_t{1000});
        }
        bool exhausted() const override { return false; }
    } source;
    std::unique_ptr<PortAudioOutput> output = PortAudioOutput::create("", error);
    ASSERT_TRUE(output) << error;
    const std::int64_t before = output->underflows();
    ASSERT_TRUE(output->start(source));
    const double until = PulseNullSink::steadySeconds() + 8;
    while (source.calls < 150 && PulseNullSink::steadySeconds() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    output->stop();
    ASSERT_GE(source.calls, 150) << "the output stopped asking for audio";
    EXPECT_GE(output->underflows() - before, 1);
}

} // namespace
