// The window's load (start-up sequence), its unload (shut-down sequence), the
// default arrangement of the controls and the About box.

#include "window/FormMain.h"

#include "disc/CdAudio.h"
#include "profile/Profile.h"
#include "window/BackgroundSaving.h"
#include "window/TickInterval.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace qorv {

namespace {

constexpr int kVersionMajor = 0;
constexpr int kVersionMinor = 9;
const QString kProgramName = QStringLiteral("Velmora Support System");

} // namespace

void FormMain::Load()
{
    cd_.SendToSendCommandToMCI("open cdaudio");
    cd_.SendToSendCommandToMCI("set cdaudio time format tmsf");
    lastTrackIndex_ = cd_.GetNumberOfTracks() - 1;
    discKey_ = cd_.GetTotalTime();
    discIds_ = cd_.discIds();
    sections_ = OpenDiscSections(lyricsPath(), {discKey_, discIds_.musicBrainz, lastTrackIndex_ + 1});
    loadTitles();
    SetDefaultHaichi();

    const int interval = TickIntervalFromText(ReadIniString("Config", "TimerInterval", "100", settingsPath()));
    timer1_->setInterval(interval);
    text1_->setText(QString::number(interval));
}

void FormMain::setDiscText(DiscText text)
{
    titles_.setDiscText(std::move(text));
    loadTitles();
}

void FormMain::loadTitles()
{
    // Stored titles, else the disc's own (TrackTitles).
    const QString discTitle = QString::fromStdString(titles_.discTitle(sections_.disc));
    setCaption(discTitle + QStringLiteral(" Support System"));
    text3_->setText(discTitle);

    // The window has 18 track slots: a longer disc shows tracks 1 to 18 here
    // and plays on past them from track 18 (the lyrics clock follows the track
    // being heard).
    const int lastSlot = std::min(lastTrackIndex_, kTrackSlots - 1);
    for (int i = 0; i <= lastSlot; ++i) {
        commandMusicList_[i]->show();
        text2_[i]->show();
        const QString title = QString::fromStdString(shownTrackTitle(i + 1));
        if (title.isEmpty()) {
            setMusicListCaption(i, QString::number(i + 1));
        } else {
            setMusicListCaption(i, title);
            text2_[i]->setText(title);
        }
    }
}

void FormMain::discChanged(DiscText text)
{
    titles_.setDiscText(std::move(text));
    for (int i = 0; i < kTrackSlots; ++i) {
        commandMusicList_[i]->hide();
        commandMusicList_[i]->setText(QString());
        text2_[i]->hide();
        text2_[i]->clear(); // タイトル登録 must not give the new disc the old one's titles
    }
    text3_->clear();
    labelKashiBlack_->setText(QString());
    labelKashiRed_->setText(QString());
    labelKashiBlue_->setText(QString());
    labelNowTime_->setText(QStringLiteral("NowTime"));
    labelShowTime_->setText(QStringLiteral("ShowTime"));
    showStopped();
    timeline_ = LyricsTimeline(lyricsPath());
    session_ = TimingSession(lyricsPath());
    undo_ = TimingUndo();
    tickedSincePlay_ = false;
    seenMoving_ = false;
    Load();
}

void FormMain::SetDefaultHaichi()
{
    // Single precision, half twips kept: the buttons are 375 twips high but
    // 360 apart, so the rows below drift 15 twips per track from the slots.
    // A disc of more than 18 tracks is arranged for the 18 slots shown.
    const QRectF first = twips_.value(commandMusicList_[0]);
    const float h = static_cast<float>(first.height());
    const float base = h * static_cast<float>(std::min(lastTrackIndex_, kTrackSlots - 1)) + static_cast<float>(first.top());

    setTopTwips(commandPlay_, base + 1.5f * h);
    setTopTwips(commandTeishi_, base + 1.5f * h);
    setTopTwips(labelKashiRed_, base + 3.0f * h);
    setTopTwips(labelKashiBlack_, base + 3.0f * h);
    outerHeightTwips_ = base + 6.0f * h;
    applyOuterHeight();
    setTopTwips(labelKashiBlue_, base + 5.0f * h);
    setTopTwips(commandPageKirikae_, base + 7.0f * h);
    setTopTwips(commandMojiOkuri_, base + 7.0f * h);
    setTopTwips(labelNowTime_, base + 7.0f * h);
    setTopTwips(labelShowTime_, base + 8.0f * h);
}

void FormMain::Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    timer1_->stop(); // no tick after the end
    cd_.StopCD();
    cd_.Kaihou();
    saving_->finish();
    if (endProgram_)
        endProgram_();
}

QString FormMain::aboutText()
{
    const QString minor = (QStringLiteral("00") + QString::number(kVersionMinor)).right(2);
    const QChar cr(13);
    return kProgramName + cr + QStringLiteral("Version ") + QString::number(kVersionMajor) + QLatin1Char('.') + minor
        + cr + QStringLiteral("Copyright (C) qorv developers");
}

std::unique_ptr<QMessageBox> FormMain::createAboutBox()
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, kProgramName + QStringLiteral(" のバージョン情報"),
                                             aboutText(), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("AboutBox"));
    // Where this run keeps its data, for a user looking for their times.
    box->setInformativeText(QStringLiteral("データの保存先:\n") + QString::fromStdString(dataFiles_.settingsFile())
                            + QLatin1Char('\n') + QString::fromStdString(dataFiles_.lyricsFile()));
    return box;
}

void FormMain::About()
{
    createAboutBox()->exec();
}

} // namespace qorv
