#include "app/Display.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qorv {

namespace {

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

QtMessageHandler previousHandler = nullptr;

struct HeldMessage {
    QtMsgType type;
    QString message;
};
std::vector<HeldMessage> heldMessages;

// While the application object is made: Qt's fatal message there means no
// platform could be opened, and the warnings before it say the same in
// Qt's words; the advice takes their place. They are held until then and
// passed on when the application object stands.
void OnQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        const DisplayEnvironment environment = DisplayEnvironment::FromProcess();
        const std::string& display =
            environment.waylandDisplay.empty() ? environment.x11Display : environment.waylandDisplay;
        const std::string reason = display.empty() ? "could not open the Qt platform " + environment.qtPlatform
                                                   : "could not connect to display " + display;
        std::fprintf(stderr, "%s\n", NoDisplayAdvice(reason).c_str());
        std::_Exit(kExitNoDisplay);
    }
    heldMessages.push_back({type, message});
}

} // namespace

DisplayEnvironment DisplayEnvironment::FromProcess()
{
    return {Variable("QT_QPA_PLATFORM"), Variable("DISPLAY"), Variable("WAYLAND_DISPLAY")};
}

bool HasDisplay(const DisplayEnvironment& environment)
{
    return !environment.qtPlatform.empty() || !environment.x11Display.empty() || !environment.waylandDisplay.empty();
}

std::string NoDisplayAdvice(const std::string& reason)
{
    return "qorv: " + reason + ": start it from a desktop session, or wrap it in xvfb-run to try it headless "
           "(xvfb-run -a qorv)";
}

DisplayFailureGuard::DisplayFailureGuard()
{
    previousHandler = qInstallMessageHandler(OnQtMessage);
}

DisplayFailureGuard::~DisplayFailureGuard()
{
    Uninstall();
}

void DisplayFailureGuard::Uninstall()
{
    if (!installed_)
        return;
    qInstallMessageHandler(previousHandler);
    installed_ = false;
    for (const HeldMessage& held : heldMessages) {
        if (previousHandler)
            previousHandler(held.type, QMessageLogContext(), held.message);
    }
    heldMessages.clear();
}

} // namespace qorv
