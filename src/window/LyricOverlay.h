#pragma once

#include <QObject>

class QLabel;
class QPainter;
class QTextLayout;

namespace qorv {

// Paints the two lyric labels from one text layout, so that the red line
// covers the black one glyph for glyph.
//
// LabelKashiRed holds the first k characters of LabelKashiBlack's caption.
// Drawn on its own, that prefix could be shaped and kerned differently from
// the same characters inside the whole line (a ligature or a kerning pair
// across the cut, contextual forms), and the black line would show at the
// edges. So the red label draws the black label's whole line, laid out the
// same way, in red, clipped at the boundary after its k-th character. When the
// red caption is not a prefix of the black one the red label draws its own
// caption the same way.
//
// A line wider than the label is drawn smaller (down to kMinScale of the
// label's font) until it fits, and past that wrapped onto as many lines as
// the label's height holds, so no character is cut at the right edge; a line
// that fits is drawn exactly as the label would.
//
// Installed as an event filter on both labels; it takes over their paint
// events and leaves everything else (captions, palette, geometry) to them.
class LyricOverlay : public QObject {
    Q_OBJECT
public:
    LyricOverlay(QLabel* black, QLabel* red, QObject* parent = nullptr);

    // The x coordinate, in the label's pixels, of the boundary after the first
    // `units` UTF-16 units of the black line as it is drawn.
    qreal boundaryX(int units) const;

    // The smallest font, as a share of the label's, before a line is wrapped.
    static constexpr qreal kMinScale = 0.6;
    // The font scale the black line is drawn at now (1 when it fits as it is).
    qreal blackScale() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paint(QLabel* label, const QString& text, int clipUnits) const;
    // Lays the text out in the label's contents; returns the font scale used.
    qreal layOut(QTextLayout& layout, const QLabel* label) const;

    QLabel* black_;
    QLabel* red_;
};

} // namespace qorv
