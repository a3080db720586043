// The CD audio device on generated disc images through real libcdio, played
// through a NullOutput on a manual clock.

#include "disc/MciDevice.h"
#include "support/DeviceRig.h"
#include "support/DiscImage.h"
#include "support/FakeDisc.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <regex>
#include <thread>

using namespace std::chrono_literals;
using namespace qorv;
using namespace qorv::test;

namespace {

// Drives a CD audio device with text commands and checks the error number and answer that come
// back. The fixture writes a three-track image and opens rig_ on it; its tests send commands
// through that rig, move the manual clock with advance(), then ask for position and mode. Time
// passes for playback only through advance(), so positions can be compared to the exact frame.
// Tests that need another layout, no disc, a removable disc or a slow one build a rig of their
// own. The time format is state of the device: it starts as MSF, so tests that expect
// track-relative answers set TMSF first.
class DeviceTest : public ::testing::Test {
protected:
    // Three audio tracks of 3 s, 2 s and 2 s; track 2 has a 1 s pregap.
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to use an
        // empty rig_.
        ASSERT_TRUE(dir_.isValid());
        ImageLayout layout;
        layout.tracks = {{225, 0, true}, {150, 75, true}, {150, 0, true}};
        rig_ = DeviceRig::onImage(image(layout));
    }

    // The files go to the fixture's folder under `stem`. Tests that write a further image pass a
    // stem of their own, so that it does not take the place of the "disc" files rig_ was opened
    // on.
    std::string image(const ImageLayout& layout, const std::string& stem = "disc")
    {
        return WriteDiscImage(dir_.path().toStdString(), stem, layout);
    }

    Reply send(std::string_view command) { return rig_->send(command); }
    // Drops the code, so a failed query shows up as an empty string. The text follows the time
    // format set last.
    std::string position() { return send("status cdaudio position").answer; }

    // Declared before rig_ so that it is destroyed after it: the rig lets go of the image before
    // the folder is deleted.
    QTemporaryDir dir_;
    std::unique_ptr<DeviceRig> rig_;
};

// The tracks start at sectors 0, 225 and 375 and the lead-out is at 525. Positions include the 150
// sectors of lead-in, lengths do not.
TEST_F(DeviceTest, StatusAnswersHaveExactFormats)
{
    const std::regex msf("\\d\\d:\\d\\d:\\d\\d");
    const std::regex tmsf("\\d\\d:\\d\\d:\\d\\d:\\d\\d");

    // Before any play: the start of track 1, absolute in MSF with the lead-in.
    EXPECT_EQ(send("status cdaudio position").answer, "00:02:00");
    // 524 sectors are 6 x 75 + 74, hence six seconds and 74 frames.
    EXPECT_EQ(send("status cdaudio length").answer, "00:06:74"); // 525 sectors - 1
    EXPECT_EQ(send("status cdaudio number of tracks").answer, "3");
    EXPECT_EQ(send("status cdaudio time format").answer, "msf");
    EXPECT_EQ(send("status cdaudio underflows").answer, "0"); // a silent output never runs dry

    ASSERT_EQ(send("set cdaudio time format tmsf").code, 0u);
    EXPECT_EQ(send("status cdaudio position").answer, "01:00:00:00");
    EXPECT_EQ(send("status cdaudio length").answer, "00:06:74"); // always MSF
    // A track's length runs to the next track's INDEX 01, so track 2's pregap counts to track 1.
    EXPECT_EQ(send("status cdaudio length track 1").answer, "00:03:00");
    // From sector 375 to the lead-out at 525 are 150 sectors, exactly 2 s. A track's length is not
    // shortened by one frame, unlike the disc's.
    EXPECT_EQ(send("status cdaudio length track 3").answer, "00:02:00");
    EXPECT_EQ(send("status cdaudio length track 4").code, mci_error::kParameterOutOfRange);
    EXPECT_EQ(send("status cdaudio time format").answer, "tmsf");

    ASSERT_EQ(send("play cdaudio").code, 0u);
    rig_->advance(1500ms);
    // Both formats are read without moving the clock in between, so the two answers describe the
    // same sector. 1.5 s are 112.5 sectors; the half is dropped, and 112 is 1 s and 37 frames, in
    // track 1 or added to the lead-in.
    const std::string tmsfAnswer = position();
    EXPECT_TRUE(std::regex_match(tmsfAnswer, tmsf)) << tmsfAnswer;
    ASSERT_EQ(send("set cdaudio time format msf").code, 0u);
    const std::string msfAnswer = position();
    EXPECT_TRUE(std::regex_match(msfAnswer, msf)) << msfAnswer;
    EXPECT_EQ(msfAnswer, "00:03:37"); // 1.5 s after 00:02:00
    EXPECT_EQ(tmsfAnswer, "01:00:01:37");
}

// One transport scenario, step by step: each row is a command or a stretch of
// time, and the TMSF position and mode that follow it.
struct Step {
    const char* command; // nullptr: let `time` pass
    // Read only when `command` is nullptr; rows with a command carry 0ms because the clock stands
    // still for them.
    std::chrono::milliseconds time;
    const char* position;
    const char* mode;
};

// The rows are one continuous run on one device, so each starts from what the row before left, and
// moving or inserting one changes what later rows must expect. For example, play resumes at 1 s,
// 1200 ms add 90 sectors and give 165, which is 2 s and 15 frames; another 800 ms add 60 and reach
// 225, the first sector of track 2.
TEST_F(DeviceTest, TransportFollowsPlayStopResumeAndTheDiscsEnd)
{
    const Step steps[] = {
        {"set cdaudio time format tmsf", 0ms, "01:00:00:00", "stopped"},
        {"play cdaudio", 0ms, "01:00:00:00", "playing"},
        {nullptr, 1000ms, "01:00:01:00", "playing"},
        {"stop cdaudio", 0ms, "01:00:01:00", "stopped"},
        {nullptr, 2000ms, "01:00:01:00", "stopped"}, // stopped: time passes, the position does not
        {"play cdaudio", 0ms, "01:00:01:00", "playing"}, // resumes where it stopped
        {nullptr, 1200ms, "01:00:02:15", "playing"},
        {nullptr, 800ms, "02:00:00:00", "playing"}, // 3 s in: track 2
        {"play cdaudio from 3", 0ms, "03:00:00:00", "playing"},
        {nullptr, 1000ms, "03:00:01:00", "playing"},
        {"play cdaudio from 2", 0ms, "02:00:00:00", "playing"},
        // Track 2's last second is track 3's pregap: it still counts as track 2.
        {nullptr, 1500ms, "02:00:01:37", "playing"},
        {nullptr, 500ms, "03:00:00:00", "playing"},
        // Past the disc's end: stopped on the last sector.
        {nullptr, 5000ms, "03:00:01:74", "stopped"},
        {"play cdaudio from 1", 0ms, "01:00:00:00", "playing"},
        {"stop cdaudio", 0ms, "01:00:00:00", "stopped"},
        // A seek stops a playing disc and stands where it says; play goes on from there.
        {"play cdaudio from 3", 0ms, "03:00:00:00", "playing"},
        {nullptr, 1000ms, "03:00:01:00", "playing"},
        {"seek cdaudio to 3", 0ms, "03:00:00:00", "stopped"},
        {nullptr, 1000ms, "03:00:00:00", "stopped"},
        {"play cdaudio", 0ms, "03:00:00:00", "playing"},
        {nullptr, 500ms, "03:00:00:37", "playing"},
        {"seek cdaudio to 02:00:01:00", 0ms, "02:00:01:00", "stopped"},
        {"play cdaudio", 0ms, "02:00:01:00", "playing"},
    };
    for (const Step& step : steps) {
        // Names the row in a failure message, since the checks below are the same lines for every
        // row.
        SCOPED_TRACE(step.command != nullptr ? step.command : "time passes");
        if (step.command != nullptr)
            ASSERT_EQ(send(step.command).code, 0u);
        else
            rig_->advance(step.time);
        // Asking for position and mode does not disturb the run: the clock is manual, so the
        // queries take no playing time.
        EXPECT_EQ(position(), step.position);
        EXPECT_EQ(send("status cdaudio mode").answer, step.mode);
    }
}

// The last frame is left out of the sum: 4500 + 76 sectors make 4576, less one is 4575, which is
// 61 x 75 and so 01:01:00.
TEST_F(DeviceTest, LengthIsLeadOutMinusFirstTrackMinusOneFrame)
{
    struct Case {
        // Also the stem of the image's files, so names must differ from each other and from "disc"
        // and be fit for a file name.
        const char* name;
        ImageLayout layout;
        const char* length;
    };
    const Case cases[] = {
        {"one-second", {{{75, 0, true}}, false, 0}, "00:00:74"},
        {"two-tracks", {{{4500, 0, true}, {76, 0, true}}, false, 0}, "01:01:00"},
        // Track 1 starts after a 2 s INDEX 00: the length counts from its INDEX 01.
        {"lead-pregap", {{{150, 0, true}}, false, 150}, "00:01:74"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A rig for each layout; the fixture's own rig_ takes no part here.
        const auto rig = DeviceRig::onImage(image(c.layout, c.name));
        EXPECT_EQ(rig->send("status cdaudio length").answer, c.length);
    }
}

// The position query has to answer in TMSF, which shows that the oddly spaced set command took
// effect and did not merely return 0.
TEST_F(DeviceTest, CommandsAreReadWithoutCaseAndAcrossRunsOfBlanks)
{
    EXPECT_EQ(send("  SET   CDAudio\ttime   FORMAT   TMSF ").code, 0u);
    EXPECT_EQ(send("Status CDAUDIO Position").answer, "01:00:00:00");
    EXPECT_EQ(send("status cdaudio   number   of tracks").answer, "3");
    EXPECT_EQ(send("PLAY cdaudio FROM 2").code, 0u);
    EXPECT_EQ(position(), "02:00:00:00");
}

// The number tells which check refused the command. Text that is no plain number, such as "two" or
// "-1", is a bad integer, while a readable number that names no place on the disc, such as 0 or 4,
// is out of range. 3:00:02:00 lies 150 sectors into a track of 150, which is sector 525, the
// lead-out itself; 1:00:60:00 fails on its seconds.
TEST_F(DeviceTest, RejectedCommandsReturnThePlatformsNumberAndAnEmptyAnswer)
{
    struct Case {
        const char* command;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"", mci_error::kMissingCommandString},
        {"eject cdaudio", mci_error::kUnrecognizedCommand},
        {"status cdaudio volume", mci_error::kUnrecognizedKeyword},
        {"status cdaudio", mci_error::kMissingParameter},
        {"play cdaudio to 2", mci_error::kUnrecognizedKeyword},
        {"play cdaudio from 2 to 3", mci_error::kUnrecognizedKeyword},
        {"stop cdaudio now", mci_error::kUnrecognizedKeyword},
        {"set cdaudio door open", mci_error::kUnrecognizedKeyword},
        {"set cdaudio time format frames", mci_error::kBadTimeFormat},
        {"status waveaudio position", mci_error::kInvalidDeviceName},
        {"play", mci_error::kInvalidDeviceName},
        {"play cdaudio from", mci_error::kMissingParameter},
        {"play cdaudio from two", mci_error::kBadInteger},
        {"play cdaudio from -1", mci_error::kBadInteger},
        {"play cdaudio from 0", mci_error::kParameterOutOfRange},
        {"play cdaudio from 4", mci_error::kParameterOutOfRange},
        {"play cdaudio from 99", mci_error::kParameterOutOfRange},
        {"play cdaudio from 1:00:60:00", mci_error::kParameterOutOfRange},
        {"play cdaudio from 3:00:02:00", mci_error::kParameterOutOfRange}, // past the lead-out
        {"seek cdaudio", mci_error::kMissingParameter},
        {"seek cdaudio to", mci_error::kMissingParameter},
        {"seek cdaudio from 2", mci_error::kUnrecognizedKeyword},
        {"seek cdaudio to 2 now", mci_error::kUnrecognizedKeyword},
        {"seek cdaudio to 4", mci_error::kParameterOutOfRange},
        {"seek cdaudio to two", mci_error::kBadInteger},
    };
    // In TMSF a bare number after "from" or "to" is a track, which the rows with 0, 4 and 99
    // depend on.
    ASSERT_EQ(send("set cdaudio time format tmsf").code, 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const Reply reply = send(c.command);
        EXPECT_EQ(reply.code, c.code);
        // A refusal carries its meaning in the number alone; no partial answer or message text
        // comes with it.
        EXPECT_EQ(reply.answer, "");
    }
    // None of them moved the transport.
    EXPECT_EQ(position(), "01:00:00:00");
    // The position alone would not show a wrongly started play, as no time has passed since the
    // commands.
    EXPECT_EQ(send("status cdaudio mode").answer, "stopped");
}

// How a time is read depends on the format in force: under TMSF the first field is the track,
// under MSF the whole value is an address on the disc that includes the lead-in.
TEST_F(DeviceTest, PlayFromTakesATimeWithinATrackOrOnTheDisc)
{
    ASSERT_EQ(send("set cdaudio time format tmsf").code, 0u);
    EXPECT_EQ(send("play cdaudio from 2:00:01:05").code, 0u);
    EXPECT_EQ(position(), "02:00:01:05");
    // Zero-padded, as the window's jumps send it; a stop at once (a jump
    // while paused) leaves the disc at the new place.
    EXPECT_EQ(send("play cdaudio from 01:00:02:40").code, 0u);
    EXPECT_EQ(send("stop cdaudio").code, 0u);
    EXPECT_EQ(position(), "01:00:02:40");
    EXPECT_EQ(send("status cdaudio mode").answer, "stopped");
    ASSERT_EQ(send("set cdaudio time format msf").code, 0u);
    // Fields left off at the end count as zero: 0:05 is five seconds and no frames.
    EXPECT_EQ(send("play cdaudio from 0:05").code, 0u); // 3 s after track 1's 00:02:00
    EXPECT_EQ(position(), "00:05:00");
    // 1 s and 74 frames are 149 sectors, one short of the 150 at which track 1 begins.
    EXPECT_EQ(send("play cdaudio from 0:01:74").code, mci_error::kParameterOutOfRange); // in the lead-in
}

// The size passed counts the terminating NUL, so an answer of 11 characters needs 12 bytes.
TEST_F(DeviceTest, AnAnswerThatDoesNotFitTheBufferFailsInsteadOfBeingCut)
{
    ASSERT_EQ(send("set cdaudio time format tmsf").code, 0u);
    char exact[12]; // "01:00:00:00" and its NUL
    EXPECT_EQ(rig_->device().sendString("status cdaudio position", exact, sizeof exact), 0u);
    EXPECT_STREQ(exact, "01:00:00:00");
    // One byte too few, and left uninitialised: the empty string checked below proves that the
    // device writes the terminator even when it fails.
    char small[11];
    EXPECT_EQ(rig_->device().sendString("status cdaudio position", small, sizeof small), mci_error::kParameterOverflow);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(rig_->device().sendString("status cdaudio position", nullptr, 0), mci_error::kParameterOverflow);
    // With no buffer, only a command that has something to answer fails; stop has an empty answer
    // and succeeds.
    EXPECT_EQ(rig_->device().sendString("stop cdaudio", nullptr, 0), 0u);
}

// The data track counts as a track but takes no playing time. From track 1, 2500 ms are 187 whole
// sectors; 150 of them fill track 1 and the other 37 are already in track 3.
TEST_F(DeviceTest, BigEndianImageAndDataTracksAnswerLikeAnyOther)
{
    ImageLayout layout;
    layout.bigEndian = true;
    layout.tracks = {{150, 0, true}, {150, 0, false}, {150, 0, true}};
    const auto rig = DeviceRig::onImage(image(layout, "motorola"));
    EXPECT_EQ(rig->send("status cdaudio number of tracks").answer, "3");
    ASSERT_EQ(rig->send("set cdaudio time format tmsf").code, 0u);
    ASSERT_EQ(rig->send("play cdaudio from 1").code, 0u);
    rig->advance(2500ms); // runs over the data track into track 3
    EXPECT_EQ(rig->send("status cdaudio position").answer, "03:00:00:37");
    // A data track as the start: playback begins at the next audio track.
    ASSERT_EQ(rig->send("play cdaudio from 2").code, 0u);
    EXPECT_EQ(rig->send("status cdaudio position").answer, "03:00:00:00");
}

// What concerns the device itself (open, close, time format, mode, media present, underflows)
// still succeeds; what needs a table of contents or a transport fails as not ready.
TEST(DeviceNoDiscTest, AnswersAsADeviceWithNoDisc)
{
    struct Case {
        const char* command;
        std::uint32_t code;
        const char* answer;
    };
    const Case cases[] = {
        {"open cdaudio", 0, ""},
        {"set cdaudio time format tmsf", 0, ""},
        {"status cdaudio number of tracks", mci_error::kDeviceNotReady, ""},
        {"status cdaudio length", mci_error::kDeviceNotReady, ""},
        {"status cdaudio position", mci_error::kDeviceNotReady, ""},
        {"status cdaudio mode", 0, "not ready"},
        {"status cdaudio media present", 0, "false"},
        {"status cdaudio underflows", 0, "0"},
        {"play cdaudio", mci_error::kDeviceNotReady, ""},
        {"play cdaudio from 1", mci_error::kDeviceNotReady, ""},
        {"stop cdaudio", mci_error::kDeviceNotReady, ""},
        {"seek cdaudio to 1", mci_error::kDeviceNotReady, ""},
        {"close cdaudio", 0, ""},
    };
    QTemporaryDir dir;
    // Nothing writes this file, so opening the disc fails while the rig itself is still made.
    const auto rig = DeviceRig::onImage(dir.path().toStdString() + "/missing.cue");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const Reply reply = rig->send(c.command);
        EXPECT_EQ(reply.code, c.code);
        EXPECT_EQ(reply.answer, c.answer);
    }
}

// Closing forgets the transport: after the reopen the disc is stopped at track 1, not at the half
// second it had reached.
TEST_F(DeviceTest, CloseReleasesTheDiscAndOpenTakesItAgain)
{
    ASSERT_EQ(send("play cdaudio").code, 0u);
    rig_->advance(500ms);
    ASSERT_EQ(send("close cdaudio").code, 0u);
    EXPECT_EQ(send("status cdaudio position").code, mci_error::kDeviceNotReady);
    ASSERT_EQ(send("open cdaudio").code, 0u);
    EXPECT_EQ(position(), "00:02:00");
    EXPECT_EQ(send("status cdaudio mode").answer, "stopped");
}

TEST(DeviceDiscRemovalTest, ADiscTakenOutWhilePlayingAnswersAsNoDiscAndPlaysAgainWhenBack)
{
    std::shared_ptr<FakeDisc> disc = std::make_shared<FakeDisc>(EvenToc(2, 750));
    bool inserted = true;
    // Captures by reference, so the test can change what the next opening finds while the rig is
    // in use. A null result with a reason means no disc.
    DeviceRig rig([&](std::string& reason) -> std::shared_ptr<Disc> {
        if (!inserted) {
            reason = "no disc";
            return nullptr;
        }
        return disc;
    });
    ASSERT_EQ(rig.send("set cdaudio time format tmsf").code, 0u);
    ASSERT_EQ(rig.send("play cdaudio").code, 0u);
    rig.advance(500ms);

    // Both steps are needed: the first makes reads fail on the disc the device already holds, the
    // second makes a new opening find nothing.
    disc->remove();
    inserted = false;
    // The reader sees the failures, retries, plays silence, then finds the
    // disc gone; the ring still held buffered audio, so let a few seconds pass.
    rig.advance(6000ms);
    for (const char* query : {"status cdaudio position", "status cdaudio length", "status cdaudio number of tracks"}) {
        SCOPED_TRACE(query);
        EXPECT_EQ(rig.send(query).code, mci_error::kDeviceNotReady);
    }
    EXPECT_EQ(rig.send("status cdaudio mode").answer, "not ready");
    EXPECT_EQ(rig.send("play cdaudio").code, mci_error::kDeviceNotReady);

    // Three tracks instead of two, so that the count checked at the end can only come from the new
    // disc's table.
    disc = std::make_shared<FakeDisc>(EvenToc(3, 750));
    inserted = true;
    // No open command comes before this: play by itself takes up the disc that is back.
    ASSERT_EQ(rig.send("play cdaudio from 3").code, 0u);
    rig.advance(1000ms);
    EXPECT_EQ(rig.send("status cdaudio position").answer, "03:00:01:00");
    EXPECT_EQ(rig.send("status cdaudio number of tracks").answer, "3");
}

TEST(DeviceSlowDiscTest, CommandsAndQueriesDoNotWaitForARead)
{
    auto disc = std::make_shared<FakeDisc>(EvenToc(1, 750));
    DeviceRig rig([disc](std::string&) -> std::shared_ptr<Disc> { return disc; });
    // Must come before play, so that the reader's first read is already caught.
    disc->hold();
    ASSERT_EQ(rig.send("play cdaudio").code, 0u);
    // Waits in real time, because the reader runs on its own thread and the manual clock does not
    // drive it. The loop gives up after 5000 sleeps of at least 1 ms.
    for (int i = 0; i < 5000 && disc->heldReads() == 0; ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(disc->heldReads(), 1) << "the reader never started a read";

    // The read is still under way through all of these.
    EXPECT_EQ(rig.send("status cdaudio position").answer, "00:02:00");
    EXPECT_EQ(rig.send("stop cdaudio").code, 0u);
    EXPECT_EQ(rig.send("play cdaudio").code, 0u);
    EXPECT_EQ(rig.send("close cdaudio").code, 0u);
    EXPECT_EQ(rig.send("open cdaudio").code, 0u);
    EXPECT_EQ(rig.send("play cdaudio").code, 0u);
    EXPECT_GE(disc->heldReads(), 1) << "a command waited for the read to end";

    // Released before the clock moves, so there is audio to play; 500 ms are then 37 whole sectors
    // past the start.
    disc->release();
    rig.advance(500ms);
    EXPECT_EQ(rig.send("status cdaudio position").answer, "00:02:37");
}

} // namespace
