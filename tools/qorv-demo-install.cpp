// qorv-demo-install [--data-dir DIR] [DEMO_DIR]
// qorv-demo-install PROGRAM_DIR DEMO_DIR
//
// Points the program at the demo disc in DEMO_DIR (made by qorv-make-demo;
// by default the demo installed with the program, or demo/ beside it) and
// gives it the demo's lyrics, in the data files the program uses (found as
// the program finds them, or in DIR; the second form is --data-dir
// PROGRAM_DIR):
//  - in qorv.ini, sets [cdaudio] Image to the demo's cue, as a path relative
//    to the settings folder when the demo lies inside it (else absolute),
//    but only when [cdaudio] has neither an Image nor a Drive: a user's
//    choice of disc is never replaced;
//  - into qorv.qlt, adds every key of the demo's sections that
//    the file does not have yet. A key the file already holds keeps its value
//    (the user may have recorded their own times), and everything else in the
//    file stays as it is. The keys of each section are saved together,
//    atomically, by the profile layer, so running it again after a failure
//    completes the job.
// Running it again changes nothing.

#include "CueLayout.h"
#include "app/CommandLine.h"
#include "app/DataFolder.h"
#include "profile/Profile.h"
#include "profile/ProfileCache.h"
#include "profile/ProgramDirectory.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace qorv::demo;

namespace {

// A default no stored value can equal: ReadIniString gives it back only for
// a key that is missing, where "" could also be a stored empty value.
constexpr std::string_view kMissing = "\x7f<missing>\x7f";

bool HasKey(const std::string& section, const std::string& key, const std::string& file)
{
    return qorv::ReadIniString(section, key, kMissing, file) != kMissing;
}

// An existing file that cannot be read would look empty: adding keys to it
// could then replace what the user has, so it is refused up front.
bool ReadableOrMissing(const fs::path& path, std::string& error)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status))
        return true;
    if (fs::is_regular_file(status) && std::ifstream(path, std::ios::binary).good())
        return true;
    error = path.string() + " exists but cannot be read as a file";
    return false;
}

class Installer {
public:
    Installer(qorv::DataFiles files, fs::path demoDir) : m_files(std::move(files)), m_demoDir(std::move(demoDir)) {}

    bool run(std::string& error)
    {
        if (!m_files.makeFolders && !fs::is_directory(m_files.settingsFolder)) {
            error = "the program's folder " + m_files.settingsFolder.string() + " does not exist";
            return false;
        }
        const fs::path cue = m_demoDir / "qorv-demo.cue";
        const std::optional<CueLayout> layout = ReadCueLayout(cue.string(), error);
        if (!layout)
            return false;
        m_demoLyrics = (m_demoDir / "qorv-demo.qlt").string();
        m_identity = layout->identity;
        m_demo = qorv::ChooseDiscSections(m_demoLyrics, m_identity);
        if (!HasKey(m_demo.disc, "Title", m_demoLyrics)) {
            error = m_demoLyrics + " holds no disc " + m_demo.disc + " (was it made from " + cue.string() + "?)";
            return false;
        }
        return setImage(cue, error) && addLyrics(layout->trackStartLsns.size(), error);
    }

private:
    bool setImage(const fs::path& cue, std::string& error)
    {
        const std::string settings = m_files.settingsFile();
        if (!ReadableOrMissing(settings, error))
            return false;
        if (HasKey("cdaudio", "Image", settings) || HasKey("cdaudio", "Drive", settings)) {
            std::cout << "qorv-demo-install: " << settings << " already names a disc in [cdaudio]; left as it is\n";
            return true;
        }
        std::error_code ec;
        fs::path image = fs::relative(cue, m_files.settingsFolder, ec);
        if (ec || image.empty() || *image.begin() == "..")
            image = fs::absolute(cue).lexically_normal();
        const std::string value = image.generic_string();
        if (value.find_first_of("\r\n") != std::string::npos) {
            error = "the demo's path holds a line break: " + value;
            return false;
        }
        if (!makeFolderFor(settings, error))
            return false;
        if (!qorv::WriteIniString("cdaudio", "Image", value, settings)) {
            error = "cannot set [cdaudio] Image in " + settings + ": " + qorv::LastWriteIniError();
            return false;
        }
        std::cout << "qorv-demo-install: set [cdaudio] Image=" << value << " in " << settings << '\n';
        return true;
    }

    // Takes one key of the demo's section `section`, when present there and
    // missing in the user's section `into`, into the pending keys.
    void copyKey(const std::string& section, const std::string& into, const std::string& key)
    {
        const std::string value = qorv::ReadIniString(section, key, kMissing, m_demoLyrics);
        if (value == kMissing)
            return;
        if (HasKey(into, key, m_lyrics)) {
            ++m_kept;
            return;
        }
        m_pending.emplace_back(key, value);
    }

    // Adds the section's pending keys to the user's lyrics in one atomic save.
    bool savePending(const std::string& section, std::string& error)
    {
        if (m_pending.empty())
            return true;
        if (!makeFolderFor(m_lyrics, error))
            return false;
        if (!qorv::EditIniSection(section, m_pending, [](std::string_view) { return false; }, m_lyrics)) {
            error = "cannot add the keys of [" + section + "] to " + m_lyrics + ": " + qorv::LastWriteIniError();
            return false;
        }
        m_added += static_cast<int>(m_pending.size());
        m_pending.clear();
        return true;
    }

    bool addLyrics(std::size_t trackCount, std::string& error)
    {
        m_lyrics = m_files.lyricsFile();
        if (!ReadableOrMissing(m_lyrics, error))
            return false;
        const qorv::DiscSections target = qorv::ChooseDiscSections(m_lyrics, m_identity);
        copyKey(m_demo.disc, target.disc, "Title");
        if (!m_pending.empty() && !makeFolderFor(m_lyrics, error))
            return false;
        if (!m_pending.empty() && !qorv::ClaimDiscSections(target, m_lyrics)) {
            error = "cannot claim [" + target.disc + "] in " + m_lyrics + ": " + qorv::LastWriteIniError();
            return false;
        }
        if (!savePending(target.disc, error))
            return false;
        for (std::size_t t = 1; t <= trackCount; ++t) {
            const std::string section = m_demo.track(static_cast<int>(t));
            const std::string into = target.track(static_cast<int>(t));
            copyKey(section, into, "Title");
            // Lines run while the demo has a text or a time for them; the
            // characters of a line while it has their times.
            for (int n = 0; HasKey(section, "W" + std::to_string(n), m_demoLyrics) ||
                            HasKey(section, "T" + std::to_string(n), m_demoLyrics);
                 ++n) {
                const std::string line = std::to_string(n);
                copyKey(section, into, "W" + line);
                copyKey(section, into, "T" + line);
                for (int k = 0; HasKey(section, "S" + line + "-" + std::to_string(k), m_demoLyrics); ++k)
                    copyKey(section, into, "S" + line + "-" + std::to_string(k));
            }
            if (!savePending(into, error))
                return false;
        }
        std::cout << "qorv-demo-install: disc " << target.disc << " in " << m_lyrics << ": " << m_added << " keys added, "
                  << m_kept << " already there kept\n";
        return true;
    }

    // The user's folders of an installed program are made on the first save.
    bool makeFolderFor(const std::string& file, std::string& error) const
    {
        return !m_files.makeFolders || qorv::MakeFolderFor(file, error);
    }

    qorv::DataFiles m_files;
    fs::path m_demoDir;
    std::string m_demoLyrics;
    std::string m_lyrics;
    qorv::DiscIdentity m_identity;
    qorv::DiscSections m_demo; // the demo's sections in its own data file
    std::vector<std::pair<std::string, std::string>> m_pending; // keys of one section, not saved yet
    int m_added = 0;
    int m_kept = 0;
};

} // namespace

int Usage(std::ostream& out, int exitCode)
{
    out << "usage: qorv-demo-install [--data-dir DIR] [DEMO_DIR]\n"
           "       qorv-demo-install PROGRAM_DIR DEMO_DIR\n"
           "Points qorv.ini at the demo disc in DEMO_DIR and adds its lyrics to qorv.qlt, in the data\n"
           "files the program uses (or in DIR, or PROGRAM_DIR).\n";
    return exitCode;
}

int main(int argc, char** argv)
{
    qorv::RunOptions options;
    const std::string mistake =
        qorv::ParseOptions({argv + 1, argv + argc}, qorv::OptionSet::DataDir, false, options);
    if (options.help && mistake.empty())
        return Usage(std::cout, 0);
    if (!mistake.empty() || options.version || options.operands.size() > 2 ||
        (options.operands.size() == 2 && !options.dataDir.empty())) {
        if (!mistake.empty())
            std::cerr << "qorv-demo-install: " << mistake << '\n';
        return Usage(std::cerr, qorv::kExitUsage);
    }
    if (options.operands.size() == 2)
        options.dataDir = options.operands[0];
    const qorv::DataFolderInputs inputs = qorv::DataFolderInputs::FromProcess(options.dataDir);
    const fs::path demoDir = options.operands.empty() ? qorv::DemoFolder(inputs) : fs::path(options.operands.back());
    std::string error;
    if (!Installer(qorv::FindDataFiles(inputs).files, demoDir).run(error)) {
        std::cerr << "qorv-demo-install: " << error << '\n';
        return 1;
    }
    return 0;
}
