// qorv-mci: sends command strings to qorv's CD audio device and prints each
// answer. Shows what a drive or an image answers, and tests the device from
// outside.
//
//   qorv-mci [--image PATH | --drive [DEVICE]] [--output none|NAME] [--data-dir DIR] [COMMAND...]
//   qorv-mci --info [--image PATH | --drive [DEVICE]] [--data-dir DIR]
//
// The device is the program's: [cdaudio] of the settings file the program
// uses (or the one in DIR), with the options on top.
// Commands come from the arguments, or one a line from standard input. A line
// "wait MS" pauses MS milliseconds. Each command prints one line: the error
// code (0 is success), a tab, and the answer. --info prints the disc's track
// table, its disc key, its MusicBrainz and FreeDB IDs and its CD-Text instead.

#include "app/CommandLine.h"
#include "app/DataFolder.h"
#include "app/DeviceChoice.h"
#include "disc/DeviceFactory.h"
#include "disc/DiscInfo.h"
#include "disc/DriveDisc.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

int usage(std::ostream& out, int exitCode)
{
    out << "usage: qorv-mci [--image PATH | --drive [DEVICE]] [--output none|NAME] [--data-dir DIR] [COMMAND...]\n"
           "       qorv-mci --info [--image PATH | --drive [DEVICE]] [--data-dir DIR]\n"
           "  Commands come from the arguments or, one a line, from standard input;\n"
           "  \"wait MS\" pauses. Prints \"CODE<tab>ANSWER\" for each command.\n"
           "  --info prints the disc's track table, disc key, MusicBrainz and FreeDB IDs and CD-Text.\n"
           "  The device is the program's [cdaudio] of qorv.ini, the options on top.\n";
    return exitCode;
}

// "wait 500" → 500; not a wait line → -1.
long waitMilliseconds(const std::string& line)
{
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, 4, "wait") != 0)
        return -1;
    const std::string rest = line.substr(start + 4);
    if (rest.empty() || (rest[0] != ' ' && rest[0] != '\t'))
        return -1;
    try {
        std::size_t used = 0;
        const long ms = std::stol(rest, &used);
        if (rest.find_first_not_of(" \t\r", used) != std::string::npos || ms < 0)
            return -1;
        return ms;
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args{argv + 1, argv + argc};
    const auto infoAt = std::find(args.begin(), args.end(), std::string("--info"));
    const bool info = infoAt != args.end();
    if (info)
        args.erase(infoAt);
    qorv::RunOptions options;
    const std::string mistake = qorv::ParseOptions(args, qorv::OptionSet::DeviceAndDataDir, false, options);
    if (!mistake.empty() || options.version) {
        if (!mistake.empty())
            std::cerr << "qorv-mci: " << mistake << '\n';
        return usage(std::cerr, qorv::kExitUsage);
    }
    if (options.help)
        return usage(std::cout, 0);
    const std::vector<std::string>& commands = options.operands;
    const qorv::DeviceSettings settings = qorv::DeviceSettingsFor(
        qorv::FindDataFiles(qorv::DataFolderInputs::FromProcess(options.dataDir)).files, options);
    if (info) {
        if (!commands.empty())
            return usage(std::cerr, qorv::kExitUsage);
        std::string reason;
        const std::shared_ptr<qorv::Disc> disc = !settings.image.empty() ? qorv::OpenImageDisc(settings.image, reason)
                                                                         : qorv::DriveDisc::openDrive(settings.drive, reason);
        if (!disc) {
            std::cerr << "qorv-mci: " << reason << "\n";
            return 1;
        }
        std::cout << qorv::DescribeDisc(*disc);
        return 0;
    }

    std::unique_ptr<qorv::MciDevice> device = qorv::CreateCdAudioDevice(settings, std::cerr);
    auto run = [&device](const std::string& line) {
        if (const long ms = waitMilliseconds(line); ms >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return;
        }
        char answer[64];
        std::memset(answer, 0, sizeof answer);
        const std::uint32_t code = device->sendString(line, answer, sizeof answer);
        std::cout << code << '\t' << answer << std::endl;
    };
    if (!commands.empty()) {
        for (const std::string& command : commands)
            run(command);
    } else {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            run(line);
        }
    }
    return 0;
}
