/*
 * Lays out one notice as a stretching label followed by its buttons, with the dismiss button last.
 * Setting a message clears the details, so callers set the message first and its details after it.
 * The button for the full list is made when details first arrive, then shown or hidden as they
 * change.
 */
#include "window/NoticeRow.h"

#include "window/NoticeListDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace qorv {

namespace {

QToolButton* makeButton(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

NoticeRow::NoticeRow(const QString& name, QWidget* parent)
    : QWidget(parent)
    , label_(new QLabel(this))
    , layout_(new QHBoxLayout(this))
    , dismiss_(makeButton(name + QStringLiteral("Dismiss"), QStringLiteral("閉じる"), this))
{
    setObjectName(name);
    label_->setObjectName(name + QStringLiteral("Message"));
    label_->setTextFormat(Qt::PlainText); // reasons and paths come from outside: never markup
    label_->setWordWrap(true);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, QColor(160, 0, 0));
    label_->setPalette(palette);
    connect(dismiss_, &QToolButton::clicked, this, [this] {
        // Hidden before the signal, so a slot connected to dismissed already finds the row hidden.
        hide();
        emit dismissed();
    });

    layout_->setContentsMargins(4, 2, 4, 2);
    layout_->addWidget(label_, 1);
    layout_->addWidget(dismiss_, 0, Qt::AlignTop);
}

void NoticeRow::setMessage(const QString& message)
{
    label_->setText(message);
    setDetails({});
}

void NoticeRow::setDetails(const QStringList& details)
{
    details_ = details;
    // Made and connected once. The click handler reads message() and details_ when it runs, so the
    // same button serves later lists too.
    if (showAll_ == nullptr && !details.isEmpty()) {
        showAll_ = addButton(objectName() + QStringLiteral("ShowAll"), QStringLiteral("すべて表示"));
        connect(showAll_, &QToolButton::clicked, this, [this] {
            auto* dialog = new NoticeListDialog(message(), details_, window());
            // Shown without blocking and not kept in a member; the attribute deletes it on close.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->show();
        });
    }
    if (showAll_ != nullptr)
        showAll_->setVisible(!details.isEmpty());
}

QString NoticeRow::message() const
{
    return label_->text();
}

QToolButton* NoticeRow::addButton(const QString& objectName, const QString& text)
{
    QToolButton* button = makeButton(objectName, text, this);
    // The last index belongs to the dismiss button. With label and dismiss the count is 2, so the
    // first button goes in at 1 and the next at 2, in the order added.
    layout_->insertWidget(layout_->count() - 1, button, 0, Qt::AlignTop);
    return button;
}

} // namespace qorv
