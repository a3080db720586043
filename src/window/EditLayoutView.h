#pragma once

#include <QObject>

class QAction;
class QLabel;
class QSize;

namespace qorv {

class FormMain;

// 表示 → 編集用の表示: when checked, the window opens (and is made, when
// checked now) at the size that shows every control, the recorder's buttons
// and the title boxes included, instead of the arrangement's size, which
// leaves them below and right of the window's edge. Remembered in qorv.ini
// ([View] EditLayout=1 or 0); unchecked is the arrangement's size. Until the
// user chooses, it is checked when the disc has lyrics, so that the lyric
// lines are in view from the start (nothing is written for that).
//
// The time labels and the blue line get tooltips that say what they show;
// in the edit layout the time labels also get captions beside them (their
// own labels, right of the time labels, following them when the
// arrangement moves them).
class EditLayoutView : public QObject {
    Q_OBJECT
public:
    explicit EditLayoutView(FormMain& window);

    QAction* action() const { return action_; }
    // The window's size that shows every control shown now.
    QSize wholeSize() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggled(bool checked);
    void apply(bool checked);
    int noticeHeight(int width) const; // of the notice bar, 0 when hidden
    void placeCaptions();

    FormMain& window_;
    // What the event filter compares with, taken while the window is whole:
    // the filter also sees the events of the window's own destruction, when
    // no member of FormMain may be called any more.
    const QObject* windowObject_;
    const QObject* nowLabel_;
    const QObject* showLabel_;
    QAction* action_;
    QLabel* nowCaption_;
    QLabel* showCaption_;
};

} // namespace qorv
