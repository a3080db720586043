#include "disc/CdAudio.h"
#include "disc/DeviceFactory.h"
#include "profile/Profile.h"
#include "profile/ProgramDirectory.h"
#include "view/SingAlongMenu.h"
#include "window/DiscTextTitles.h"
#include "window/FormMain.h"
#include "window/LyricsMenu.h"
#include "window/QtTranslation.h"
#include "window/StartupNotices.h"
#include "window/TempoMenu.h"
#include "window/ViewMenu.h"

#include <QApplication>

#include <filesystem>
#include <iostream>

namespace {

// The [cdaudio] section of qorv.ini; a relative image path counts from the
// program's directory, so the settings file can move with the program.
qorv::DeviceSettings ReadDeviceSettings(const std::filesystem::path& programDirectory)
{
    const std::string settingsFile = qorv::ProfilePath(programDirectory, qorv::kSettingsFileName);
    qorv::DeviceSettings settings;
    settings.image = qorv::ReadIniString("cdaudio", "Image", "", settingsFile);
    settings.drive = qorv::ReadIniString("cdaudio", "Drive", "", settingsFile);
    settings.output = qorv::ReadIniString("cdaudio", "Output", "", settingsFile);
    if (!settings.image.empty()) {
        const std::filesystem::path image(settings.image);
        if (image.is_relative())
            settings.image = (programDirectory / image).lexically_normal().string();
    }
    return settings;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qorv::LoadQtJapaneseTranslation(app);

    const std::filesystem::path programDirectory = qorv::ProgramDirectory();
    qorv::DiscProblem discProblem;
    qorv::DiscText discText;
    const std::unique_ptr<qorv::MciDevice> device =
        qorv::CreateCdAudioDevice(ReadDeviceSettings(programDirectory), std::cerr, discProblem, &discText);
    qorv::CdAudio cd(*device);
    qorv::FormMain window(cd, programDirectory, [] { QCoreApplication::quit(); });
    qorv::FillTitlesFromDiscText(window, discText);
    new qorv::SingAlongMenu(window, cd); // owned by the window
    qorv::AddViewMenu(window);
    new qorv::TempoMenu(window, cd.tempoControl()); // owned by the window
    new qorv::LyricsMenu(window, cd);               // owned by the window
    qorv::ShowStartupNotices(window, discProblem);
    window.show();
    return app.exec();
}
