// The timing recorder: page switch (line start times) and character advance,
// and the keys that press them for timing by ear.

#include "window/FormMain.h"

#include "disc/CdAudio.h"
#include "profile/Profile.h"
#include "window/CodePoints.h"
#include "window/KeyMap.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace qorv {

namespace {

// LabelNowTime's caption until the lyrics clock's first tick shows a time.
const QString kNowTimeBeforeFirstTick = QStringLiteral("NowTime");

} // namespace

void FormMain::commandPageKirikaeClick()
{
    const int track = cd_.GetNowTrack();
    if (pageStarted_) {
        ++pageNo_;
    } else {
        pageStarted_ = true;
        pageNo_ = 0;
    }
    const std::string section = trackSection(track);
    const std::string index = std::to_string(pageNo_);
    labelKashiBlue_->setText(QString::fromStdString(ReadIniString(section, "W" + index, "", lyricsPath())));

    // The line starts at the time the user saw when pressing: the one the last
    // tick put into LabelNowTime. Before the first tick the label holds no
    // time, and storing its caption would give the line a start that never
    // comes; the device is asked instead.
    const QString shown = labelNowTime_->text();
    const std::string time = shown == kNowTimeBeforeFirstTick ? cd_.GetNowTime() : shown.toStdString();
    writeLyrics(section, "T" + index, time);
}

void FormMain::commandMojiOkuriClick()
{
    const int track = cd_.GetNowTrack();
    const std::string now = cd_.GetNowTime();
    // Presses while the same line is on screen count its characters on from
    // CharNo (which the lyrics clock also counts); a new line starts at 0.
    if (lineNo_ == timedLineNo_) {
        charNo_ += 1;
    } else {
        timedLineNo_ = lineNo_;
        charNo_ = 0;
    }
    labelKashiBlue_->setText(LeftCharacters(labelKashiBlack_->text(), 1));
    // While line n is on screen LineNo is n + 1: the key is Sn-k.
    writeLyrics(trackSection(track), nextCharKey(), now);
}

void FormMain::setUpRecorderKeys()
{
    const auto makeKey = [this](KeyAction action) {
        const KeyBinding& binding = KeyFor(action);
        auto* key = new QShortcut(this);
        key->setObjectName(QString::fromLatin1(binding.name));
        key->setKeys(binding.keys);
        key->setContext(Qt::WindowShortcut);
        // A held key must not write one time after another.
        key->setAutoRepeat(false);
        return key;
    };
    // The shortcut takes the key press before the focused widget sees it, so
    // a focused push button is never clicked by the same Space.
    connect(makeKey(KeyAction::PageSwitch), &QShortcut::activated, this,
            [this] { pressRecorderKey(&FormMain::commandPageKirikaeClick); });
    connect(makeKey(KeyAction::CharAdvance), &QShortcut::activated, this,
            [this] { pressRecorderKey(&FormMain::commandMojiOkuriClick); });

    const auto tip = [](KeyAction action) {
        const KeyBinding& binding = KeyFor(action);
        return binding.description + QStringLiteral(" (キー: ") + binding.shown + QStringLiteral(")");
    };
    commandPageKirikae_->setToolTip(tip(KeyAction::PageSwitch));
    commandMojiOkuri_->setToolTip(tip(KeyAction::CharAdvance));
}

void FormMain::pressRecorderKey(void (FormMain::*press)())
{
    // Inside a text box the keys belong to the text: Space is typed there (the
    // box claims it before the shortcut) and Enter records nothing.
    if (qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr)
        return;
    (this->*press)();
}

} // namespace qorv
