#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace qorv {

// A one-line notice that data could not be saved: the message and a button
// that dismisses it. It never blocks and never takes the focus from the
// controls; a new failure replaces the message and shows the notice again.
class SaveFailureNotice : public QWidget {
    Q_OBJECT
public:
    explicit SaveFailureNotice(QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    QToolButton* dismissButton() const { return dismiss_; }

signals:
    void dismissed();

private:
    QLabel* label_;
    QToolButton* dismiss_;
};

} // namespace qorv
