#pragma once

#include <QWidget>

class QVBoxLayout;

namespace qorv {

class NoticeRow;

// The rows of the window's notice bar, one above the other. The window shows
// the bar while any row is shown and fits its own height to it.
class NoticeStack : public QWidget {
    Q_OBJECT
public:
    explicit NoticeStack(QWidget* parent = nullptr);

    // Puts `row` below the others, hidden until it is shown; the stack owns it.
    void add(NoticeRow* row);
    // The row named `name`, added on first use.
    NoticeRow* row(const QString& name);
    bool anyShown() const;

signals:
    void changed(); // a row was shown or hidden

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* layout_;
};

} // namespace qorv
