/*
 * Runs a CdAudioDevice on an output that moves only when pumped, so playing time is the test's to
 * spend. The constructor ties clock, output and device together, send() issues commands, and
 * advance() turns time into consumed audio.
 */
#include "support/DeviceRig.h"

#include "disc/DeviceFactory.h"

#include <algorithm>
#include <cstring>

namespace qorv::test {

DeviceRig::DeviceRig(CdAudioDevice::DiscOpener opener)
{
    auto output = std::make_unique<NullOutput>(clock_, NullOutput::Pumping::Manual);
    output_ = output.get();
    std::string reason;
    // Called here for the first disc, before the opener itself moves into the device; an empty
    // opener means no disc.
    std::shared_ptr<Disc> disc = opener ? opener(reason) : nullptr;
    device_ = std::make_unique<CdAudioDevice>(std::move(opener), std::move(disc), std::move(output));
}

std::unique_ptr<DeviceRig> DeviceRig::onImage(const std::string& path)
{
    return std::make_unique<DeviceRig>([path](std::string& reason) -> std::shared_ptr<Disc> {
        return OpenImageDisc(path, reason);
    });
}

Reply DeviceRig::send(std::string_view command)
{
    char answer[64];
    std::memset(answer, 'x', sizeof answer);
    const std::uint32_t code = device_->sendString(command, answer, sizeof answer);
    return {code, std::string(answer, strnlen(answer, sizeof answer))};
}

void DeviceRig::advance(std::chrono::milliseconds time)
{
    constexpr std::chrono::milliseconds kStep(100);
    while (time.count() > 0) {
        const auto step = std::min(time, kStep);
        // A full 100 ms step needs 100 * 441 / 10 = 4410 frames at 44.1 kHz.
        device_->player().waitForBuffered(static_cast<std::size_t>(step.count()) * 441 / 10, std::chrono::seconds(5));
        clock_.advance(step);
        output_->pump();
        time -= step;
    }
}

} // namespace qorv::test
