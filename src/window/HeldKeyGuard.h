#pragma once

#include <QObject>

#include <cstdint>
#include <map>
#include <set>

namespace qorv {

// Which presses of a key are new: one per press, however long the key is
// held. Qt flags only some of X's auto-repeats as such: X repeats a held key
// as a release and a press with the same server time, and Qt recognises the
// pair only when the press has already arrived. So a press counts as new only
// when it is not flagged as a repeat, the key is not down, and it does not
// come at the very time of the key's last release (times of 0, as synthetic
// events carry, are not compared).
class HeldKeys {
public:
    bool press(int key, bool autoRepeat, std::uint64_t timestampMs);
    void release(int key, bool autoRepeat, std::uint64_t timestampMs);

private:
    std::set<int> down_;
    std::map<int, std::uint64_t> releasedAt_;
};

// Watches the application's key events for `keys` (Qt::Key values) and says
// whether the press that triggered a shortcut just now was a new one. It
// reads the ShortcutOverride event that Qt sends before a shortcut fires,
// and the key releases; it never takes an event away.
class HeldKeyGuard : public QObject {
    Q_OBJECT
public:
    HeldKeyGuard(std::set<int> keys, QObject* parent);
    ~HeldKeyGuard() override;
    // Whether the last press of `key` was new; the answer is given once.
    bool takeNewPress(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::set<int> keys_;
    HeldKeys held_;
    std::set<int> newPress_;
};

} // namespace qorv
