#pragma once

#include "disc/CdAudioDevice.h"
#include "disc/NullOutput.h"
#include "support/ManualClock.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qorv::test {

struct Reply {
    std::uint32_t code;
    std::string answer;
};

// A CdAudioDevice on a NullOutput driven by a manual clock: the test says how
// much time passes, and the output consumes exactly that much of the disc.
class DeviceRig {
public:
    explicit DeviceRig(CdAudioDevice::DiscOpener opener);
    DeviceRig(const DeviceRig&) = delete;
    DeviceRig& operator=(const DeviceRig&) = delete;
    // The device on a disc image through libcdio.
    static std::unique_ptr<DeviceRig> onImage(const std::string& path);

    // Sends `command` with a 64-character buffer prefilled with garbage, so an
    // answer that is not written shows.
    Reply send(std::string_view command);
    // Lets `time` pass in steps of 100 ms, each once the reader has buffered
    // the step (so the device is never starved by the test's own timing).
    void advance(std::chrono::milliseconds time);

    CdAudioDevice& device() { return *device_; }

private:
    ManualClock clock_;
    NullOutput* output_ = nullptr;
    std::unique_ptr<CdAudioDevice> device_;
};

} // namespace qorv::test
