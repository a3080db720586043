#include "window/CaptionLabel.h"

#include <QFontMetricsF>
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
    const QString shown = displayText(text());
    const QRect area = contentsRect();
    const QStringList lines = shown.split(QLatin1Char('\n'));
    const QFontMetricsF metrics(font());
    const qreal pitch = area.height() / static_cast<qreal>(lines.size());
    if (lines.size() < 2 || metrics.lineSpacing() * lines.size() <= area.height()) {
        style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()),
                              palette(), isEnabled(), shown, foregroundRole());
        return;
    }
    // The lines do not fit at the font's own line spacing (a CJK font's is
    // wide, and the two-line time label is 375 twips high): share the height
    // out between them, each baseline placed so its capitals sit in the
    // middle of the line's share, so every line shows whole.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    painter.setFont(font());
    const int flags = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qreal baseline = area.top() + pitch * static_cast<qreal>(i) + (pitch + metrics.capHeight()) / 2.0;
        const QRectF line(area.left(), baseline - metrics.ascent(), area.width(), metrics.height());
        painter.drawText(line, flags | Qt::AlignTop | Qt::TextSingleLine, lines[i]);
    }
}

} // namespace qorv
