// The sound output made on a thread of its own while the program starts: the
// device answers at once, and only a play waits for the output.

#include "disc/CdAudioDevice.h"
#include "disc/DeferredOutput.h"
#include "support/FakeDisc.h"
#include "support/RecordingOutput.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>

using namespace std::chrono_literals;
using namespace qorv;
using namespace qorv::test;

namespace {

struct Reply {
    std::uint32_t code;
    std::string answer;
};

Reply send(MciDevice& device, const std::string& command)
{
    // Zeroed, so a device that writes nothing gives an empty answer; the text ends at the first
    // NUL.
    char answer[64] = {};
    const std::uint32_t code = device.sendString(command.c_str(), answer, sizeof answer);
    return {code, answer};
}

// A maker that hands over its output only once released.
struct HeldMaker {
    // Must stay declared before `released`, which is initialised from it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Not owned. It is set on the thread that runs the maker, so read it only after a play has
    // returned.
    RecordingOutput* made = nullptr;

    DeferredOutput::Maker maker()
    {
        // The lambda holds `this`, so the HeldMaker must stay in place and outlive the
        // DeferredOutput that it is given to.
        return [this]() -> std::unique_ptr<AudioOutput> {
            released.wait();
            auto output = std::make_unique<RecordingOutput>();
            made = output.get();
            return output;
        };
    }
};

// Runs `command` on another thread; empty when it has not answered in time.
std::optional<Reply> sendWithin(MciDevice& device, const std::string& command, std::chrono::milliseconds limit)
{
    auto reply = std::async(std::launch::async, [&device, command] { return send(device, command); });
    // The limit decides the result, not how long this function lasts: a late command is still
    // waited for.
    if (reply.wait_for(limit) != std::future_status::ready) {
        reply.wait(); // keep `device` in use until it answers
        return std::nullopt;
    }
    return reply.get();
}

TEST(DeferredOutputTest, TheDeviceAnswersWhileTheOutputIsMadeAndPlayWaitsForIt)
{
    // Declared before the device, so that it is destroyed after it.
    HeldMaker held;
    CdAudioDevice device(nullptr, std::make_shared<FakeDisc>(EvenToc(2, 750)),
        std::make_unique<DeferredOutput>(held.maker()));

    // What the window asks at start-up, and a stop, all with the output unmade.
    const std::pair<const char*, const char*> queries[] = {
        {"status cdaudio mode", "stopped"},
        {"status cdaudio position", "00:02:00"},
        {"status cdaudio number of tracks", "2"},
        {"stop cdaudio", ""},
    };
    for (const auto& [command, expected] : queries) {
        const std::optional<Reply> reply = sendWithin(device, command, 5s);
        ASSERT_TRUE(reply) << command << " waited for the sound output";
        EXPECT_EQ(reply->code, 0u) << command;
        EXPECT_EQ(reply->answer, expected) << command;
    }

    // On a thread of its own, because this thread has to release the output that play is waiting
    // for.
    auto play = std::async(std::launch::async, [&device] { return send(device, "play cdaudio"); });
    EXPECT_EQ(play.wait_for(100ms), std::future_status::timeout) << "play went ahead without an output";
    held.release.set_value();
    EXPECT_EQ(play.get().code, 0u);
    ASSERT_NE(held.made, nullptr);
    EXPECT_TRUE(held.made->started());
    // 588 frames are one disc sector at 44100 Hz (44100 / 75), so the position moves from 00:02:00
    // to 00:02:01.
    ASSERT_TRUE(held.made->pull(588));
    EXPECT_EQ(send(device, "status cdaudio position").answer, "00:02:01");
}

TEST(DeferredOutputTest, StopAndHeardFramesDoNotWaitAndAnOutputNeverUsedIsClosedOnDestruction)
{
    struct Counted final : AudioOutput {
        explicit Counted(int& closed) : closed_(closed) {}
        ~Counted() override { ++closed_; }
        bool start(AudioSource&) override { return true; }
        void stop() override {}
        std::int64_t heardFrames() const override { return 0; }
        std::string name() const override { return "counted"; }
        int& closed_;
    };
    // This and the promises come before the `destroyed` future, whose thread uses them by
    // reference.
    int closed = 0;
    std::promise<void> release;
    std::promise<void> asked;
    auto askedDone = asked.get_future();
    auto destroyed = std::async(std::launch::async, [&] {
        // get_future may be called once per promise; the capture does so here, before `asked` lets
        // the main thread go on to set the value.
        DeferredOutput output([&closed, released = release.get_future().share()]() -> std::unique_ptr<AudioOutput> {
            released.wait();
            return std::make_unique<Counted>(closed);
        });
        output.stop();
        EXPECT_EQ(output.heardFrames(), 0);
        // The last statement of the body: what follows on this thread is the destructor of
        // `output`, and that is what the 100 ms wait below watches.
        asked.set_value();
    });
    EXPECT_EQ(askedDone.wait_for(5s), std::future_status::ready) << "stop or heardFrames waited for the output";
    EXPECT_EQ(destroyed.wait_for(100ms), std::future_status::timeout) << "destroyed before its output was made";
    release.set_value();
    // Joins the thread's work, so `closed` can be read without a lock. A count of 1 means the
    // output was handed over and destroyed once.
    destroyed.get();
    EXPECT_EQ(closed, 1);
}

} // namespace
