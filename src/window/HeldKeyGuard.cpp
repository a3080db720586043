/*
 * Tells a new press of a watched key from the repeats of a held one. The filter reads each watched
 * key's events at the focus object and passes them to HeldKeys, which remembers the keys that are
 * down and the time of their last release. Its verdict is kept in newPress_ until takeNewPress()
 * collects it, so the key event has to pass the filter before anyone asks.
 */
#include "window/HeldKeyGuard.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace qorv {

bool HeldKeys::press(int key, bool autoRepeat, std::uint64_t timestampMs)
{
    if (autoRepeat || down_.count(key) > 0)
        return false;
    // Marked down even when the time test below rejects the press, so the state stays true to the
    // key. Released at 5000, a press at 5000 is a repeat, one at 5001 is new.
    down_.insert(key);
    const auto released = releasedAt_.find(key);
    const bool repeatPair = timestampMs != 0 && released != releasedAt_.end() && released->second == timestampMs;
    return !repeatPair;
}

void HeldKeys::release(int key, bool autoRepeat, std::uint64_t timestampMs)
{
    if (autoRepeat)
        return;
    down_.erase(key);
    releasedAt_[key] = timestampMs;
}

HeldKeyGuard::HeldKeyGuard(std::set<int> keys, QObject* parent)
    : QObject(parent)
    , keys_(std::move(keys))
{
    QCoreApplication::instance()->installEventFilter(this);
}

HeldKeyGuard::~HeldKeyGuard()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeEventFilter(this);
}

bool HeldKeyGuard::takeNewPress(int key)
{
    return newPress_.erase(key) > 0;
}

bool HeldKeyGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A key event climbs from the focus widget to its window, past this
    // filter at every step: it is read once, where it starts.
    QObject* focus = QGuiApplication::focusObject();
    const bool start = focus == nullptr || watched == focus;
    if (start && (type == QEvent::ShortcutOverride || type == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (keys_.count(key->key()) > 0) {
            if (type == QEvent::KeyRelease) {
                held_.release(key->key(), key->isAutoRepeat(), key->timestamp());
            } else if (held_.press(key->key(), key->isAutoRepeat(), key->timestamp())) {
                newPress_.insert(key->key());
            } else {
                // A repeat also withdraws a verdict nobody collected, so an old press cannot
                // answer for this one.
                newPress_.erase(key->key());
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qorv
