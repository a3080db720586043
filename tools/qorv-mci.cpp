// qorv-mci: sends command strings to qorv's CD audio device and prints each
// answer. Shows what a drive or an image answers, and tests the device from
// outside.
//
//   qorv-mci [--image PATH | --drive PATH] [--output none|NAME] [COMMAND...]
//   qorv-mci --info [--image PATH | --drive PATH]
//
// Commands come from the arguments, or one a line from standard input. A line
// "wait MS" pauses MS milliseconds. Each command prints one line: the error
// code (0 is success), a tab, and the answer. --info prints the disc's track
// table, its disc key and its CD-Text instead.

#include "disc/DeviceFactory.h"
#include "disc/DiscInfo.h"
#include "disc/DriveDisc.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

int usage()
{
    std::cerr << "usage: qorv-mci [--image PATH | --drive PATH] [--output none|NAME] [COMMAND...]\n"
                 "       qorv-mci --info [--image PATH | --drive PATH]\n"
                 "  Commands come from the arguments or, one a line, from standard input;\n"
                 "  \"wait MS\" pauses. Prints \"CODE<tab>ANSWER\" for each command.\n";
    return 2;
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
    qorv::DeviceSettings settings;
    std::vector<std::string> commands;
    bool info = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--image" || arg == "--drive" || arg == "--output") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--image")
                settings.image = std::filesystem::absolute(value).string();
            else if (arg == "--drive")
                settings.drive = value;
            else
                settings.output = value;
        } else if (arg == "--info") {
            info = true;
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (arg.rfind("--", 0) == 0) {
            return usage();
        } else {
            commands.push_back(arg);
        }
    }
    if (!settings.image.empty() && !settings.drive.empty())
        return usage();
    if (info) {
        if (!commands.empty())
            return usage();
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
