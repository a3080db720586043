#pragma once

#include "disc/DiscIds.h"

#include <cstdint>
#include <string_view>

namespace qorv {

class DiscChanger;
class TempoControl;

// One command string in, an answer and an error code out: the stand-in for
// the platform's MCI command-string call. 0 is success. The device writes at
// most answerLength - 1 characters followed by a NUL into `answer`.
class MciDevice {
public:
    virtual ~MciDevice() = default;
    virtual std::uint32_t sendString(std::string_view command, char* answer, unsigned answerLength) = 0;
    // Speed and key, where the device can change them; null where it cannot.
    virtual TempoControl* tempoControl() { return nullptr; }
    // Another disc in the device, where it can take one; null where it cannot.
    virtual DiscChanger* discChanger() { return nullptr; }
    // The IDs of the disc in the device, from its table of contents; empty
    // without a disc, or where the device cannot tell.
    virtual DiscIds discIds() { return {}; }
};

// Error numbers as the platform's MCI reports them.
namespace mci_error {
inline constexpr std::uint32_t kInvalidDeviceId = 257;
inline constexpr std::uint32_t kUnrecognizedKeyword = 259;
inline constexpr std::uint32_t kUnrecognizedCommand = 261;
inline constexpr std::uint32_t kHardware = 262; // the sound output failed
inline constexpr std::uint32_t kInvalidDeviceName = 263;
inline constexpr std::uint32_t kMissingCommandString = 267;
inline constexpr std::uint32_t kParameterOverflow = 268; // the answer does not fit the buffer
inline constexpr std::uint32_t kBadInteger = 270;
inline constexpr std::uint32_t kMissingParameter = 273;
inline constexpr std::uint32_t kDeviceNotReady = 276;
inline constexpr std::uint32_t kParameterOutOfRange = 282;
inline constexpr std::uint32_t kBadTimeFormat = 293;
} // namespace mci_error

} // namespace qorv
