#include "app/CommandLine.h"
#include "app/DataFolder.h"
#include "app/DeviceChoice.h"
#include "app/Display.h"
#include "disc/CdAudio.h"
#include "disc/DeviceFactory.h"
#include "window/FormMain.h"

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

    // Where the two data files are.
    const qorv::DataLocation data = qorv::FindDataFiles(qorv::DataFolderInputs::FromProcess(options.dataDir));

    // The CD audio device: [cdaudio] of the settings, with this run's options on top.
    const std::unique_ptr<qorv::MciDevice> device =
        qorv::CreateCdAudioDevice(qorv::DeviceSettingsFor(data.files, options), std::cerr);
    qorv::CdAudio cd(*device);

    // The window.
    qorv::FormMain window(cd, data.files, [] { QCoreApplication::quit(); });
    window.show();
    return app.exec();
}
