/*
 * Builds a dialog that names the current disc by key and track count and tells the user which
 * sections of the lyrics file belong to it. The constructor does all the work: whether the trimmed
 * key is empty decides the key row, the copy button and the explanation. Nothing is refreshed
 * later, so another disc needs a new dialog.
 */
#include "window/DiscInfoDialog.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qorv {

namespace {

QLabel* selectableLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text, so that a "<" in a path or key is shown and not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The key ends at its first NUL; with none, find gives npos and substr keeps the whole string. An
// answer of NULs alone becomes empty, which counts as no disc.
DiscInfoDialog::DiscInfoDialog(const std::string& discKey, int trackCount, const QString& lyricsPath, QWidget* parent)
    : QDialog(parent)
    , key_(QString::fromStdString(discKey.substr(0, discKey.find('\0'))))
    , copy_(new QPushButton(QStringLiteral("キーをコピー(&C)"), this))
{
    setObjectName(QStringLiteral("DiscInfoDialog"));
    setWindowTitle(QStringLiteral("ディスク情報"));
    setMinimumWidth(480); // the section names on as few lines as they fit
    const bool haveDisc = !key_.isEmpty();

    auto* form = new QFormLayout;
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(selectableLabel(haveDisc ? key_ : QStringLiteral("(ディスクがありません)"),
                                      QStringLiteral("DiscInfoKey"), this),
                      1);
    copy_->setObjectName(QStringLiteral("DiscInfoCopy"));
    copy_->setEnabled(haveDisc);
    keyRow->addWidget(copy_);
    form->addRow(QStringLiteral("ディスクキー:"), keyRow);
    form->addRow(QStringLiteral("トラック数:"),
                 selectableLabel(QString::number(std::max(trackCount, 0)), QStringLiteral("DiscInfoTracks"), this));

    // The first arg fills %1 and every %2 in one pass, leaving %3 for the number: 12 tracks give
    // [key-1] to [key-12]. The minimum of 1 keeps the range from ending at 0.
    const QString how =
        haveDisc ? QStringLiteral("このディスクのデータは %1 のセクション [%2] (ディスクのタイトル) と "
                                  "[%2-1] から [%2-%3] (各トラックのタイトルと歌詞) に入ります。")
                       .arg(lyricsPath, key_)
                       .arg(std::max(trackCount, 1))
                 : QStringLiteral("ディスクを入れるか、qorv.ini の [cdaudio] に Image= でディスクイメージを指定してから"
                                  "起動し直してください。");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(selectableLabel(how, QStringLiteral("DiscInfoHow"), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Copies key_ and not the label, which may hold the no-disc text.
    connect(copy_, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(key_); });
}

} // namespace qorv
