/*
 * Takes over the painting of two labels by laying out their text afresh on each paint event.
 * eventFilter picks the text and the cut, paint draws it, and layOut settles size, wrapping and
 * position. The two measuring methods run the same layOut on the black label, so their answers
 * agree with what is drawn. Nothing is cached: the labels' captions, fonts and rectangles are the
 * whole state, so the red copy lines up with the black one only while both labels share font,
 * geometry and alignment.
 */
#include "window/LyricOverlay.h"

#include "window/CaptionLabel.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace qorv {

LyricOverlay::LyricOverlay(QLabel* black, QLabel* red, QObject* parent)
    : QObject(parent)
    , black_(black)
    , red_(red)
{
    black_->installEventFilter(this);
    red_->installEventFilter(this);
}

namespace {

QFont Scaled(QFont font, qreal scale)
{
    if (scale == 1.0)
        return font;
    // A font sized in pixels reports a point size of -1, so its pixel size is scaled instead, with
    // a floor of 1 because Qt rejects a size of 0.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale);
    else
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * scale)));
    return font;
}

// Lines the text up from y = 0 at `width`; returns the height taken, and
// whether every line fits the width.
qreal LineUp(QTextLayout& layout, const QFont& font, bool wrap, qreal width, bool& fits)
{
    // Starts from the option layOut has set, so that changing the wrap mode keeps the text
    // direction.
    QTextOption option = layout.textOption();
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setFont(font);
    qreal y = 0;
    fits = true;
    layout.beginLayout();
    // createLine() gives an invalid line once the text is used up, which ends the loop.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        fits = fits && line.naturalTextWidth() <= width;
    }
    layout.endLayout();
    return y;
}

} // namespace

qreal LyricOverlay::layOut(QTextLayout& layout, const QLabel* label) const
{
    QTextOption option(label->alignment());
    option.setTextDirection(label->layoutDirection());
    layout.setTextOption(option);
    const QRectF area = label->contentsRect();
    bool fits = false;
    qreal scale = 1.0;
    qreal y = LineUp(layout, label->font(), false, area.width(), fits);
    // Too wide: smaller, one step at a time, then wrapped onto the label's
    // height, then smaller still until the lines fit the height.
    for (qreal step = 0.95; !fits && step >= kMinScale - 1e-9; step -= 0.05) {
        scale = step;
        y = LineUp(layout, Scaled(label->font(), scale), false, area.width(), fits);
    }
    if (!fits) {
        // Wrapping begins again at full size, and from here only the height decides. If even 0.3
        // is too tall, that last layout stays, so the scale returned can be below kMinScale.
        for (qreal step = 1.0; step >= 0.3 - 1e-9; step -= 0.05) {
            scale = step;
            y = LineUp(layout, Scaled(label->font(), scale), true, area.width(), fits);
            if (y <= area.height())
                break;
        }
    }

    // Each line placed by the label's alignment inside its contents.
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    qreal top = area.top();
    if (align & Qt::AlignBottom)
        top = area.bottom() + 1 - y;
    else if (align & Qt::AlignVCenter)
        top = area.top() + (area.height() - y) / 2;
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        const qreal spare = area.width() - line.naturalTextWidth();
        qreal left = area.left();
        if (align & Qt::AlignRight)
            left += spare;
        else if (align & Qt::AlignHCenter)
            left += spare / 2;
        // line.y() still holds the offset from LineUp, so adding top moves the stack of lines as
        // one block.
        line.setPosition(QPointF(left, top + line.y()));
    }
    return scale;
}

qreal LyricOverlay::blackScale() const
{
    QTextLayout layout(CaptionLabel::displayText(black_->text()), black_->font(), black_);
    return layOut(layout, black_);
}

qreal LyricOverlay::boundaryX(int units) const
{
    QTextLayout layout(CaptionLabel::displayText(black_->text()), black_->font(), black_);
    layOut(layout, black_);
    if (layout.lineCount() == 0)
        return black_->contentsRect().left();
    // A boundary that falls on a wrap is answered at the start of the next line; one past the end
    // of the text falls back to the last line.
    const QTextLine line = layout.lineForTextPosition(units);
    return (line.isValid() ? line : layout.lineAt(layout.lineCount() - 1)).cursorToX(units);
}

void LyricOverlay::paint(QLabel* label, const QString& text, int clipUnits) const
{
    // A clipUnits of 0 draws nothing, a negative one or one at or past the text's end draws
    // everything, and only a value between them sets a clip.
    if (text.isEmpty() || clipUnits == 0)
        return;
    QTextLayout layout(text, label->font(), label);
    layOut(layout, label);
    QPainter painter(label);
    painter.setPen(label->palette().color(label->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                          label->foregroundRole()));
    if (clipUnits > 0 && clipUnits < text.size()) {
        // Everything of the lines before the cut, and of the cut's line up
        // to the boundary after the last character kept.
        QRegion keep;
        const QRect whole = label->rect();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const QRect band(whole.left(), qFloor(line.y()), whole.width(), qCeil(line.height()) + 1);
            // With lines of 5 and 3 units and a clipUnits of 6, the first line is kept whole, the
            // second up to its first unit, and a third would add nothing.
            if (line.textStart() + line.textLength() <= clipUnits) {
                keep += band;
            } else if (line.textStart() < clipUnits) {
                const int cut = qRound(line.cursorToX(clipUnits));
                keep += QRect(whole.left(), band.top(), cut - whole.left(), band.height());
            }
        }
        painter.setClipRegion(keep);
    }
    layout.draw(&painter, QPointF(0, 0));
}

bool LyricOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint || (watched != black_ && watched != red_))
        return QObject::eventFilter(watched, event);
    const QString line = CaptionLabel::displayText(black_->text());
    if (watched == black_) {
        paint(black_, line, -1);
    } else {
        const QString prefix = CaptionLabel::displayText(red_->text());
        // An empty red caption is a prefix of every line and gives a cut of 0, so nothing red is
        // drawn.
        if (line.startsWith(prefix))
            paint(red_, line, static_cast<int>(prefix.size()));
        else
            paint(red_, prefix, -1);
    }
    return true; // painted here, in place of the label's own text
}

} // namespace qorv
