/*
 * Turns an argument list into a RunOptions, and answers a request for help or the version instead
 * of letting the program run. ParseOptions does the scanning, ParseProgramCommandLine adds the
 * rules for a bare image file, and HandleProgramCommandLine turns the outcome into printed text
 * and an exit code. Mistakes travel up as text, "" meaning success. Options are stored as they are
 * met, so after a mistake the struct may be partly filled.
 */
#include "app/CommandLine.h"

#include "app/DataFolder.h"

#include <system_error>

#ifndef QORV_VERSION
#error "QORV_VERSION is the project's version"
#endif

namespace fs = std::filesystem;

namespace qorv {

namespace {

// --drive is absent because its value is optional; ParseOptions deals with it before asking here.
// Under OptionSet::DataDir, --image and --output give false and so end as unknown options.
bool TakesValue(const std::string& name, OptionSet accepted)
{
    if (name == "--data-dir")
        return true;
    return accepted == OptionSet::DeviceAndDataDir && (name == "--image" || name == "--output");
}

std::string CheckFolder(const fs::path& folder)
{
    // With an error_code a failed lookup does not throw; it ends as one of the two messages below.
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return {};
    return "--data-dir " + folder.string() + (fs::exists(folder, ec) ? ": not a folder" : ": no such folder");
}

std::string CheckImage(const std::string& image)
{
    // Symbolic links are followed, so a link to an image passes, while a folder is "not a file".
    std::error_code ec;
    if (fs::is_regular_file(image, ec))
        return {};
    return image + (fs::exists(image, ec) ? ": not a file" : ": no such file");
}

} // namespace

std::string ParseOptions(const std::vector<std::string>& args, OptionSet accepted, bool stopAtOperand,
                         RunOptions& options)
{
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument and a lone "-" are operands too. With stopAtOperand, "set --x" gives
        // the operands "set" and "--x".
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options.operands.push_back(arg);
            optionsEnded = optionsEnded || stopAtOperand;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // The first '=' splits, so "--image=a=b.cue" has the value "a=b.cue". Without one, substr
        // takes the whole argument as the name.
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        std::optional<std::string> value;
        if (equals != std::string::npos)
            value = arg.substr(equals + 1);

        // A value is not accepted here: "--help=x" falls through to the unknown option message.
        if ((name == "--help" || name == "-h" || name == "--version") && !value) {
            (name == "--version" ? options.version : options.help) = true;
        } else if (name == "--drive" && accepted == OptionSet::DeviceAndDataDir) {
            // In "--drive disc.cue" the file stays an operand, which ParseProgramCommandLine then
            // refuses beside a drive.
            if (!value && i + 1 < args.size() && args[i + 1].starts_with("/dev/"))
                value = args[++i];
            options.drive = value.value_or("");
        } else if (TakesValue(name, accepted)) {
            if (!value) {
                if (i + 1 >= args.size())
                    return name + " needs a value";
                value = args[++i];
            }
            // Catches "--image=" as well as an empty argument after the name.
            if (value->empty())
                return name + " needs a value";
            if (name == "--image")
                options.image = fs::absolute(*value).lexically_normal().string();
            else if (name == "--output")
                options.output = *value;
            else
                options.dataDir = *value;
        } else {
            return "unknown option " + arg;
        }
    }
    // Checked after the loop, so the order of the two does not matter. An empty drive still counts
    // as given.
    if (options.image && options.drive)
        return "--image and --drive cannot be used together";
    if (!options.dataDir.empty())
        return CheckFolder(options.dataDir);
    return {};
}

std::string ParseProgramCommandLine(const std::vector<std::string>& args, RunOptions& options)
{
    if (std::string error = ParseOptions(args, OptionSet::DeviceAndDataDir, false, options); !error.empty())
        return error;
    // Help and version come before the checks on operands and the image, so "--help a.cue b.cue"
    // still shows the help.
    if (options.help || options.version)
        return {};
    if (options.operands.size() > 1)
        return "one image at most, not " + std::to_string(options.operands.size());
    if (options.operands.size() == 1) {
        if (options.image || options.drive)
            return "an image file cannot be given together with --image or --drive";
        // From here on a bare FILE is the same as --image FILE, and the check below covers both.
        options.image = fs::absolute(options.operands[0]).lexically_normal().string();
    }
    if (options.image)
        return CheckImage(*options.image);
    return {};
}

std::string ProgramUsage(const std::string& dataFilesDescription)
{
    return "usage: qorv [--image FILE | --drive [DEVICE]] [--output NAME|none] [--data-dir DIR] [FILE]\n"
           "Plays an audio CD, or a disc image, and shows its lyrics karaoke fashion.\n"
           "\n"
           "  FILE, --image FILE  play this disc image (.cue, .toc or .nrg)\n"
           "  --drive [DEVICE]    play the CD in this drive (default: the system's drive)\n"
           "  --output NAME|none  the sound output whose name holds NAME, or silence\n"
           "  --data-dir DIR      keep qorv.ini and qorv.qlt in DIR\n"
           "  --help, --version   this text; the version\n"
           "\n"
           "The device options take the place of [cdaudio] in qorv.ini for this run only.\n"
           "\n"
           "Data files:\n" +
           dataFilesDescription;
}

std::optional<int> HandleProgramCommandLine(int argc, char** argv, RunOptions& options, std::ostream& out,
                                            std::ostream& err)
{
    // Skips the program's name, so argc must be at least 1.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const std::string error = ParseProgramCommandLine(args, options); !error.empty()) {
        err << "qorv: " << error << "\n" << "Try 'qorv --help' for the options.\n";
        return kExitUsage;
    }
    // Help wins when both are asked for. The chosen folder is passed on, so the text shows the
    // places this very command line would use.
    if (options.help) {
        out << ProgramUsage(DescribeDataFiles(FindDataFiles(DataFolderInputs::FromProcess(options.dataDir))));
        return 0;
    }
    if (options.version) {
        out << ProgramVersion() << "\n";
        return 0;
    }
    return std::nullopt;
}

std::string ProgramVersion()
{
    return std::string("qorv ") + QORV_VERSION;
}

} // namespace qorv
