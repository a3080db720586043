/*
 * A notice row with an extra 再試行 button, whose click is passed on as retryRequested.
 */
#include "window/SaveFailureNotice.h"

#include <QToolButton>

namespace qorv {

SaveFailureNotice::SaveFailureNotice(QWidget* parent)
    : NoticeRow(QStringLiteral("SaveFailureNotice"), parent)
    , retry_(addButton(QStringLiteral("SaveFailureRetry"), QStringLiteral("再試行")))
{
    retry_->hide();
    connect(retry_, &QToolButton::clicked, this, &SaveFailureNotice::retryRequested);
}

// NoticeRow::setMessage is not virtual: called through a NoticeRow pointer, it would leave 再試行 as
// it was.
void SaveFailureNotice::setMessage(const QString& message)
{
    NoticeRow::setMessage(message);
    retry_->hide();
}

void SaveFailureNotice::setRetryVisible(bool visible)
{
    retry_->setVisible(visible);
}

} // namespace qorv
