#include "app/CommandLine.h"
#include "app/DataFolder.h"
#include "app/DeviceChoice.h"
#include "app/Display.h"
#include "disc/CdAudio.h"
#include "disc/DeviceFactory.h"
#include "view/SingAlongMenu.h"
#include "window/DiscTextTitles.h"
#include "window/FormMain.h"
#include "window/LyricsMenu.h"
#include "window/QtTranslation.h"
#include "window/StartupNotices.h"
#include "window/TempoMenu.h"
#include "window/ViewMenu.h"

#include <QApplication>

#include <iostream>

int main(int argc, char** argv)
{
    // The command line: --help, --version and mistakes end the run here.
    qorv::RunOptions options;
    if (const std::optional<int> exitCode = qorv::HandleProgramCommandLine(argc, argv, options, std::cout, std::cerr))
        return *exitCode;

    // A display to open the window on, or one line of advice in place of
    // Qt's abort. Qt sees none of the program's own arguments.
    if (!qorv::HasDisplay(qorv::DisplayEnvironment::FromProcess())) {
        std::cerr << qorv::NoDisplayAdvice() << '\n';
        return qorv::kExitNoDisplay;
    }
    int qtArgc = 1;
    qorv::DisplayFailureGuard displayGuard;
    QApplication app(qtArgc, argv);
    displayGuard.Uninstall();
    qorv::LoadQtJapaneseTranslation(app);

    // Where the two data files are.
    const qorv::DataLocation data = qorv::FindDataFiles(qorv::DataFolderInputs::FromProcess(options.dataDir));

    // The CD audio device: [cdaudio] of the settings, with this run's options
    // on top; why there is no disc, and the disc's own titles, for the window.
    qorv::DiscProblem discProblem;
    qorv::DiscText discText;
    const std::unique_ptr<qorv::MciDevice> device =
        qorv::CreateCdAudioDevice(qorv::DeviceSettingsFor(data.files, options), std::cerr, discProblem, &discText);
    qorv::CdAudio cd(*device);

    // The window, and what the program adds beside it (each owned by the window).
    qorv::FormMain window(cd, data.files, [] { QCoreApplication::quit(); });
    qorv::FillTitlesFromDiscText(window, discText);
    new qorv::SingAlongMenu(window, cd);
    qorv::AddViewMenu(window);
    new qorv::TempoMenu(window, cd.tempoControl());
    new qorv::LyricsMenu(window, cd);
    qorv::ShowStartupNotices(window, discProblem);
    window.show();
    return app.exec();
}
