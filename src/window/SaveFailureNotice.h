#pragma once

#include "window/NoticeRow.h"

class QToolButton;

namespace qorv {

// The notice that data could not be saved (and the window's other one-line
// messages): the message, 閉じる, and, while records wait in memory for a
// save, 再試行. A new failure replaces the message and shows the notice
// again; every new message hides 再試行 until setRetryVisible shows it.
class SaveFailureNotice : public NoticeRow {
    Q_OBJECT
public:
    explicit SaveFailureNotice(QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QToolButton* retryButton() const { return retry_; }
    void setRetryVisible(bool visible);

signals:
    void retryRequested();

private:
    QToolButton* retry_;
};

} // namespace qorv
