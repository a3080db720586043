/*
 * Switches the window between the arrangement's size and one large enough for every control, and
 * remembers the choice. The checkable menu action holds the state: toggling it saves the setting
 * and resizes at once, while a show of the window applies it again through the event filter. Both
 * sizes leave room for the notice bar.
 */
#include "window/EditLayoutView.h"

#include "profile/Profile.h"
#include "window/ControlTable.h"
#include "window/FormMain.h"
#include "window/TopMenus.h"

#include <QAction>
#include <QEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

namespace qorv {

namespace {

constexpr const char* kSection = "View";
constexpr const char* kKey = "EditLayout";
constexpr float kMarginTwips = 120.0f; // the space the form keeps left of its first controls

} // namespace

// The stored state is set before toggled is connected, so restoring it neither writes the settings
// nor resizes the window.
EditLayoutView::EditLayoutView(FormMain& window)
    : QObject(&window)
    , window_(window)
    , action_(EnsureTopMenu(window, TopMenu::View)->addAction(QStringLiteral("編集用の表示(&E)")))
{
    action_->setObjectName(QStringLiteral("EditLayoutAction"));
    action_->setCheckable(true);
    action_->setChecked(ReadIniString(kSection, kKey, "0", window.settingsPath()) == "1");
    connect(action_, &QAction::toggled, this, &EditLayoutView::toggled);
    window.installEventFilter(this);
}

// Works from the stored twips, so rounding to pixels happens once, at the end. The width starts at
// the form's own and can only grow. isHidden is true only for controls hidden themselves, so the
// sum also holds before the window is shown.
QSize EditLayoutView::wholeSize() const
{
    float right = kClientWidthTwips;
    float bottom = 0.0f;
    for (QObject* child : window_.centralWidget()->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control == nullptr || control->isHidden())
            continue;
        const QRectF twips = window_.twipsGeometry(control);
        right = std::max(right, static_cast<float>(twips.right()));
        bottom = std::max(bottom, static_cast<float>(twips.bottom()));
    }
    const int width = window_.twipsToPixelsX(right + kMarginTwips);
    return {width, window_.menuBar()->sizeHint().height() + window_.twipsToPixelsY(bottom + kMarginTwips)
                       + noticeHeight(width)};
}

int EditLayoutView::noticeHeight(int width) const
{
    // Wrapped to the window's width: a notice takes fewer lines in a wider window.
    const QStatusBar* notices = window_.statusBar();
    if (notices->isHidden())
        return 0;
    // A wrapping layout is asked for its height at this width; otherwise the size hint serves. The
    // minimum hint is the floor in both cases.
    return std::max(notices->sizeHint().height() > 0 && notices->layout()->hasHeightForWidth()
                        ? notices->layout()->totalHeightForWidth(width)
                        : notices->sizeHint().height(),
                    notices->minimumSizeHint().height());
}

// The filter sees the show before FormMain::showEvent does, so a single timer would fire ahead of
// the one queued there. The second, nested timer lands behind it. The check mark is read again at
// the end, since it may have changed meanwhile.
bool EditLayoutView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_ && event->type() == QEvent::Show && action_->isChecked()) {
        // After the window's own sizing once it is framed, which it queues
        // from the same show.
        QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, [this] { apply(action_->isChecked()); }); });
    }
    return QObject::eventFilter(watched, event);
}

void EditLayoutView::toggled(bool checked)
{
    window_.writeSettings(kSection, kKey, checked ? "1" : "0");
    apply(checked);
}

// A maximised or full-screen window keeps its size; the setting has been saved all the same.
void EditLayoutView::apply(bool checked)
{
    if (window_.isMaximized() || window_.isFullScreen())
        return;
    if (checked) {
        window_.resize(wholeSize());
        return;
    }
    // The arrangement's size: the form's width and its outer height.
    const int width = window_.twipsToPixelsX(kClientWidthTwips);
    // The stored height includes the frame but resize takes the inside, so the frame is
    // subtracted; the menu bar's height is the least allowed.
    const int height = std::max(window_.twipsToPixelsY(window_.outerHeightTwips()) - window_.frameDecorationHeight(),
                                window_.menuBar()->sizeHint().height());
    window_.resize(width, height + noticeHeight(width));
}

} // namespace qorv
