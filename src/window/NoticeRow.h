#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QHBoxLayout;
class QToolButton;

namespace qorv {

// One notice of the window's notice bar: a message in plain text, any buttons
// that act on it, and 閉じる, which hides the row. A row never blocks and never
// takes the focus from the controls.
class NoticeRow : public QWidget {
    Q_OBJECT
public:
    // `name` becomes the row's objectName; its message label and its 閉じる
    // button are named `name` + "Message" and `name` + "Dismiss".
    explicit NoticeRow(const QString& name, QWidget* parent = nullptr);

    // A new message drops the details of the one before.
    void setMessage(const QString& message);
    // The whole list behind a message that names only part of it: a button
    // すべて表示 (`name` + "ShowAll") opens it (NoticeListDialog). Empty: no button.
    void setDetails(const QStringList& details);
    const QStringList& details() const { return details_; }
    QToolButton* showAllButton() const { return showAll_; }
    QString message() const;
    // A button placed before 閉じる; the caller connects its click.
    QToolButton* addButton(const QString& objectName, const QString& text);
    QToolButton* dismissButton() const { return dismiss_; }

signals:
    void dismissed();

private:
    QLabel* label_;
    QHBoxLayout* layout_;
    QToolButton* dismiss_;
    QToolButton* showAll_ = nullptr;
    QStringList details_;
};

} // namespace qorv
