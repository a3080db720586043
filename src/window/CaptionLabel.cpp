#include "window/CaptionLabel.h"

#include <QPainter>
#include <QStyle>

namespace qorv {

CaptionLabel::CaptionLabel(const QString& caption, QWidget* parent)
    : QLabel(caption, parent)
{
    setTextFormat(Qt::PlainText); // lyrics, titles and times are text, never markup
}

QString CaptionLabel::displayText(const QString& caption)
{
    QString shown = caption.left(caption.indexOf(QChar(0))); // whole caption when it has no NUL
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar(13), QChar(10));
    return shown;
}

void CaptionLabel::paintEvent(QPaintEvent*)
{
    // Plain text only, no frame, margin or indent: what QLabel draws, with
    // the caption's line breaks and NUL end applied.
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), displayText(text()), foregroundRole());
}

} // namespace qorv
