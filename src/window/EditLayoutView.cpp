/*
 * Switches the window between the arrangement's size and one that fits every shown control, and
 * keeps two captions beside the time labels. The checkable menu action holds the state: toggled
 * stores it and calls apply, which places the captions and resizes the window. The event filter
 * calls apply once the window has been shown and moves the captions whenever a time label moves or
 * changes size. Both sizes include the notice bar's height, which depends on the width, so the
 * width is worked out first.
 */
#include "window/EditLayoutView.h"

#include "profile/Profile.h"
#include "window/ControlTable.h"
#include "window/FormMain.h"
#include "window/TopMenus.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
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
constexpr float kCaptionsRightTwips = 6660.0f; // the time labels' captions end before the title boxes

// Whether any track of the window's disc has a lyric line.
bool DiscHasLyrics(const FormMain& window)
{
    const std::string lyrics = window.lyricsPath();
    // lastTrackIndex counts from 0 and the sections from 1: an index of 9 means tracks 1 to 10.
    // The search stops at the first track with a line.
    for (int track = 1; track <= window.lastTrackIndex() + 1; ++track)
        if (!ReadIniString(window.discSections().track(track), "W0", "", lyrics).empty())
            return true;
    return false;
}

QLabel* Caption(const QString& name, const QString& text, QWidget* parent)
{
    auto* caption = new QLabel(text, parent);
    caption->setObjectName(name);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = caption->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    caption->setFont(font);
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, QColor(96, 96, 96));
    caption->setPalette(palette);
    // Stays hidden until placeCaptions has given it a position; a hidden caption is also left out
    // of wholeSize.
    caption->hide();
    return caption;
}

} // namespace

EditLayoutView::EditLayoutView(FormMain& window)
    : QObject(&window)
    , window_(window)
    , windowObject_(&window)
    , nowLabel_(window.labelNowTime())
    , showLabel_(window.labelShowTime())
    , action_(EnsureTopMenu(window, TopMenu::View)->addAction(QStringLiteral("編集用の表示(&E)")))
    , nowCaption_(Caption(QStringLiteral("NowTimeCaption"), QStringLiteral("← 再生位置"), window.centralWidget()))
    , showCaption_(Caption(QStringLiteral("ShowTimeCaption"), QStringLiteral("← 次の行の時刻\n← 次の文字の時刻"),
                           window.centralWidget()))
{
    action_->setObjectName(QStringLiteral("EditLayoutAction"));
    action_->setCheckable(true);
    const std::string chosen = ReadIniString(kSection, kKey, "", window.settingsPath());
    // With no stored choice the disc's lyrics decide; a stored value other than "1" counts as
    // unchecked.
    action_->setChecked(chosen.empty() ? DiscHasLyrics(window) : chosen == "1");
    // Connected after setChecked, so that the initial state is neither written to the settings nor
    // used to resize a window that is still being set up.
    connect(action_, &QAction::toggled, this, &EditLayoutView::toggled);
    window.installEventFilter(this);

    window.labelNowTime()->setToolTip(
        QStringLiteral("再生位置: 今の曲の始めからの時刻 (分:秒:フレーム、1 フレームは 1/75 秒)"));
    window.labelShowTime()->setToolTip(
        QStringLiteral("上: 次の行が表示される時刻\n下: 表示中の行の次の文字が赤くなる時刻 (分:秒:フレーム)"));
    window.labelKashiBlue()->setToolTip(
        QStringLiteral("記録中の行 (青): Enter (ページ切り替え) で始めた行と、Space (文字送り) で時刻を記録した"
                       "文字までを示します。ジャンプや歌詞の読み込みの後は、記録が続く行を示します。"));
    nowCaption_->setToolTip(window.labelNowTime()->toolTip());
    showCaption_->setToolTip(window.labelShowTime()->toolTip());
    window.labelNowTime()->installEventFilter(this);
    window.labelShowTime()->installEventFilter(this);
    placeCaptions();
}

void EditLayoutView::placeCaptions()
{
    const bool shown = action_->isChecked();
    const QWidget* const times[] = {window_.labelNowTime(), window_.labelShowTime()};
    QLabel* const captions[] = {nowCaption_, showCaption_};
    for (int i = 0; i < 2; ++i) {
        const QRect beside = times[i]->geometry();
        const int left = beside.right() + 1 + window_.twipsToPixelsX(60.0f);
        // QRect's right() is the last pixel inside, hence the 1. At 96 DPI, 60 twips are 4 pixels
        // and 6660 are 444, so a label whose right() is 349 gets its caption at 354, 90 pixels
        // wide. The height is at least the caption's own hint, as its two lines may be taller than
        // the label.
        captions[i]->setGeometry(left, beside.top(), window_.twipsToPixelsX(kCaptionsRightTwips) - left,
                                 std::max(beside.height(), captions[i]->sizeHint().height()));
        captions[i]->setVisible(shown);
    }
}

QSize EditLayoutView::wholeSize() const
{
    // Starting from the form's width keeps the result from being narrower than the form, however
    // few controls are shown.
    float right = kClientWidthTwips;
    float bottom = 0.0f;
    for (QObject* child : window_.centralWidget()->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        // isHidden rather than !isVisible: before the window is shown none of its children are
        // visible, yet those not hidden must count.
        if (control == nullptr || control->isHidden())
            continue;
        const QRectF twips = window_.twipsGeometry(control);
        right = std::max(right, static_cast<float>(twips.right()));
        bottom = std::max(bottom, static_cast<float>(twips.bottom()));
    }
    // The margin is added in twips before rounding: a right edge at 9000 gives 9120 twips, which
    // is 608 pixels at 96 DPI.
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
    // The layout is asked for the height at this width only if it can wrap; otherwise the plain
    // hint is used. The minimum hint is the lower bound in both cases.
    return std::max(notices->sizeHint().height() > 0 && notices->layout()->hasHeightForWidth()
                        ? notices->layout()->totalHeightForWidth(width)
                        : notices->sizeHint().height(),
                    notices->minimumSizeHint().height());
}

bool EditLayoutView::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == nowLabel_ || watched == showLabel_)
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeCaptions();
    // This filter sees the show event before FormMain::showEvent does, so its first timer is
    // queued ahead of the window's. The second, started when the first fires, comes after it, and
    // the window's own resize does not undo this one. The action is read again then, in case it
    // was toggled meanwhile.
    if (watched == windowObject_ && event->type() == QEvent::Show && action_->isChecked()) {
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

void EditLayoutView::apply(bool checked)
{
    // Done before the return below, so the captions appear and disappear in a maximised window
    // too, where only the resizing is skipped.
    placeCaptions();
    if (window_.isMaximized() || window_.isFullScreen())
        return;
    if (checked) {
        window_.resize(wholeSize());
        return;
    }
    // The arrangement's size: the form's width and its outer height.
    const int width = window_.twipsToPixelsX(kClientWidthTwips);
    // The stored outer height includes the frame while resize takes the size without it, so the
    // frame is taken off. The menu bar's height is the least allowed.
    const int height = std::max(window_.twipsToPixelsY(window_.outerHeightTwips()) - window_.frameDecorationHeight(),
                                window_.menuBar()->sizeHint().height());
    // The notice bar must be counted here, because FormMain::fitNoticeBar takes its height off
    // again when the notices go; without it the window would end up too short.
    window_.resize(width, height + noticeHeight(width));
}

} // namespace qorv
