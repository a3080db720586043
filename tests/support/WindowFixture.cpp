#include "support/WindowFixture.h"

#include "profile/ProgramDirectory.h"

namespace qorv::test {

FormMain& WindowFixture::open()
{
    window = std::make_unique<FormMain>(cd, directory.path().toStdString(), [this] { ++endCalls; });
    return *window;
}

std::string WindowFixture::lyricsFile() const
{
    return ProfilePath(directory.path().toStdString(), kLyricsFileName);
}

std::string WindowFixture::settingsFile() const
{
    return ProfilePath(directory.path().toStdString(), kSettingsFileName);
}

} // namespace qorv::test
