/*
 * Stacks notice rows in a layout and watches each through an event filter, which turns a row's
 * showing or hiding into changed(). Rows made by row() pass through add() too, so they are watched
 * alike.
 */
#include "window/NoticeStack.h"

#include "window/NoticeRow.h"

#include <QEvent>
#include <QVBoxLayout>

namespace qorv {

NoticeStack::NoticeStack(QWidget* parent)
    : QWidget(parent)
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("NoticeStack"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

void NoticeStack::add(NoticeRow* row)
{
    row->setParent(this);
    row->hide();
    row->installEventFilter(this);
    layout_->addWidget(row);
}

NoticeRow* NoticeStack::row(const QString& name)
{
    if (auto* existing = findChild<NoticeRow*>(name, Qt::FindDirectChildrenOnly))
        return existing;
    auto* made = new NoticeRow(name, this);
    add(made);
    return made;
}

bool NoticeStack::anyShown() const
{
    // isHidden asks about the row's own state. isVisible would be false for every row while the
    // stack itself is hidden.
    for (const NoticeRow* row : findChildren<NoticeRow*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!row->isHidden())
            return true;
    }
    return false;
}

bool NoticeStack::eventFilter(QObject* watched, QEvent* event)
{
    // These events come even while the stack is hidden, so its first row can still announce
    // itself.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        emit changed();
    return QWidget::eventFilter(watched, event);
}

} // namespace qorv
