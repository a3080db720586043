#pragma once

#include "app/CommandLine.h"
#include "disc/DeviceFactory.h"
#include "profile/ProgramDirectory.h"

namespace qorv {

// The device settings for one run: [cdaudio] of the settings file (a
// relative Image counts from the folder that holds that file, which for a
// program kept beside its data is the program's folder), then the command
// line's device options on top. Nothing is written back.
DeviceSettings DeviceSettingsFor(const DataFiles& files, const RunOptions& options);

// Where that disc was named: the command line when it gives a device
// option, else the settings file.
DiscOrigin DiscOriginFor(const RunOptions& options);

// The settings file's [cdaudio] keys that the window's open commands write.
inline constexpr const char* kDeviceSection = "cdaudio";
inline constexpr const char* kImageKey = "Image";

} // namespace qorv
