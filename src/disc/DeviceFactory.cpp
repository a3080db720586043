#include "disc/DeviceFactory.h"

#include "disc/CdAudioDevice.h"
#include "disc/DeferredOutput.h"
#include "disc/DriveDisc.h"
#include "disc/NullOutput.h"
#include "disc/PortAudioOutput.h"
#include "disc/SteadyClock.h"

#include <algorithm>
#include <cctype>

namespace qorv {

namespace {

bool isNone(std::string value)
{
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value == "none";
}

} // namespace

std::unique_ptr<MciDevice> CreateCdAudioDevice(const DeviceSettings& settings, std::ostream& diagnostics, DiscText* text)
{
    static const SteadyClock clock;

    CdAudioDevice::DiscOpener opener = [settings](std::string& reason) -> std::shared_ptr<Disc> {
        if (!settings.image.empty())
            return OpenImageDisc(settings.image, reason);
        return DriveDisc::openDrive(settings.drive, reason);
    };
    std::string reason;
    std::shared_ptr<Disc> disc = opener(reason);
    if (!disc)
        diagnostics << "qorv: " << reason << "; playing as with no disc\n";
    if (text != nullptr)
        *text = disc ? disc->text() : DiscText {};

    const auto silent = [] { return std::make_unique<NullOutput>(clock, NullOutput::Pumping::Thread); };
    std::unique_ptr<AudioOutput> output;
    if (isNone(settings.output)) {
        output = silent();
    } else {
        output = std::make_unique<DeferredOutput>([name = settings.output, &diagnostics, silent]() -> std::unique_ptr<AudioOutput> {
            std::string error;
            if (std::unique_ptr<AudioOutput> sound = PortAudioOutput::create(name, error))
                return sound;
            diagnostics << "qorv: " << error << "; playing silently\n";
            return silent();
        });
    }
    return std::make_unique<CdAudioDevice>(std::move(opener), std::move(disc), std::move(output));
}

} // namespace qorv
