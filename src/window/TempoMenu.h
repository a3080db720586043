#pragma once

#include "disc/Tempo.h"

#include <QObject>
#include <QString>

#include <array>

class QAction;
class QActionGroup;
class QMenu;

namespace qorv {

class FormMain;
class TempoControl;

// Playback speed and key: the 再生速度 menu under 表示, the keys [ ] - =, and
// the [Playback] section of qorv.ini that keeps them for the next start.
// Every change is applied to the device at once and told in the notice bar.
class TempoMenu : public QObject {
    Q_OBJECT
public:
    // `control` may be null (a device that cannot change speed or key): the
    // menu is then shown disabled and the keys do nothing.
    TempoMenu(FormMain& window, TempoControl* control);

    Tempo tempo() const { return tempo_; }
    void setTempo(Tempo tempo); // applies, stores, shows; ignores an unchanged tempo
    void slower();
    void faster();
    void keyDown();
    void keyUp();

    QMenu* menu() const { return menu_; }

    // How the notice bar tells a tempo.
    static QString describe(Tempo tempo);

    static constexpr const char* kSection = "Playback";

private:
    void apply();
    void showChecks();

    FormMain& window_;
    TempoControl* control_;
    Tempo tempo_;
    QMenu* menu_ = nullptr;
    std::array<QAction*, 3> speedActions_{};
    QAction* keyReset_ = nullptr;
};

} // namespace qorv
