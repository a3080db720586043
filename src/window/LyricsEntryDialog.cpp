/*
 * Joins a track's lyric lines into one editable text and splits the edited text back into lines.
 * The constructor fills the box and ties OK and Cancel to accept and reject. lines() reads the box
 * as it stands, whichever button closed it, so the caller checks the dialog's result first.
 */
#include "window/LyricsEntryDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qorv {

LyricsEntryDialog::LyricsEntryDialog(int track, const QString& trackTitle, const QStringList& lines, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LyricsEntryDialog"));
    // The title is filled in last, so a "%1" inside it stays plain text and is not taken for a
    // placeholder.
    const QString name = trackTitle.isEmpty() ? QStringLiteral("トラック %1").arg(track)
                                              : QStringLiteral("トラック %1「%2」").arg(track).arg(trackTitle);
    setWindowTitle(QStringLiteral("歌詞の入力 - ") + name);
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("%1 の歌詞を 1 行に 1 行ずつ入力するか、貼り付けてください。"
                                           "OK で保存します（記録した時間はそのまま残ります）。")
                                .arg(name),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("LyricsText"));
    // Without wrapping, one row on the screen is one lyric line.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setTabChangesFocus(true);
    text_->setPlainText(lines.join(QLatin1Char('\n')));
    layout->addWidget(text_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 420);
}

// An empty box splits into a single empty string, which is then removed, so the result is an empty
// list. Just one final empty line goes: a line "a" followed by two line ends gives "a" and one
// empty line.
QStringList LyricsEntryDialog::lines() const
{
    QStringList lines = text_->toPlainText().split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // A final line end adds no empty line, as in a text file.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace qorv
