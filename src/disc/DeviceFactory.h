#pragma once

#include "disc/Disc.h"
#include "disc/DiscChanger.h"
#include "disc/DiscProblem.h"
#include "disc/DiscText.h"
#include "disc/MciDevice.h"
#include "disc/OpenImage.h"

#include <memory>
#include <ostream>
#include <string>

namespace qorv {

// The [cdaudio] settings of qorv.ini.
struct DeviceSettings {
    std::string image;  // a disc image to play instead of the drive (absolute)
    std::string drive;  // a drive's device path; empty: the system's default drive
    std::string output; // "none" for silence; empty: the default sound output;
                        // otherwise part of a sound device's name
};

// The CD audio device for these settings; never null. With no disc or drive it
// answers as a device with no disc, and with no sound output it plays
// silently; each reason is written to `diagnostics` once. The sound output is
// opened on a thread of its own, so its reason may come later and from that
// thread: `diagnostics` must outlive the device and take writes from any
// thread (std::cerr does).
//
// `text`, when given, receives the titles of the disc found at start
// (CD-Text, or a sheet's TITLE lines); empty with no disc.
std::unique_ptr<MciDevice> CreateCdAudioDevice(const DeviceSettings& settings, std::ostream& diagnostics,
                                               DiscText* text = nullptr);
// The same, and why no disc was found at start-up (Kind::None when one was),
// for the window to tell the user.
std::unique_ptr<MciDevice> CreateCdAudioDevice(const DeviceSettings& settings, std::ostream& diagnostics,
                                               DiscProblem& problem, DiscText* text = nullptr);

// The disc the settings name, or null with the reason.
std::shared_ptr<Disc> OpenConfiguredDisc(const DeviceSettings& settings, DiscProblem& problem);

// What the device does to find the disc of `settings` again after it was
// lost (a disc put back, an image restored).
DiscChanger::DiscOpener DiscOpenerFor(const DeviceSettings& settings);

// A disc read from the settings that name it, handed from the thread that
// read it to the one that plays it.
struct OpenedDisc {
    DeviceSettings settings;
    std::shared_ptr<Disc> disc; // null when it could not be opened
    DiscProblem problem;        // why not (Kind::None when it opened)
    DiscText text;              // its titles (CD-Text, a sheet's TITLE lines)
};

// Reads the disc `settings` name: files and drives are read here, so call it
// off the window's thread.
OpenedDisc OpenDiscFor(const DeviceSettings& settings);

} // namespace qorv
