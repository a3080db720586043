#pragma once

#include <QLabel>

namespace qorv {

// A label whose caption is kept exactly as set (text() returns it unchanged,
// so a caption can carry a value from one tick to the next) and is drawn as
// the window's captions are meant to read: a carriage return (character 13)
// starts a new line, and the caption ends at its first NUL, as a NUL-padded
// disc answer shows only its text.
class CaptionLabel : public QLabel {
    Q_OBJECT
public:
    explicit CaptionLabel(const QString& caption, QWidget* parent = nullptr);

    // The text as drawn.
    static QString displayText(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qorv
