/*
 * Opens the window under test and gives the paths of its profile files.
 */
#include "support/WindowFixture.h"

#include "profile/ProgramDirectory.h"

namespace qorv::test {

FormMain& WindowFixture::open(const std::filesystem::path& programDirectory)
{
    const std::filesystem::path folder =
        programDirectory.empty() ? std::filesystem::path(directory.path().toStdString()) : programDirectory;
    // Opening again destroys the earlier window once the new one is built, so older references
    // dangle.
    window = std::make_unique<FormMain>(cd, folder, [this] { ++endCalls; });
    return *window;
}

// Stays in the temporary directory even when open was given another.
std::string WindowFixture::lyricsFile() const
{
    return ProfilePath(directory.path().toStdString(), kLyricsFileName);
}

std::string WindowFixture::settingsFile() const
{
    return ProfilePath(directory.path().toStdString(), kSettingsFileName);
}

} // namespace qorv::test
