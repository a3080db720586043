// The "cdaudio" command interpreter under arbitrary command strings, over a
// disc in memory and a silent output on a manual clock. Input: the first byte
// picks the disc (1 to 8 tracks; 0 for no disc), the rest is one command per
// line; a line "~N" lets N times 10 ms of playing pass instead. Invariants:
// every answer fits its buffer and ends in NUL, a failed command answers
// nothing, and the error numbers are the platform's.

#include "support/DeviceRig.h"
#include "support/FakeDisc.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

void Require(bool holds, const char* invariant)
{
    if (!holds) {
        std::fprintf(stderr, "command interpreter invariant broken: %s\n", invariant);
        std::abort();
    }
}

bool IsPlatformError(std::uint32_t code)
{
    static constexpr std::uint32_t kKnown[] = {
        qorv::mci_error::kInvalidDeviceId, qorv::mci_error::kUnrecognizedKeyword, qorv::mci_error::kUnrecognizedCommand,
        qorv::mci_error::kHardware, qorv::mci_error::kInvalidDeviceName, qorv::mci_error::kMissingCommandString,
        qorv::mci_error::kParameterOverflow, qorv::mci_error::kBadInteger, qorv::mci_error::kMissingParameter,
        qorv::mci_error::kDeviceNotReady, qorv::mci_error::kParameterOutOfRange, qorv::mci_error::kBadTimeFormat};
    return std::find(std::begin(kKnown), std::end(kKnown), code) != std::end(kKnown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int tracks = data[0] % 9;
    std::string_view script(reinterpret_cast<const char*>(data) + 1, size - 1);
    qorv::test::DeviceRig rig([tracks](std::string& reason) -> std::shared_ptr<qorv::Disc> {
        if (tracks == 0) {
            reason = "no disc";
            return nullptr;
        }
        return std::make_shared<qorv::test::FakeDisc>(qorv::test::EvenToc(tracks, 75 * (2 + tracks)));
    });
    int commands = 0;
    while (!script.empty() && commands++ < 64) {
        const std::size_t end = std::min(script.find('\n'), script.size());
        const std::string_view line = script.substr(0, end);
        script.remove_prefix(std::min(end + 1, script.size()));
        if (line.starts_with('~')) {
            int tenths = 0;
            for (const char c : line.substr(1, 2))
                tenths = c >= '0' && c <= '9' ? tenths * 10 + (c - '0') : tenths;
            rig.advance(std::chrono::milliseconds(10 * tenths));
            continue;
        }
        char answer[64];
        std::memset(answer, 'x', sizeof answer);
        const std::uint32_t code = rig.device().sendString(line, answer, sizeof answer);
        Require(std::memchr(answer, '\0', sizeof answer) != nullptr, "the answer ends in NUL within its buffer");
        Require(code == 0 || IsPlatformError(code), "errors are the platform's");
        Require(code == 0 || answer[0] == '\0', "a failed command answers nothing");
    }
    return 0;
}
