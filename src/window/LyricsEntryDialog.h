#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;

namespace qorv {

// 歌詞の入力: a plain-text box with a track's lyric lines, to paste or type
// them in, one lyric line per line of the box.
class LyricsEntryDialog : public QDialog {
    Q_OBJECT
public:
    LyricsEntryDialog(int track, const QString& trackTitle, const QStringList& lines, QWidget* parent = nullptr);

    QStringList lines() const;
    QPlainTextEdit* textBox() const { return text_; }

private:
    QPlainTextEdit* text_ = nullptr;
};

} // namespace qorv
