#include "disc/DeviceFactory.h"

#include "disc/CdAudioDevice.h"
#include "disc/CueSheet.h"
#include "disc/DeferredOutput.h"
#include "disc/DriveDisc.h"
#include "disc/NullOutput.h"
#include "disc/PortAudioOutput.h"
#include "disc/SteadyClock.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace qorv {

namespace {

bool isNone(std::string value)
{
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value == "none";
}

bool endsWithCue(const std::string& path)
{
    return path.size() >= 4
        && std::equal(path.end() - 4, path.end(), ".cue", [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

} // namespace

std::shared_ptr<Disc> OpenConfiguredDisc(const DeviceSettings& settings, DiscProblem& problem)
{
    using Kind = DiscProblem::Kind;
    std::string reason;
    if (settings.image.empty()) {
        std::shared_ptr<Disc> disc = DriveDisc::openDrive(settings.drive, reason);
        if (!disc) {
            // DriveDisc says "... not found" when libcdio finds no such drive.
            const bool noDrive = reason.find("not found") != std::string::npos || reason.starts_with("no CD drive");
            problem = {noDrive ? Kind::NoDrive : Kind::NoDisc, settings.drive, {}, reason};
        }
        return disc;
    }
    std::error_code ec;
    if (!std::filesystem::exists(settings.image, ec)) {
        problem = {Kind::ImageMissing, settings.image, settings.image, "disc image " + settings.image + " does not exist"};
        return nullptr;
    }
    std::shared_ptr<Disc> disc = DriveDisc::openImage(settings.image, reason);
    if (disc)
        return disc;
    // libcdio blames the table of contents for a sheet whose audio file is
    // missing or cut short: the sheet itself tells which.
    problem = endsWithCue(settings.image) ? DiagnoseCueSheet(settings.image) : DiscProblem{};
    if (problem.kind == Kind::None)
        problem = {Kind::ImageUnreadable, settings.image, settings.image, reason};
    return nullptr;
}

std::unique_ptr<MciDevice> CreateCdAudioDevice(const DeviceSettings& settings, std::ostream& diagnostics)
{
    DiscProblem ignored;
    return CreateCdAudioDevice(settings, diagnostics, ignored);
}

std::unique_ptr<MciDevice> CreateCdAudioDevice(const DeviceSettings& settings, std::ostream& diagnostics,
                                               DiscProblem& problem)
{
    static const SteadyClock clock;

    CdAudioDevice::DiscOpener opener = [settings](std::string& reason) -> std::shared_ptr<Disc> {
        DiscProblem later;
        std::shared_ptr<Disc> disc = OpenConfiguredDisc(settings, later);
        reason = later.detail;
        return disc;
    };
    problem = {};
    std::shared_ptr<Disc> disc = OpenConfiguredDisc(settings, problem);
    if (!disc)
        diagnostics << "qorv: " << problem.detail << "; playing as with no disc\n";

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
