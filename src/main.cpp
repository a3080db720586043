#include "app/CommandLine.h"
#include "app/DataFolder.h"
#include "app/DeviceChoice.h"
#include "app/Display.h"
#include "disc/CdAudio.h"
#include "disc/DeviceFactory.h"
#include "profile/FileSave.h"
#include "profile/ProfileCache.h"
#include "view/SingAlongMenu.h"
#include "window/DiscMenu.h"
#include "window/FormMain.h"
#include "window/LyricsMenu.h"
#include "window/QtTranslation.h"
#include "window/StartupNotices.h"
#include "window/StopToStart.h"
#include "window/TempoMenu.h"
#include "window/ViewMenu.h"

#include <QApplication>
#include <QStringList>

#include <iostream>

namespace {

// A data file that is a named pipe, a folder or a device is read as missing
// and never replaced: the window says which and what to do.
void TellAboutDataFilesThatAreNoFiles(qorv::FormMain& window, const qorv::DataFiles& files)
{
    QStringList names;
    for (const std::string& path : {files.lyricsFile(), files.settingsFile()})
        if (qorv::IsNonRegularFile(path))
            names << QString::fromStdString(path);
    if (!names.isEmpty())
        window.showNotice(QStringLiteral("%1 は通常のファイルではない（名前付きパイプやフォルダなど）ため、読み込めず保存もできません。"
                                         "通常のファイルに置き換えてから起動し直してください。")
                              .arg(names.join(QStringLiteral("、"))));
}

} // namespace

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

    // Where the two data files are; a large lyrics data file is read while
    // Qt starts and the window is built.
    const qorv::DataLocation data = qorv::FindDataFiles(qorv::DataFolderInputs::FromProcess(options.dataDir));
    qorv::PreloadIniFile(data.files.lyricsFile());

    int qtArgc = 1;
    qorv::DisplayFailureGuard displayGuard;
    QApplication app(qtArgc, argv);
    displayGuard.Uninstall();
    qorv::LoadQtJapaneseTranslation(app);

    // The CD audio device: [cdaudio] of the settings, with this run's options
    // on top; why there is no disc, and the disc's own titles, for the window.
    qorv::DiscProblem discProblem;
    qorv::DiscText discText;
    const qorv::DeviceSettings deviceSettings = qorv::DeviceSettingsFor(data.files, options);
    const std::unique_ptr<qorv::MciDevice> device =
        qorv::CreateCdAudioDevice(deviceSettings, std::cerr, discProblem, &discText);
    qorv::CdAudio cd(*device);
    // The drive that ディスク → ドライブを使う opens: --drive, else Drive=.
    qorv::RunOptions driveOptions = options;
    driveOptions.image.reset();
    const qorv::DeviceSettings driveSettings = qorv::DeviceSettingsFor(data.files, driveOptions);

    // The window, and what the program adds beside it (each owned by the window).
    qorv::FormMain window(cd, data.files, [] { QCoreApplication::quit(); });
    TellAboutDataFilesThatAreNoFiles(window, data.files);
    window.setDiscText(discText);
    qorv::AddStopToStart(window, cd);
    new qorv::DiscMenu(window, cd, deviceSettings, driveSettings);
    new qorv::SingAlongMenu(window, cd);
    qorv::AddViewMenu(window);
    new qorv::TempoMenu(window, cd.tempoControl());
    new qorv::LyricsMenu(window, cd);
    qorv::ShowStartupNotices(window, discProblem, qorv::DiscOriginFor(options));
    window.show();
    return app.exec();
}
