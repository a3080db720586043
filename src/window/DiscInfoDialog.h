#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

namespace qorv {

// 表示 → ディスク情報…: the disc key (the section name of the disc's data in
// qorv.qlt) and the track count of the disc in the window, with a button that
// copies the key, so that a user can put in the lyrics of their own CD.
class DiscInfoDialog : public QDialog {
    Q_OBJECT
public:
    // `discKey` as the device answered it (NULs when there is no disc).
    DiscInfoDialog(const std::string& discKey, int trackCount, const QString& lyricsPath, QWidget* parent = nullptr);

    QString discKey() const { return key_; }
    QPushButton* copyButton() const { return copy_; }

private:
    QString key_;
    QPushButton* copy_;
};

} // namespace qorv
