#pragma once

#include "view/SingAlongFrame.h"
#include "view/SingAlongSettings.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

#include <list>
#include <memory>

class QPainter;

namespace qorv {

// Paints a SingAlongFrame: the big line (unsung and sung colours, both
// outlined, cut at the sweep), the next line in grey under it, the countdown
// dots over it, or a break's note and title.
//
// Each line is laid out and drawn into two pictures (unsung, sung) once, when
// it first shows at a window size; a paint only copies parts of them, so a
// frame costs two image copies, not a text layout.
class SingAlongPainter {
public:
    explicit SingAlongPainter(SingAlongLook look = {});
    void setLook(const SingAlongLook& look);
    const SingAlongLook& look() const { return look_; }

    void paint(QPainter& painter, const QSize& size, const SingAlongFrame& frame);
    // Lines laid out and drawn ahead of their time (a line that will show as
    // the big line, one that will show under it), so that the paint that
    // first shows them only copies: drawing a line at full screen takes
    // longer than a frame. drawAhead runs on any thread; adopt on the one
    // that paints.
    struct Ahead;
    static std::shared_ptr<Ahead> drawAhead(const SingAlongLook& look, const QSize& size, const QString& bigLine,
                                            const QString& nextLine);
    void adopt(const std::shared_ptr<Ahead>& ahead);

    // Where the big line of `frame` is drawn in a window of `size`: the part
    // that a sweep repaints.
    QRect bigLineRect(const QSize& size, const SingAlongFrame& frame);
    // The x of the sweep's edge in the window: left of it, the sung colour.
    qreal sweepX(const QSize& size, const SingAlongFrame& frame);
    // The x of each character's left edge in the window, and of the last
    // one's right edge, for the big line `text` in a window of `size`.
    QVector<qreal> characterEdges(const QSize& size, const QString& text);
    // The big line's pixel size of font for `text` in a window of `size`
    // (fitted down when the line would not fit the width).
    int bigFontPixels(const QSize& size, const QString& text);

private:
    enum class Role { Big, Next, Note };
    struct Rendered {
        Role role;
        QString text;
        QSize window;
        int fontPixels = 0;
        QImage unsung;            // the outlined line in the unsung (or grey) colour
        QImage sung;              // the same in the sung colour (big lines only)
        QVector<qreal> bounds;    // x in the picture before each character (code point) and after the last
        QRect rect;               // where the picture goes in the window
    };

    const Rendered& rendered(Role role, const QString& text, const QSize& window);
    Rendered render(Role role, const QString& text, const QSize& window) const;
    int fitPixels(const QString& text, int pixels, qreal width) const;
    QRect placeFor(Role role, const QSize& imageSize, const QSize& window) const;
    qreal sweepXIn(const Rendered& line, const SingAlongFrame& frame) const;

    SingAlongLook look_;
    std::list<Rendered> cache_; // most recent first

public:
    struct Ahead {
        SingAlongLook look;
        std::list<Rendered> lines;
    };
};

} // namespace qorv
