#pragma once

#include "disc/MciDevice.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qorv::test {

// An MciDevice for tests: records every command string in the order sent and
// answers from a script that a test may change between calls. A command with
// no scripted reply fails with "device not ready" (276), as a drive with no disc.
class FakeMciDevice : public MciDevice {
public:
    struct Reply {
        std::string text;        // written as the device would: at most answerLength - 1 characters, then NUL
        std::uint32_t error = 0; // 0 = success; the text is written even on failure
    };

    std::uint32_t sendString(std::string_view command, char* answer, unsigned answerLength) override;

    // Scripts (or rescripts) the reply to one exact command string.
    void setReply(const std::string& command, std::string text, std::uint32_t error = 0);
    void removeReply(const std::string& command);

    // Scripts a disc: track count, length and position answers. The disc
    // also takes "play cdaudio from TT:MM:SS:FF" and "seek cdaudio to
    // TT:MM:SS:FF" (time format TMSF) for any of its tracks, and then stands
    // at that position.
    void insertDisc(int trackCount, const std::string& length, const std::string& position = "01:00:00:00");
    void setPosition(const std::string& position);
    // The IDs the device gives for its disc (none unless set).
    void setDiscIds(DiscIds ids) { ids_ = std::move(ids); }
    DiscIds discIds() override { return ids_; }

    const std::vector<std::string>& commands() const { return commands_; }
    void clearCommands() { commands_.clear(); }

private:
    std::map<std::string, Reply, std::less<>> replies_;
    std::vector<std::string> commands_;
    int trackCount_ = 0;
    DiscIds ids_;
};

} // namespace qorv::test
