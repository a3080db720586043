#include "disc/CdAudio.h"
#include "disc/NoDiscDevice.h"
#include "profile/ProgramDirectory.h"
#include "window/FormMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);

    // Until the drive is wired in, the program runs against a drive with no disc.
    qorv::NoDiscDevice device;
    qorv::CdAudio cd(device);
    qorv::FormMain window(cd, qorv::ProgramDirectory(), [] { QCoreApplication::quit(); });
    window.show();
    return app.exec();
}
