/*
 * Builds a dialog around a wrapped heading and a read-only text box that holds the items joined by
 * newlines. The constructor copies both texts into its widgets, so an open dialog keeps showing
 * what it was given.
 */
#include "window/NoticeListDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qorv {

NoticeListDialog::NoticeListDialog(const QString& message, const QStringList& items, QWidget* parent)
    : QDialog(parent)
    , list_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("NoticeListDialog"));
    setWindowTitle(QStringLiteral("お知らせの一覧 (%1 件)").arg(items.size()));
    auto* heading = new QLabel(this);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setText(message);
    list_->setObjectName(QStringLiteral("NoticeListItems"));
    list_->setReadOnly(true);
    // Without wrapping, a long item stays on one row, so rows and items match.
    list_->setLineWrapMode(QPlainTextEdit::NoWrap);
    list_->setPlainText(items.join(QLatin1Char('\n')));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる"));
    // The Close button has the reject role, so its click arrives as rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    resize(560, 360);
}

} // namespace qorv
