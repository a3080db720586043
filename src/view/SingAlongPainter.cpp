/*
 * Draws frames from ready-made pictures of whole lines. rendered() looks a line up in cache_ by
 * role, text and window size, and calls render() to lay it out and draw it when it is not there;
 * paint() and the geometry queries go through it, so they agree on where things are. drawAhead()
 * fills a separate Ahead with the same render(), and adopt() moves those pictures into the cache.
 * Since a cached line does not record its look, a change of look has to empty the cache.
 */
#include "view/SingAlongPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace qorv {

namespace {

// The lines keep this share of the window's width free at the sides.
constexpr qreal kUsableWidth = 0.92;
// The big line's middle, as a share of the window's height, and the next
// line's size against the big one's.
constexpr qreal kBigLineY = 0.42;
constexpr qreal kNextScale = 0.7;
// Lines drawn at window sizes seen lately (a resize makes new ones).
constexpr std::size_t kCacheLines = 8;

QFont FontOf(const QString& family, int pixels)
{
    QFont font(family);
    font.setPixelSize(std::max(pixels, 1));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

SingAlongPainter::SingAlongPainter(SingAlongLook look)
    : look_(std::move(look))
{
}

void SingAlongPainter::setLook(const SingAlongLook& look)
{
    look_ = look;
    cache_.clear();
}

// Shrinks the size in proportion to how far the text with its outline is too wide: a line
// measuring 2000 at 100 pixels, with a width of 1000, is tried again at 50. Shrinking stops at 8,
// and sizes already that small come back unchanged.
int SingAlongPainter::fitPixels(const QString& text, int pixels, qreal width) const
{
    // Twice: glyph widths do not scale exactly with the size.
    for (int round = 0; round < 2 && pixels > 8; ++round) {
        const qreal natural = QFontMetricsF(FontOf(look_.fontFamily, pixels)).horizontalAdvance(text)
            + 2.0 * std::max(2, pixels / 14);
        if (natural <= width)
            break;
        pixels = std::max(8, static_cast<int>(std::floor(pixels * width / natural)));
    }
    return pixels;
}

int SingAlongPainter::bigFontPixels(const QSize& size, const QString& text)
{
    return rendered(Role::Big, text, size).fontPixels;
}

QVector<qreal> SingAlongPainter::characterEdges(const QSize& size, const QString& text)
{
    const Rendered& line = rendered(Role::Big, text, size);
    QVector<qreal> edges = line.bounds;
    for (qreal& x : edges)
        x += line.rect.left();
    return edges;
}

// Works from the nominal size, not the fitted one, so the next line keeps its place when a long
// big line is shrunk. With a window height of 1000 and 10 percent, the middles are 420 and 420 +
// 145 = 565.
QRect SingAlongPainter::placeFor(Role role, const QSize& imageSize, const QSize& window) const
{
    const qreal nominal = window.height() * look_.fontPercent / 100.0;
    qreal middle = window.height() * kBigLineY;
    if (role == Role::Next)
        middle += nominal * 1.45;
    const int left = (window.width() - imageSize.width()) / 2;
    const int top = static_cast<int>(std::lround(middle - imageSize.height() / 2.0));
    return QRect(QPoint(left, top), imageSize);
}

// Reads only its arguments and look_ and leaves the cache alone, which lets drawAhead() use it on
// a painter of its own in another thread.
SingAlongPainter::Rendered SingAlongPainter::render(Role role, const QString& text, const QSize& window) const
{
    Rendered out;
    out.role = role;
    out.text = text;
    out.window = window;
    int pixels = static_cast<int>(std::lround(window.height() * look_.fontPercent / 100.0));
    if (role == Role::Next)
        pixels = static_cast<int>(std::lround(pixels * kNextScale));
    pixels = fitPixels(text, std::max(pixels, 1), window.width() * kUsableWidth);
    out.fontPixels = pixels;

    const QFont font = FontOf(look_.fontFamily, pixels);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();

    // The same formula as in fitPixels(); the two must change together, or the fitting would allow
    // for the wrong width. 70 pixels give an outline of 5, and the margin adds one pixel for the
    // soft edge.
    const int outline = std::max(2, pixels / 14);
    const qreal margin = outline + 1;
    const qreal width = line.isValid() ? line.naturalTextWidth() : 0;
    const qreal height = line.isValid() ? line.height() : QFontMetricsF(font).height();
    const QSize imageSize(static_cast<int>(std::ceil(width + 2 * margin)), static_cast<int>(std::ceil(height + 2 * margin)));

    // The glyphs as the layout placed them, so the character bounds below
    // match the drawn glyphs exactly.
    QPainterPath path;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QVector<quint32> glyphs = run.glyphIndexes();
        const QVector<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            path.addPath(raw.pathForGlyph(glyphs[i]).translated(positions[i] + QPointF(margin, margin)));
    }
    // Character (code point) bounds, from the left edge of the picture.
    if (line.isValid()) {
        out.bounds.push_back(margin + line.cursorToX(0));
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A surrogate pair is one character, so only its second half adds a bound; this keeps
            // the indexes in step with the code point counts of the frame. An "a" followed by a
            // pair has size 3 and also 3 bounds: before the a, after it, and after the pair.
            if (text.at(i).isHighSurrogate() && i + 1 < text.size())
                continue;
            out.bounds.push_back(margin + line.cursorToX(static_cast<int>(i + 1)));
        }
    }

    const auto draw = [&](const QColor& fill) {
        QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen straddles the contour, so double the width leaves the outline's full thickness
        // outside; filling afterwards covers the inner half. Both colours use one path and one
        // size, so the pictures line up wherever they are cut.
        p.strokePath(path, QPen(look_.outline, 2.0 * outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.fillPath(path, fill);
        return image;
    };
    out.unsung = draw(role == Role::Next ? look_.next : look_.unsung);
    if (role == Role::Big)
        out.sung = draw(look_.sung);
    out.rect = placeFor(role, imageSize, window);
    return out;
}

// The reference points into the list and stays good while other lines are added or moved to the
// front, until its entry is dropped as the oldest or the look changes.
const SingAlongPainter::Rendered& SingAlongPainter::rendered(Role role, const QString& text, const QSize& window)
{
    const auto hit = std::find_if(cache_.begin(), cache_.end(), [&](const Rendered& r) {
        return r.role == role && r.window == window && r.text == text;
    });
    if (hit != cache_.end()) {
        cache_.splice(cache_.begin(), cache_, hit);
        return cache_.front();
    }
    cache_.push_front(render(role, text, window));
    if (cache_.size() > kCacheLines)
        cache_.pop_back();
    return cache_.front();
}

qreal SingAlongPainter::sweepXIn(const Rendered& line, const SingAlongFrame& frame) const
{
    const int characters = static_cast<int>(line.bounds.size()) - 1;
    if (characters <= 0)
        return 0;
    const int sung = std::clamp(frame.sungChars, 0, characters);
    // Must return before the bound after the next character is read, which does not exist here.
    if (sung == characters)
        return line.unsung.width(); // the outline past the last glyph too
    // With bounds 10, 50 and 90, one sung character and a sweep of 0.25 give 50 + 40 * 0.25 = 60.
    const qreal left = line.bounds[sung];
    return left + (line.bounds[sung + 1] - left) * std::clamp(frame.sweep, 0.0, 1.0);
}

QRect SingAlongPainter::bigLineRect(const QSize& size, const SingAlongFrame& frame)
{
    const Role role = frame.showBreak ? Role::Note : Role::Big;
    // The same string as paint() builds; a different one would miss the cache and draw a second
    // picture.
    const QString text = frame.showBreak ? QStringLiteral("♪ %1 ♪").arg(QString::fromStdString(frame.title))
                                          : QString::fromStdString(frame.line);
    return rendered(role, text, size).rect;
}

qreal SingAlongPainter::sweepX(const QSize& size, const SingAlongFrame& frame)
{
    const Rendered& line = rendered(Role::Big, QString::fromStdString(frame.line), size);
    return line.rect.left() + sweepXIn(line, frame);
}

std::shared_ptr<SingAlongPainter::Ahead> SingAlongPainter::drawAhead(const SingAlongLook& look, const QSize& size,
                                                                    const QString& bigLine, const QString& nextLine)
{
    auto ahead = std::make_shared<Ahead>();
    ahead->look = look;
    const SingAlongPainter drawer(look);
    if (!bigLine.isEmpty())
        ahead->lines.push_back(drawer.render(Role::Big, bigLine, size));
    if (!nextLine.isEmpty())
        ahead->lines.push_back(drawer.render(Role::Next, nextLine, size));
    return ahead;
}

void SingAlongPainter::adopt(const std::shared_ptr<Ahead>& ahead)
{
    // Drawn with another look (the settings changed meanwhile): of no use.
    if (!ahead || !(ahead->look == look_))
        return;
    for (Rendered& line : ahead->lines) {
        const auto same = std::find_if(cache_.begin(), cache_.end(), [&](const Rendered& r) {
            return r.role == line.role && r.window == line.window && r.text == line.text;
        });
        if (same != cache_.end())
            continue;
        // Moves the picture out, so an Ahead is good for one adoption only.
        cache_.push_front(std::move(line));
        if (cache_.size() > kCacheLines)
            cache_.pop_back();
    }
}

void SingAlongPainter::paint(QPainter& painter, const QSize& size, const SingAlongFrame& frame)
{
    painter.fillRect(QRect(QPoint(0, 0), size), look_.background);
    if (!frame.message.empty()) {
        // The message borrows the next line's role, so it appears in that smaller size, colour and
        // place.
        const Rendered& note = rendered(Role::Next, QString::fromStdString(frame.message), size);
        painter.drawImage(note.rect.topLeft(), note.unsung);
        return;
    }
    if (frame.showBreak) {
        const Rendered& note = rendered(Role::Note, QStringLiteral("♪ %1 ♪").arg(QString::fromStdString(frame.title)), size);
        painter.drawImage(note.rect.topLeft(), note.unsung);
        return;
    }
    if (!frame.nextLine.empty()) {
        const Rendered& next = rendered(Role::Next, QString::fromStdString(frame.nextLine), size);
        painter.drawImage(next.rect.topLeft(), next.unsung);
    }
    if (frame.line.empty())
        return;
    const Rendered& big = rendered(Role::Big, QString::fromStdString(frame.line), size);
    // A whole-pixel cut lets the two copies below meet without a gap or overlap.
    const int cut = static_cast<int>(std::lround(sweepXIn(big, frame)));
    const QPoint at = big.rect.topLeft();
    if (cut > 0)
        painter.drawImage(at, big.sung, QRect(0, 0, cut, big.sung.height()));
    if (cut < big.unsung.width())
        painter.drawImage(at + QPoint(cut, 0), big.unsung, QRect(cut, 0, big.unsung.width() - cut, big.unsung.height()));

    if (frame.countdownDots > 0) {
        // For a 90 pixel font the radius is 10, and the centres lie 15, 45 and 75 to the right of
        // the picture's left edge, 20 above its top.
        const qreal radius = std::max(3.0, big.fontPixels / 9.0);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(look_.outline, std::max(1.0, radius / 3)));
        painter.setBrush(look_.unsung);
        const qreal y = big.rect.top() - radius * 2;
        for (int i = 0; i < frame.countdownDots; ++i)
            painter.drawEllipse(QPointF(big.rect.left() + radius * (1.5 + 3 * i), y), radius, radius);
        painter.restore();
    }
}

} // namespace qorv
