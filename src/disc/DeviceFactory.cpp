/*
 * Turns settings into an opened disc and into a device that plays it. OpenConfiguredDisc is the
 * common path: it opens the image when one is named and the drive otherwise, and on failure
 * returns null with a DiscProblem filled in. The reopening callback, OpenDiscFor and
 * CreateCdAudioDevice all go through it. The device is then built from that callback, the disc
 * (possibly null) and a sound output that falls back to silence.
 */
#include "disc/DeviceFactory.h"

#include "disc/CdAudioDevice.h"
#include "disc/DeferredOutput.h"
#include "disc/DriveDisc.h"
#include "disc/ImageSheet.h"
#include "disc/NullOutput.h"
#include "disc/PortAudioOutput.h"
#include "disc/SteadyClock.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace qorv {

namespace {

std::string lower(std::string value)
{
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 0x7F can be where char is signed.
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value;
}

bool isNone(const std::string& value)
{
    return lower(value) == "none";
}

// Why a sheet the front end refused cannot be played, in the words the
// window tells a user: a file the sheet names that is not there, or one that
// is shorter than the sheet says. Anything else keeps the front end's reason.
DiscProblem ImageProblem(const std::string& image, const std::string& reason)
{
    using Kind = DiscProblem::Kind;
    DiscProblem problem{Kind::ImageUnreadable, image, image, reason};
    const std::string extension = lower(std::filesystem::path(image).extension().string());
    ImageSheet sheet;
    std::string ignored;
    // The sheet is parsed again just to get its list of files; an error from this pass is dropped,
    // since `reason` already holds the first one.
    const bool read = extension == ".cue" ? ReadCueSheet(image, sheet, ignored)
                    : extension == ".toc" ? ReadTocSheet(image, sheet, ignored)
                                          : false;
    if (!read)
        return problem;
    // Matched by wording, here and in the loop: if the message is reworded, ImageShort is no
    // longer reported and the problem stays ImageUnreadable.
    const bool short_ = reason.find(" is shorter than its sheet says") != std::string::npos;
    for (const SheetFile& file : sheet.files) {
        // Tested before existence, so a name with tried code pages is reported as an encoding
        // problem even when its path is absent. The first file in sheet order with a fault decides
        // the answer.
        if (!file.triedCodePages.empty()) {
            DiscProblem encoding{Kind::ImageFileNameEncoding, file.path, image, reason};
            encoding.readings = file.triedCodePages;
            return encoding;
        }
        // With an error_code, exists does not throw; a path that cannot be examined counts as
        // missing.
        std::error_code ec;
        if (!std::filesystem::exists(file.path, ec))
            return {Kind::ImageFileMissing, file.path, image, reason};
        if (short_ && reason.find(file.path + " is ") != std::string::npos)
            return {Kind::ImageShort, file.path, image, reason};
    }
    return problem;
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
    std::shared_ptr<Disc> disc = OpenImageDisc(settings.image, reason);
    if (!disc)
        problem = ImageProblem(settings.image, reason);
    return disc;
}

DiscChanger::DiscOpener DiscOpenerFor(const DeviceSettings& settings)
{
    // Captures a copy of the settings, so the callback can be called after the caller's own are
    // gone.
    return [settings](std::string& reason) -> std::shared_ptr<Disc> {
        DiscProblem later;
        std::shared_ptr<Disc> disc = OpenConfiguredDisc(settings, later);
        reason = later.detail;
        return disc;
    };
}

OpenedDisc OpenDiscFor(const DeviceSettings& settings)
{
    OpenedDisc opened;
    opened.settings = settings;
    opened.disc = OpenConfiguredDisc(settings, opened.problem);
    if (opened.disc)
        opened.text = opened.disc->text();
    return opened;
}

std::unique_ptr<MciDevice> CreateCdAudioDevice(const DeviceSettings& settings, std::ostream& diagnostics, DiscText* text)
{
    DiscProblem ignored;
    return CreateCdAudioDevice(settings, diagnostics, ignored, text);
}

std::unique_ptr<MciDevice> CreateCdAudioDevice(const DeviceSettings& settings, std::ostream& diagnostics,
                                               DiscProblem& problem, DiscText* text)
{
    // Static because the silent output may be made on the maker's thread after this function has
    // returned, and it still needs a clock then.
    static const SteadyClock clock;

    CdAudioDevice::DiscOpener opener = DiscOpenerFor(settings);
    // Reset first, because OpenConfiguredDisc writes to `problem` just when it fails.
    problem = {};
    std::shared_ptr<Disc> disc = OpenConfiguredDisc(settings, problem);
    if (!disc)
        diagnostics << "qorv: " << problem.detail << "; playing as with no disc\n";
    if (text != nullptr)
        *text = disc ? disc->text() : DiscText{};

    const auto silent = [] { return std::make_unique<NullOutput>(clock, NullOutput::Pumping::Thread); };
    std::unique_ptr<AudioOutput> output;
    if (isNone(settings.output)) {
        output = silent();
    } else {
        // The name and `silent` are copied since this may run after the return; `diagnostics` is
        // held by reference. Ending in silent() keeps the maker from returning null, which
        // DeferredOutput requires.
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
