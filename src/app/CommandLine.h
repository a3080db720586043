#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qorv {

// The options qorv and its tools share. A device option overrides the
// [cdaudio] settings for one run and is never written back.
struct RunOptions {
    std::optional<std::string> image;  // --image FILE, made absolute from the current folder
    std::optional<std::string> drive;  // --drive [DEVICE]; "" is the system's default drive
    std::optional<std::string> output; // --output NAME|none
    std::filesystem::path dataDir;     // --data-dir DIR; empty when not given
    bool help = false;                 // --help, -h
    bool version = false;              // --version
    std::vector<std::string> operands; // the arguments that are no options, in order
};

enum class OptionSet {
    DataDir,           // --data-dir, --help, --version
    DeviceAndDataDir,  // --image, --drive, --output too
};

// Reads `args` (without the program's name) into `options`. Options may be
// written "--name VALUE" or "--name=VALUE"; "--drive" takes the next argument
// as its device only when that is a device path (starts with /dev/) or is
// given as --drive=DEVICE. "--" ends the options. With `stopAtOperand`
// everything from the first operand on is an operand (a tool's command and
// its values). Returns the mistake in one line, or "" when there is none:
// an unknown option, a missing value, --image with --drive, a --data-dir
// that is not a folder.
std::string ParseOptions(const std::vector<std::string>& args, OptionSet accepted, bool stopAtOperand,
                         RunOptions& options);

// The program's own command line:
//   qorv [--image FILE | --drive [DEVICE]] [--output NAME|none] [--data-dir DIR] [FILE]
// A bare FILE is an image to play, as the desktop file passes it. Besides
// ParseOptions' mistakes: more than one FILE, FILE with --image or --drive,
// and an image that is not there.
std::string ParseProgramCommandLine(const std::vector<std::string>& args, RunOptions& options);

// The program's --help text, ending with where its data files are.
std::string ProgramUsage(const std::string& dataFilesDescription);

// "qorv VERSION".
std::string ProgramVersion();

inline constexpr int kExitUsage = 2;

// Reads the program's arguments into `options`. Answers --help and --version
// on `out`, and a mistake on `err`, and then gives the exit code the program
// ends with (0, or kExitUsage); nothing when the program is to run.
std::optional<int> HandleProgramCommandLine(int argc, char** argv, RunOptions& options, std::ostream& out,
                                            std::ostream& err);

} // namespace qorv
