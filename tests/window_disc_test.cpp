// The lyrics clock and the playback commands on the real CD audio device,
// playing a generated disc image through a silent output whose time the test
// moves by hand: the run-out restart at the disc's end, and pause then play.

#include "disc/CdAudio.h"
#include "support/DeviceRig.h"
#include "support/DiscImage.h"
#include "window/FormMain.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using qorv::FormMain;

namespace {

class WindowOnDisc : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory.isValid());
        // Three tracks of 2 s (150 sectors of 1/75 s).
        const std::string cue = qorv::test::WriteDiscImage(directory.path().toStdString(), "disc",
                                                           {{{150}, {150}, {150}}});
        rig = qorv::test::DeviceRig::onImage(cue);
        cd = std::make_unique<qorv::CdAudio>(rig->device());
        window = std::make_unique<FormMain>(*cd, directory.path().toStdString(), [] {});
        window->timer1()->stop();
        window->setMonotonicClock([this] { return nowMs; });
        ASSERT_EQ(window->lastTrackIndex(), 2);
    }

    // Lets `time` pass on the disc and on the window's clock, one tick every 100 ms.
    void play(std::chrono::milliseconds time)
    {
        for (; time > 0ms; time -= 100ms) {
            rig->advance(100ms);
            nowMs += 100;
            window->timer1Tick();
        }
    }
    QString nowTime() const { return window->labelNowTime()->text(); }
    int track() { return cd->GetNowTrack(); }

    QTemporaryDir directory;
    std::unique_ptr<qorv::test::DeviceRig> rig;
    std::unique_ptr<qorv::CdAudio> cd;
    std::unique_ptr<FormMain> window;
    std::int64_t nowMs = 0;
};

TEST_F(WindowOnDisc, TheDiscThatPlaysToItsEndStartsAgainFromTrackOne)
{
    window->commandMusicList(2)->click();
    window->timer1Tick();
    EXPECT_EQ(track(), 3);
    play(2500ms); // past the disc's end: the position stays on its last frame
    EXPECT_EQ(track(), 3);
    EXPECT_FALSE(window->commandPlay()->isEnabled());
    play(std::chrono::milliseconds(FormMain::kRunOutStillMs));
    EXPECT_EQ(track(), 1) << "restarted";
    play(500ms);
    EXPECT_EQ(track(), 1);
    EXPECT_GT(nowTime(), QStringLiteral("00:00:20")) << "and plays on";
    EXPECT_FALSE(window->commandPlay()->isEnabled());
}

TEST_F(WindowOnDisc, PauseThenPlayGoesOnFromThePause)
{
    window->commandMusicList(1)->click();
    window->timer1Tick();
    play(1000ms);
    window->commandTeishi()->click();
    window->timer1Tick();
    const QString paused = nowTime();
    EXPECT_EQ(track(), 2);
    play(3000ms);
    EXPECT_EQ(nowTime(), paused);

    window->commandPlay()->click();
    window->timer1Tick(); // no time has passed: the same frame as at the pause
    EXPECT_EQ(nowTime(), paused);
    play(300ms);
    EXPECT_EQ(track(), 2);
    EXPECT_GT(nowTime(), paused);
}

} // namespace
