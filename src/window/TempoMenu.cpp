/*
 * Builds a menu of speeds and key steps plus four window-wide shortcuts, with tempo_ as the one
 * value behind them. Later changes go through setTempo(), which validates, drops an unchanged
 * tempo and otherwise calls apply() to update the device, the check marks, the notice bar and the
 * settings, in that order. The constructor sends the stored tempo straight to the device, with no
 * notice and no write. With a null control the menu is disabled and setTempo() does nothing.
 */
#include "window/TempoMenu.h"

#include "disc/TempoControl.h"
#include "profile/Profile.h"
#include "window/FormMain.h"
#include "window/KeyMap.h"
#include "window/TopMenus.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>

#include <algorithm>
#include <charconv>
#include <iterator>

namespace qorv {

namespace {

constexpr const char* kSpeedKey = "Speed";
constexpr const char* kKeyKey = "Key";

QString SpeedText(double speed)
{
    // The default number format drops trailing zeros, so 1.0 is shown as 1 and 0.75 as 0.75.
    return QString::number(speed) + QStringLiteral("倍");
}

QString SemitoneText(int semitones)
{
    return semitones > 0 ? QStringLiteral("+") + QString::number(semitones) : QString::number(semitones);
}

// The stored tempo; what is missing or unreadable plays as the disc is.
Tempo StoredTempo(const std::string& settingsFile)
{
    Tempo tempo;
    const std::string speed = ReadIniString(TempoMenu::kSection, kSpeedKey, "1", settingsFile);
    const std::string key = ReadIniString(TempoMenu::kSection, kKeyKey, "0", settingsFile);
    double value = 1.0;
    // Parsing ignores the locale and stops at the first character that does not fit, so "1.5x"
    // still reads as 1.5.
    if (std::from_chars(speed.data(), speed.data() + speed.size(), value).ec == std::errc{})
        tempo.speed = value;
    int semitones = 0;
    // from_chars rejects a leading plus, which SemitoneText() writes for a raised key, so "+2" is
    // read from the 2 on.
    const char* keyStart = key.data() + (key.starts_with('+') ? 1 : 0);
    if (std::from_chars(keyStart, key.data() + key.size(), semitones).ec == std::errc{})
        tempo.semitones = semitones;
    return ValidTempo(tempo);
}

} // namespace

QString TempoMenu::describe(Tempo tempo)
{
    return QStringLiteral("再生速度: ") + SpeedText(tempo.speed) + QStringLiteral("　キー: ") +
           SemitoneText(tempo.semitones);
}

TempoMenu::TempoMenu(FormMain& window, TempoControl* control)
    : QObject(&window)
    , window_(window)
    , control_(control)
    , tempo_(StoredTempo(window.settingsPath()))
{
    menu_ = EnsureTopMenu(window, TopMenu::View)->addMenu(QStringLiteral("再生速度(&S)"));
    menu_->setObjectName(QStringLiteral("menuTempo"));
    auto* speeds = new QActionGroup(menu_);
    for (std::size_t i = 0; i < std::size(Tempo::kSpeeds); ++i) {
        const double speed = Tempo::kSpeeds[i];
        QAction* action = menu_->addAction(SpeedText(speed));
        action->setCheckable(true);
        speeds->addAction(action);
        // The semitones are read when the item is clicked, not when the menu is built, so a change
        // of speed keeps the current key.
        connect(action, &QAction::triggered, this, [this, speed] { setTempo({speed, tempo_.semitones}); });
        // showChecks() relies on both arrays having the same order, and kSpeeds must not outgrow
        // the three slots of speedActions_.
        speedActions_[i] = action;
    }
    menu_->addSeparator();
    const auto keyItem = [this](KeyAction action, const QString& caption, void (TempoMenu::*slot)()) {
        QAction* item = menu_->addAction(caption, this, slot);
        item->setShortcut(KeyFor(action).keys.front());
        // The window-wide shortcut below answers the key; the item only shows it.
        item->setShortcutContext(Qt::WidgetShortcut);
    };
    keyItem(KeyAction::KeyUp, QStringLiteral("キーを上げる(&U)"), &TempoMenu::keyUp);
    keyItem(KeyAction::KeyDown, QStringLiteral("キーを下げる(&D)"), &TempoMenu::keyDown);
    keyReset_ = menu_->addAction(QStringLiteral("元のキー(&O)"), this, [this] { setTempo({tempo_.speed, 0}); });
    menu_->setEnabled(control_ != nullptr);

    const std::pair<KeyAction, void (TempoMenu::*)()> keys[] = {
        {KeyAction::SpeedDown, &TempoMenu::slower},
        {KeyAction::SpeedUp, &TempoMenu::faster},
        {KeyAction::KeyDown, &TempoMenu::keyDown},
        {KeyAction::KeyUp, &TempoMenu::keyUp},
    };
    for (const auto& [action, slot] : keys) {
        const KeyBinding& binding = KeyFor(action);
        auto* shortcut = new QShortcut(&window);
        shortcut->setObjectName(QString::fromLatin1(binding.name));
        shortcut->setKeys(binding.keys);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, slot = slot] {
            // In a text box the key is typed, never a change of tempo.
            if (qobject_cast<QLineEdit*>(QApplication::focusWidget()) == nullptr)
                (this->*slot)();
        });
    }

    // setTempo() would drop this call as unchanged, because tempo_ already holds the stored value.
    if (control_ != nullptr)
        control_->setTempo(tempo_);
    showChecks();
}

void TempoMenu::setTempo(Tempo tempo)
{
    // Validating before the comparison means that a request corrected to the current tempo also
    // ends here, without a notice or a write.
    tempo = ValidTempo(tempo);
    if (control_ == nullptr || tempo == tempo_)
        return;
    tempo_ = tempo;
    apply();
}

void TempoMenu::slower()
{
    // The exact comparison needs tempo_.speed to equal an entry of kSpeeds, and the entries must
    // rise for the one before to be slower.
    const auto* at = std::find(std::begin(Tempo::kSpeeds), std::end(Tempo::kSpeeds), tempo_.speed);
    if (at != std::begin(Tempo::kSpeeds))
        setTempo({*(at - 1), tempo_.semitones});
}

void TempoMenu::faster()
{
    const auto* at = std::find(std::begin(Tempo::kSpeeds), std::end(Tempo::kSpeeds), tempo_.speed);
    // The end is tested first because at + 1 must not be formed from it. A speed not in the list
    // and the last entry both leave the tempo alone.
    if (at != std::end(Tempo::kSpeeds) && at + 1 != std::end(Tempo::kSpeeds))
        setTempo({*(at + 1), tempo_.semitones});
}

void TempoMenu::keyDown()
{
    // At the lower limit the clamped value equals the current one, so setTempo() drops it and no
    // notice appears.
    setTempo({tempo_.speed, std::max(tempo_.semitones - 1, Tempo::kMinSemitones)});
}

void TempoMenu::keyUp()
{
    setTempo({tempo_.speed, std::min(tempo_.semitones + 1, Tempo::kMaxSemitones)});
}

void TempoMenu::apply()
{
    // control_ is not null here, because setTempo() returns before calling apply() without one.
    control_->setTempo(tempo_);
    showChecks();
    window_.showNotice(describe(tempo_));
    window_.writeSettings(kSection, kSpeedKey, QString::number(tempo_.speed).toStdString());
    window_.writeSettings(kSection, kKeyKey, SemitoneText(tempo_.semitones).toStdString());
}

void TempoMenu::showChecks()
{
    // setChecked() does not emit triggered, so updating the marks cannot lead back into
    // setTempo().
    for (std::size_t i = 0; i < speedActions_.size(); ++i)
        speedActions_[i]->setChecked(Tempo::kSpeeds[i] == tempo_.speed);
    keyReset_->setText(QStringLiteral("元のキー(&O)　(今: ") + SemitoneText(tempo_.semitones) + QStringLiteral(")"));
}

} // namespace qorv
