#pragma once

#include "disc/DiscIds.h"
#include "identity/DiscSections.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QUrl;

namespace qorv {

// What ディスク情報 shows of the disc in the window.
struct DiscInfo {
    std::string discKey;      // as the device answered it (NULs when there is no disc)
    int trackCount = 0;
    DiscIds ids;              // its IDs, or why there are none
    DiscSections sections;    // where its data is in qorv.qlt
    bool canGiveAway = false; // it uses the plain section, which holds data
};

// 表示 → ディスク情報…: the disc key (the section name of the disc's data in
// qorv.qlt), the track count, the MusicBrainz and FreeDB IDs with copy
// buttons and a button to the disc's MusicBrainz page, the sections the
// disc uses, and 「このディスクの歌詞ではない」, which gives a section this
// disc took from an old file to another disc (after asking) and starts empty
// sections of this disc's own.
class DiscInfoDialog : public QDialog {
    Q_OBJECT
public:
    DiscInfoDialog(const DiscInfo& info, const QString& lyricsPath, QWidget* parent = nullptr);
    DiscInfoDialog(const std::string& discKey, int trackCount, const QString& lyricsPath, QWidget* parent = nullptr)
        : DiscInfoDialog(DiscInfo {discKey, trackCount, {}, {}, false}, lyricsPath, parent)
    {
    }

    // Asks whether to give the section away: nothing when the user cancels,
    // else the MusicBrainz ID of the disc it belongs to ("" when unknown).
    using AskGiveAway = std::function<std::optional<std::string>(QWidget* parent, const DiscSections& sections)>;
    void setAskGiveAway(AskGiveAway ask) { ask_ = std::move(ask); }
    // How the MusicBrainz page is opened (the desktop's browser by default).
    void setUrlOpener(std::function<void(const QUrl&)> open) { openUrl_ = std::move(open); }

    QString discKey() const { return key_; }
    QPushButton* copyButton() const { return copy_; }
    QPushButton* notThisDiscButton() const { return notThisDisc_; }

signals:
    // The disc's sections changed: it gave its plain section away.
    void sectionsChanged(const qorv::DiscSections& sections);

private:
    void giveAway();
    void showSections();

    QString key_;
    QString lyricsPath_;
    DiscInfo info_;
    QPushButton* copy_;
    QPushButton* notThisDisc_ = nullptr;
    QLabel* how_ = nullptr;
    QLabel* result_ = nullptr;
    AskGiveAway ask_;
    std::function<void(const QUrl&)> openUrl_;
};

// The question 「このディスクの歌詞ではない」 asks, as a dialog: OK with the
// other disc's MusicBrainz ID typed in or left empty.
std::optional<std::string> AskGiveAwayInDialog(QWidget* parent, const DiscSections& sections);

} // namespace qorv
