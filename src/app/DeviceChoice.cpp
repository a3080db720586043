/*
 * Builds one run's settings in two passes, file values first and options second, so what the
 * command line gives replaces what the file named.
 */
#include "app/DeviceChoice.h"

#include "profile/Profile.h"

#include <filesystem>

namespace qorv {

DeviceSettings DeviceSettingsFor(const DataFiles& files, const RunOptions& options)
{
    const std::string settingsFile = files.settingsFile();
    DeviceSettings settings;
    settings.image = ReadIniString(kDeviceSection, kImageKey, "", settingsFile);
    settings.drive = ReadIniString(kDeviceSection, "Drive", "", settingsFile);
    settings.output = ReadIniString(kDeviceSection, "Output", "", settingsFile);
    if (!settings.image.empty()) {
        // The join is purely textual: "../a.cue" with the folder /x/y becomes "/x/a.cue". An image
        // given as an option skips this step and stays as typed.
        const std::filesystem::path image(settings.image);
        if (image.is_relative())
            settings.image = (files.settingsFolder / image).lexically_normal().string();
    }
    // Image and drive exclude each other, so each option clears the other's field; given both, the
    // drive wins because it comes last.
    if (options.image) {
        settings.image = *options.image;
        settings.drive.clear();
    }
    if (options.drive) {
        settings.image.clear();
        settings.drive = *options.drive;
    }
    if (options.output)
        settings.output = *options.output;
    return settings;
}

DiscOrigin DiscOriginFor(const RunOptions& options)
{
    return options.image || options.drive ? DiscOrigin::CommandLine : DiscOrigin::Settings;
}

} // namespace qorv
