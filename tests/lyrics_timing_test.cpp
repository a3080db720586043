// The recorder's GUI-free pieces: time shifts by the offsets, the settings in
// [Config], and the tap calibration's arithmetic.

#include "lyrics/TapCalibration.h"
#include "lyrics/TimingSettings.h"
#include "profile/Profile.h"
#include "profile/ProgramDirectory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Times are minutes, seconds and frames, 75 frames to the second, so 200 ms is 15 frames and
// 00:12:40 becomes 00:12:55.
TEST(ShiftTime, ByMillisecondsToTheNearestFrameNeverBeforeZero)
{
    // 14 ms is 1.05 frames and carries 00:12:74 into the next second; 6 ms is 0.45 frames and
    // rounds to none, 7 ms is 0.525 and rounds to one. Text of another shape, empty, two fields or
    // four, comes back unchanged.
    const struct {
        const char* time;
        int ms;
        const char* shifted;
    } cases[] = {
        {"00:12:40", 0, "00:12:40"},     {"00:12:40", 200, "00:12:55"},  {"00:12:40", -200, "00:12:25"},
        {"00:12:74", 14, "00:13:00"},    {"00:59:74", 1000, "01:00:74"}, {"00:00:05", -1000, "00:00:00"},
        {"00:00:00", 6, "00:00:00"},     {"00:00:00", 7, "00:00:01"},    {"", 500, ""},
        {"0:30", 500, "0:30"},           {"03:00:12:40", 500, "03:00:12:40"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qorv::ShiftTime(c.time, c.ms), c.shifted) << c.time << " " << c.ms;
}

TEST(TimingSettings, ReadFromConfigWithDefaultsForWhatIsMissingOrUnusable)
{
    QTemporaryDir directory;
    const std::string ini = qorv::ProfilePath(directory.path().toStdString(), qorv::kSettingsFileName);
    qorv::TimingSettings s = qorv::TimingSettings::Load(ini);
    EXPECT_EQ(s.tapOffsetMs, 0);
    EXPECT_EQ(s.displayOffsetMs, 0);
    EXPECT_EQ(s.jumpStepMs, 2000);

    s.tapOffsetMs = 120;
    s.displayOffsetMs = -250;
    s.jumpStepMs = 5000;
    ASSERT_TRUE(s.save(ini));
    EXPECT_EQ(qorv::ReadIniString("Config", "TapOffsetMs", "", ini), "120");
    EXPECT_EQ(qorv::ReadIniString("Config", "DisplayOffsetMs", "", ini), "-250");
    const qorv::TimingSettings back = qorv::TimingSettings::Load(ini);
    EXPECT_EQ(back.tapOffsetMs, 120);
    EXPECT_EQ(back.displayOffsetMs, -250);
    EXPECT_EQ(back.jumpStepMs, 5000);

    // Each text goes into both keys because their defaults differ, 0 and 2000. A number must fill
    // the whole value, so "12ms" is not read as 12, and "99999" is well formed but out of range.
    for (const char* bad : {"12ms", "", "99999", "-", "2.5", "0x10"}) {
        ASSERT_TRUE(qorv::WriteIniString("Config", "TapOffsetMs", bad, ini));
        ASSERT_TRUE(qorv::WriteIniString("Config", "JumpStepMs", bad, ini));
        const qorv::TimingSettings read = qorv::TimingSettings::Load(ini);
        EXPECT_EQ(read.tapOffsetMs, 0) << bad;
        EXPECT_EQ(read.jumpStepMs, 2000) << bad;
    }
    // The tick interval beside them is left alone.
    ASSERT_TRUE(qorv::WriteIniString("Config", "TimerInterval", "250", ini));
    // s still holds 120, -250 and 5000, so this save also replaces the last unusable texts.
    ASSERT_TRUE(s.save(ini));
    EXPECT_EQ(qorv::ReadIniString("Config", "TimerInterval", "", ini), "250");
}

TEST(TapCalibration, MedianAndSpreadOfTapMinusTheNearestStoredTime)
{
    // Stored character times 2 s apart; taps late by 4, 6, 5, 30 and 5 frames
    // (53, 80, 67, 400, 67 ms), one early by 2 frames, one too far from any.
    qorv::TapCalibration calibration({150, 300, 450, 600, 750, 900});
    EXPECT_FALSE(calibration.medianMs());
    const struct {
        // 630 lies 30 frames from 600 and counts; 1100 lies 200 frames past the last stored time
        // and is turned away, so it enters neither the count nor the median.
        int tap;
        bool counted;
    } taps[] = {{154, true}, {306, true}, {455, true}, {630, true}, {755, true}, {898, true}, {1100, false}};
    for (const auto& t : taps)
        EXPECT_EQ(calibration.addTap(t.tap), t.counted) << t.tap;
    EXPECT_EQ(calibration.taps(), 6);
    // Sorted: -27, 53, 67, 67, 80, 400 ms.
    EXPECT_EQ(calibration.medianMs(), 67);
    // The quarter points are 53 + 0.25 * 14 = 56.5 and 67 + 0.75 * 13 = 76.75, so the single tap
    // at 400 ms hardly widens the spread.
    EXPECT_EQ(calibration.spreadMs(), 10); // (77 - 57) / 2, between neighbours
}

} // namespace
