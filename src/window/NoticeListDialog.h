#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

namespace qorv {

// The whole list behind a notice that names only its first items
// (「ほか N 件」): one item a line, to read, select and copy.
class NoticeListDialog : public QDialog {
    Q_OBJECT
public:
    NoticeListDialog(const QString& message, const QStringList& items, QWidget* parent = nullptr);

    QPlainTextEdit* list() const { return list_; }

private:
    QPlainTextEdit* list_;
};

} // namespace qorv
