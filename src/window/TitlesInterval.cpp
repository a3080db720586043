// Title registration and the tick interval.

#include "window/FormMain.h"

#include "window/SaveFailureNotice.h"
#include "window/StoredTitles.h"
#include "window/TickInterval.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace qorv {

namespace {

// A title pasted from several lines comes in with its line breaks; a title is
// one line, in the data file and on its track button, so they are dropped.
QString withoutLineBreaks(const QString& text)
{
    QString title = text;
    title.remove(QLatin1Char('\r'));
    title.remove(QLatin1Char('\n'));
    title.remove(QChar::LineSeparator);
    title.remove(QChar::ParagraphSeparator);
    return title;
}

// The title in `box` as it will be stored; the box shows the same.
QString takeTitle(QLineEdit* box)
{
    const QString title = withoutLineBreaks(box->text());
    if (title != box->text())
        box->setText(title);
    return title;
}

} // namespace

void FormMain::command2Click()
{
    // Each box shows its title as the data file keeps it, and the notice
    // tells what a title lost on the way.
    StoredTitles stored(lyricsPath());
    const QString discTitle = takeTitle(text3_);
    ClaimDiscSections(sections_, lyricsPath());
    writeLyrics(sections_.disc, "Title", discTitle.toStdString());
    stored.show(text3_, discTitle, QStringLiteral("ディスクのタイトル"));
    // Only the tracks that have a slot have a box to take a title from.
    const int lastSlot = std::min(lastTrackIndex_, kTrackSlots - 1);
    for (int i = 0; i <= lastSlot; ++i) {
        const QString title = takeTitle(text2_[i]);
        writeLyrics(trackSection(i + 1), "Title", title.toStdString());
        stored.show(text2_[i], title, QStringLiteral("トラック %1").arg(i + 1));
        setMusicListCaption(i, text2_[i]->text());
    }
    stored.tell(*this);
}

QString FormMain::intervalRejectedMessage(int currentIntervalMs)
{
    return QStringLiteral("Interval変更: 間隔は 1 から %1 までの整数 (ミリ秒) を半角数字で入力してください。"
                          "間隔は %2 ミリ秒のままです。")
        .arg(kMaxTickIntervalMs)
        .arg(currentIntervalMs);
}

void FormMain::command1Click()
{
    const std::string typed = text1_->text().toStdString();
    const std::optional<int> interval = ParseTickInterval(typed);
    if (!interval) {
        // Nothing changes: neither the tick nor the stored value.
        showNotice(intervalRejectedMessage(timer1_->interval()));
        return;
    }
    // A notice about an earlier rejected interval no longer applies.
    if (!noticeBar_->isHidden() && saveNotice_->message() == intervalRejectedMessage(timer1_->interval()))
        dismissSaveFailure();
    // QTimer applies a new period to the running timer from its next tick.
    timer1_->setInterval(*interval);
    writeSettings("Config", "TimerInterval", typed);
}

} // namespace qorv
