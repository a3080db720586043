// qorv-profile: reads and writes the profile files (the Shift_JIS lyrics data
// file among them) from the command line, through the program's own code.
// A FILE of just "qorv.qlt" or "qorv.ini" is the program's own data file, found
// as the program finds it (or in --data-dir DIR); "./qorv.qlt" is the one in
// the current folder.

#include "app/CommandLine.h"
#include "app/DataFolder.h"
#include "lyrics/LyricsFile.h"
#include "profile/FileSave.h"
#include "profile/Profile.h"
#include "profile/ProfileCache.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileNames.h"
#include "profile/StoredForm.h"
#include "profile/Utf8DataFile.h"
#include "profile/Utf8.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kExitWriteFailed = 1;
constexpr int kExitBadInput = 2;

int Usage()
{
    std::cerr << "usage: qorv-profile [--data-dir DIR] get FILE SECTION KEY [DEFAULT]\n"
                 "       qorv-profile [--data-dir DIR] set FILE SECTION KEY VALUE\n"
                 "       qorv-profile [--data-dir DIR] import-lines FILE SECTION TEXTFILE\n"
                 "       qorv-profile [--data-dir DIR] convert FILE   (a UTF-8 file to Shift_JIS, the old one kept as FILE.utf8.bak)\n"
                 "FILE qorv.qlt or qorv.ini alone: the program's data file (in DIR when given).\n";
    return kExitBadInput;
}

// True for a line key "W" followed by a line index (decimal, no leading
// zero) of `lineCount` or more. The program finds keys without case, so "w7"
// is line 7 too.
bool IsLineKeyFrom(std::string_view key, std::size_t lineCount)
{
    if (key.size() < 2 || (key[0] != 'W' && key[0] != 'w'))
        return false;
    const std::string_view digits = key.substr(1);
    if (digits.size() > 1 && digits[0] == '0')
        return false;
    std::size_t index = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        if (index > 100000000)
            return true;
        index = index * 10 + static_cast<std::size_t>(c - '0');
    }
    return index >= lineCount;
}

// Tells the user about a value the program will not read back as given.
void WarnAboutValue(const std::string& what, const std::string& value, const std::string& file)
{
    const qorv::StoredForm form = qorv::StoredFormOf(value, file);
    if (!form.lost.empty()) {
        std::string characters;
        for (const std::string& c : form.lost)
            characters += (characters.empty() ? "" : " ") + c;
        std::cerr << "qorv-profile: warning: " << what << " holds characters Shift_JIS cannot hold (" << characters
                  << "); they are stored as ?\n";
    }
    if (!form.cutTail.empty())
        std::cerr << "qorv-profile: warning: " << what << " takes " << form.storedBytes
                  << " bytes; the program reads only the first " << qorv::ProfileFile::kMaxValueBytes
                  << ", so it loses \"" << form.cutTail << "\"\n";
}

int ImportLines(const std::string& file, const std::string& section, const std::string& textFile)
{
    std::ifstream input(textFile, std::ios::binary);
    std::ostringstream content;
    if (!input || !(content << input.rdbuf())) {
        // An empty text file reads as a failed stream copy; tell it apart.
        std::ifstream probe(textFile, std::ios::binary);
        if (!probe || probe.peek() != std::ifstream::traits_type::eof()) {
            std::cerr << "qorv-profile: cannot read " << textFile << "\n";
            return kExitBadInput;
        }
    }
    std::string text = content.str();
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    if (!qorv::utf8::IsValid(text)) {
        std::cerr << "qorv-profile: " << textFile << " is not valid UTF-8 text; " << file << " is unchanged\n";
        return kExitBadInput;
    }
    if (text.find('\0') != std::string::npos) {
        std::cerr << "qorv-profile: " << textFile << " holds a NUL character; " << file << " is unchanged\n";
        return kExitBadInput;
    }
    const std::vector<std::string> lines = qorv::lyrics::SplitLines(text);
    std::vector<std::pair<std::string, std::string>> values;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        WarnAboutValue("line " + std::to_string(i + 1), lines[i], file);
        values.emplace_back("W" + std::to_string(i), lines[i]);
    }
    const std::size_t count = lines.size();
    if (!qorv::EditIniSection(section, values, [count](std::string_view key) { return IsLineKeyFrom(key, count); },
                              file)) {
        std::cerr << "qorv-profile: cannot save " << file << ": " << qorv::LastWriteIniError() << "\n";
        return kExitWriteFailed;
    }
    return 0;
}

int Convert(const std::string& file)
{
    const qorv::Utf8Conversion result = qorv::ConvertUtf8FileToShiftJis(file);
    if (!result.converted) {
        std::cerr << "qorv-profile: " << result.error << "\n";
        return result.backupPath.empty() ? kExitBadInput : kExitWriteFailed; // nothing read, or nothing saved
    }
    std::cout << "converted " << file << " to Shift_JIS; the old file is kept as " << result.backupPath << "\n";
    for (const std::size_t line : result.lossyLines)
        std::cerr << "qorv-profile: warning: line " << line
                  << " holds characters Shift_JIS cannot hold; they are now ?\n";
    return 0;
}

} // namespace

// FILE as the user named it: the program's data file for a bare file name
// of one, its folder made for a save into the user's folders.
bool ResolveFile(std::string& file, const qorv::DataFiles& files, bool forSaving)
{
    const std::string resolved = qorv::DataFileNamed(file, files);
    if (resolved == file)
        return true;
    file = resolved;
    std::string error;
    if (forSaving && files.makeFolders && !qorv::MakeFolderFor(file, error)) {
        std::cerr << "qorv-profile: " << error << "\n";
        return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    qorv::RunOptions options;
    if (const std::string mistake =
            qorv::ParseOptions({argv + 1, argv + argc}, qorv::OptionSet::DataDir, true, options);
        !mistake.empty()) {
        std::cerr << "qorv-profile: " << mistake << "\n";
        return Usage();
    }
    std::vector<std::string> args = options.operands;
    if (args.empty() || options.help || options.version)
        return Usage();
    if (args.size() >= 2 &&
        !ResolveFile(args[1], qorv::FindDataFiles(qorv::DataFolderInputs::FromProcess(options.dataDir)).files,
                     args[0] != "get"))
        return kExitWriteFailed;
    const std::string& command = args[0];
    for (const std::string& arg : args) {
        if (!qorv::utf8::IsValid(arg)) {
            std::cerr << "qorv-profile: arguments must be UTF-8 text\n";
            return kExitBadInput;
        }
    }
    // A named pipe would hold the reader until someone writes into it.
    for (std::size_t file : {1u, 3u}) {
        if (args.size() > file && (file == 1 || command == "import-lines") && qorv::IsNonRegularFile(args[file])) {
            std::cerr << "qorv-profile: " << args[file]
                      << " is not a regular file (a folder, a named pipe or a device)\n";
            return kExitBadInput;
        }
    }
    if (command == "get" && (args.size() == 4 || args.size() == 5)) {
        const std::string value =
            qorv::ReadIniString(args[2], args[3], args.size() == 5 ? args[4] : std::string(), args[1]);
        // A file there but unreadable (too large, no permission) is no
        // file without the key: no default printed for it.
        if (const auto problem = qorv::IniFileReadProblem(args[1])) {
            std::cerr << "qorv-profile: cannot read " << args[1] << ": " << problem->error << "\n";
            return kExitBadInput;
        }
        std::cout << value << "\n";
        return 0;
    }
    if (command == "set" && args.size() == 5) {
        if (const std::string problem = qorv::KeyNameProblem(qorv::CleanProfileText(args[3])); !problem.empty()) {
            std::cerr << "qorv-profile: " << problem << "; " << args[1] << " is unchanged\n";
            return kExitBadInput;
        }
        WarnAboutValue("the value", args[4], args[1]);
        if (!qorv::WriteIniString(args[2], args[3], args[4], args[1])) {
            std::cerr << "qorv-profile: cannot save " << args[1] << ": " << qorv::LastWriteIniError() << "\n";
            return kExitWriteFailed;
        }
        return 0;
    }
    if (command == "convert" && args.size() == 2)
        return Convert(args[1]);
    if (command == "import-lines" && args.size() == 4)
        return ImportLines(args[1], args[2], args[3]);
    return Usage();
}
