/*
 * Checks how CdAudio turns a device's text answers into track numbers and times, with the device
 * scripted per command string. SendMciString brings an answer into a fixed block of 64 characters
 * filled up with NULs, and the queries take their numbers and eight-character times from such
 * answers. Expected strings therefore spell out their NULs, because comparing std::string counts
 * them. A command with no scripted reply fails, which stands for a missing disc. The last test
 * covers the reading of leading digits on its own.
 */
#include "disc/CdAudio.h"
#include "disc/NumericValue.h"
#include "support/FakeMciDevice.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace std::string_literals;
using qorv::CdAudio;
using qorv::test::FakeMciDevice;

namespace {

// The text may have at most kAnswerLength characters; a longer one would make the unsigned
// subtraction wrap round to a huge count.
std::string padded(const std::string& text)
{
    return text + std::string(CdAudio::kAnswerLength - text.size(), '\0');
}

// A device that ignores the length it is given and fills all 64 characters.
class OverfillingDevice : public qorv::MciDevice {
public:
    std::uint32_t sendString(std::string_view, char* answer, unsigned answerLength) override
    {
        // No NUL is written, yet the call reports success, so the caller has to end the text
        // itself.
        std::memset(answer, '7', answerLength);
        return 0;
    }
};

TEST(CdAudioSend, AnswerIsAlways64CharactersTextThenNuls)
{
    FakeMciDevice device;
    CdAudio cd(device);
    // 63 characters are the most that leave room for a NUL in 64. The last text has 73 and is cut
    // to "abcdefghij" and 53 of the x's.
    const std::string longest(63, 'x');
    for (const std::string& text : {""s, "01:00:00:00"s, longest, "abcdefghij"s + longest}) {
        device.setReply("status cdaudio position", text);
        // Old contents must be replaced, not added to.
        std::string answer = "left over";
        EXPECT_EQ(cd.SendMciString("status cdaudio position", answer), 0u);
        EXPECT_EQ(answer, padded(text.substr(0, 63))) << text;
    }
}

TEST(CdAudioSend, FailedCommandGivesNulAnswerAndItsErrorCode)
{
    FakeMciDevice device;
    CdAudio cd(device);
    std::string answer;
    // Nothing is scripted for this command yet, so the fake refuses it.
    EXPECT_EQ(cd.SendMciString("status cdaudio length", answer), qorv::mci_error::kDeviceNotReady);
    EXPECT_EQ(answer, std::string(64, '\0'));

    // Text the device leaves behind on a failure is not an answer.
    device.setReply("status cdaudio length", "52:37:45", qorv::mci_error::kUnrecognizedKeyword);
    EXPECT_EQ(cd.SendMciString("status cdaudio length", answer), qorv::mci_error::kUnrecognizedKeyword);
    EXPECT_EQ(answer, std::string(64, '\0'));
    // The query sends the same failing command and so gives eight NULs, not the leftover 52:37:45.
    EXPECT_EQ(cd.GetTotalTime(), std::string(8, '\0'));
}

TEST(CdAudioSend, LastCharacterEndsTheTextEvenFromAnOverfillingDevice)
{
    OverfillingDevice device;
    CdAudio cd(device);
    std::string answer;
    cd.SendMciString("status cdaudio position", answer);
    // The 64th character is overwritten with NUL, at the cost of the device's last one.
    EXPECT_EQ(answer, std::string(63, '7') + '\0');
}

TEST(CdAudioCommands, WrappersSendTheirExactStrings)
{
    FakeMciDevice device;
    CdAudio cd(device);
    cd.Play();
    cd.StopCD();
    cd.Kaihou();
    cd.SendToSendCommandToMCI("play cdaudio from 12");
    EXPECT_EQ(device.commands(), (std::vector<std::string>{"play cdaudio", "stop cdaudio", "close cdaudio",
                                                           "play cdaudio from 12"}));
}

TEST(CdAudioQueries, EachPositionQuerySendsItsOwnCommand)
{
    FakeMciDevice device;
    device.setPosition("03:01:15:40");
    CdAudio cd(device);
    EXPECT_EQ(cd.GetNowTrack(), 3);
    EXPECT_EQ(cd.GetNowTime(), "01:15:40");
    // Two queries, two commands: the answer to the first is not kept for the second.
    EXPECT_EQ(device.commands(), std::vector<std::string>(2, "status cdaudio position"));
}

struct PositionCase {
    std::string answer; // device text; "fail" means the command fails
    int track;
    std::string time;
};

TEST(CdAudioQueries, PositionAnswers)
{
    // The track is the number at the front, and the time is the eight characters from index 3,
    // wherever the colons fall. So "7:01:02" gives track 7 but the time "1:02" and four NULs,
    // since index 3 is the '1'.
    const PositionCase cases[] = {
        {"01:00:00:00", 1, "00:00:00"},
        {"03:01:15:40", 3, "01:15:40"},
        {"12:59:59:74", 12, "59:59:74"},
        {"02", 2, std::string(8, '\0')},
        {"7:01:02", 7, "1:02\0\0\0\0"s},
        {"", 0, std::string(8, '\0')},
        {"fail", 0, std::string(8, '\0')},
        {" 5:00:00:00", 5, "00:00:00"},
        {"xx:00:00:01", 0, "00:00:01"},
    };
    for (const PositionCase& c : cases) {
        FakeMciDevice device;
        // For "fail" the position stays unscripted, which makes the command fail.
        if (c.answer != "fail")
            device.setPosition(c.answer);
        CdAudio cd(device);
        EXPECT_EQ(cd.GetStatusCD(), c.answer == "fail" ? std::string(64, '\0') : padded(c.answer)) << c.answer;
        EXPECT_EQ(cd.GetNowTrack(), c.track) << c.answer;
        EXPECT_EQ(cd.GetNowTime(), c.time) << c.answer;
    }
}

TEST(CdAudioQueries, LengthAndTrackCountAnswers)
{
    struct Case {
        std::string length;
        std::string count;
        std::string key;
        int tracks;
    };
    // The length is cut or filled up to eight characters: "52:37:45:00" loses its last field and
    // "5:07" gains four NULs. The count stops at 32767, the largest signed 16-bit value, and "-3"
    // gives 0 because a sign is not a digit.
    const Case cases[] = {
        {"52:37:45", "12", "52:37:45", 12},
        {"52:37:45:00", "02", "52:37:45", 2},
        {"5:07", "1", "5:07\0\0\0\0"s, 1},
        {"", "", std::string(8, '\0'), 0},
        {"00:10:00", "  7 tracks", "00:10:00", 7},
        {"00:10:00", "99999", "00:10:00", 32767},
        {"00:10:00", "-3", "00:10:00", 0},
    };
    for (const Case& c : cases) {
        FakeMciDevice device;
        device.setReply("status cdaudio length", c.length);
        device.setReply("status cdaudio number of tracks", c.count);
        CdAudio cd(device);
        EXPECT_EQ(cd.GetTotalTime(), c.key) << c.length;
        EXPECT_EQ(cd.GetNumberOfTracks(), c.tracks) << c.count;
    }
}

TEST(CdAudioQueries, NoDiscGivesZeroTracksAndNulLength)
{
    FakeMciDevice device; // nothing scripted: every command fails with 276
    CdAudio cd(device);
    std::string answer;
    EXPECT_EQ(cd.SendMciString("open cdaudio", answer), qorv::mci_error::kDeviceNotReady);
    EXPECT_EQ(cd.GetNumberOfTracks(), 0);
    EXPECT_EQ(cd.GetTotalTime(), std::string(8, '\0'));
    EXPECT_EQ(cd.GetNowTrack(), 0);
    EXPECT_EQ(cd.GetNowTime(), std::string(8, '\0'));
}

// Blanks are skipped, then digits are read up to the first other character. No digits give 0, and
// a number too large for 64 bits gives the largest value instead of wrapping.
TEST(NumericValue, LeadingDigitsAfterBlanks)
{
    // The s suffix keeps the NULs inside the literals. "\0"s "5" is split because "\05" would be
    // one octal escape; its leading NUL is not a blank, so the 5 is not reached.
    const std::pair<std::string, std::int64_t> cases[] = {
        {"02", 2},        {"12\0\0\0"s, 12}, {"", 0},           {"\0"s "5", 0}, {"  42", 42},
        {"\t7", 7},       {"3:04", 3},       {"abc", 0},        {"-5", 0},      {"+5", 0},
        {"1 2", 1},       {"007", 7},        {"99999999999999999999", std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(qorv::NumericValue(text), value) << text;
}

} // namespace
