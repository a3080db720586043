// The lyric line as drawn: with k characters red, the pixels of the first k
// characters are red and those of the rest black, and no black shows at the
// edges of the red part.

#include "support/WindowFixture.h"
#include "window/LyricOverlay.h"

#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QRawFont>
#include <QTextLayout>
#include <QTimer>

#include <cmath>

using qorv::FormMain;

namespace {

const std::string kKey = "52:37:45";

bool IsRed(QRgb p)
{
    return qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110;
}

bool IsDark(QRgb p)
{
    return std::max({qRed(p), qGreen(p), qBlue(p)}) < 110;
}

struct Ink {
    int red = 0;
    int dark = 0;
};

// Red and dark pixels of the image's columns [from, to).
Ink InkIn(const QImage& image, int from, int to)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(from, 0); x < std::min(to, image.width()); ++x) {
            const QRgb p = image.pixel(x, y);
            ink.red += IsRed(p);
            ink.dark += IsDark(p);
        }
    return ink;
}

class LyricsPicture : public qorv::test::WindowFixture {};

TEST_F(LyricsPicture, FirstCharactersRedTheRestBlack)
{
    // A Japanese line must be drawn with a font that has its glyphs.
    bool japanese = false;
    for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese))
        japanese = japanese || family.contains(QStringLiteral("CJK"));
    ASSERT_TRUE(japanese) << "no Japanese font (install fonts-noto-cjk)";

    device.insertDisc(1, kKey);
    FormMain& w = open();
    w.timer1()->stop();
    w.resize(w.width(), 800);
    w.layout()->activate();
    QLabel* black = w.labelKashiBlack();
    QLabel* red = w.labelKashiRed();

    const struct {
        const char* line;
        int k;            // characters red
        bool perCharacter; // every character has its own ink, apart from its neighbours
    } cases[] = {
        {"夜空に光る星の歌", 0, true},
        {"夜空に光る星の歌", 1, true},
        {"夜空に光る星の歌", 3, true},
        {"夜空に光る星の歌", 7, true},
        {"夜空に光る星の歌", 8, true},
        {"ｶﾗｵｹ、ありがとう", 4, true},
        // Latin with kerning pairs and ligatures across the cut: the red part
        // must still cover the black glyphs it lies on.
        {"Waffle AVATAR office", 3, false},
        {"Waffle AVATAR office", 9, false},
        {"Waffle AVATAR office", 16, false},
    };
    for (const auto& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        SCOPED_TRACE(std::string(c.line) + ", " + std::to_string(c.k) + " red");
        black->setText(line);
        red->setText(line.left(c.k));
        const QImage image = w.centralWidget()->grab(black->geometry()).toImage();
        ASSERT_FALSE(image.isNull());
        const auto x = [&](int chars) { return static_cast<int>(std::lround(w.lyricOverlay()->boundaryX(chars))); };
        const int cut = x(c.k);
        const int end = x(static_cast<int>(line.size()));

        const Ink redPart = InkIn(image, 0, cut);
        const Ink blackPart = InkIn(image, cut, image.width());
        EXPECT_EQ(redPart.dark, 0) << "black shows through the red part";
        EXPECT_EQ(blackPart.red, 0) << "red beyond the red characters";
        EXPECT_EQ(redPart.red > 0, c.k > 0);
        EXPECT_EQ(blackPart.dark > 0, c.k < line.size());
        EXPECT_EQ(InkIn(image, end + 2, image.width()).dark, 0) << "ink after the line's end";

        if (c.perCharacter) {
            for (int i = 0; i < line.size(); ++i) {
                const Ink ink = InkIn(image, x(i), x(i + 1));
                if (i < c.k) {
                    EXPECT_GT(ink.red, 0) << "character " << i;
                    EXPECT_EQ(ink.dark, 0) << "character " << i;
                } else {
                    EXPECT_GT(ink.dark, 0) << "character " << i;
                    EXPECT_EQ(ink.red, 0) << "character " << i;
                }
            }
        }
    }
}

TEST_F(LyricsPicture, ARedCaptionThatIsNoPrefixIsDrawnAsItIs)
{
    // The red part holds exactly its own caption when that is no prefix of
    // the black line (the overlay never invents text).
    device.insertDisc(1, kKey);
    FormMain& w = open();
    w.timer1()->stop();
    w.resize(w.width(), 800);
    w.layout()->activate();
    w.labelKashiBlack()->setText(QString());
    w.labelKashiRed()->setText(QStringLiteral("赤だけ"));
    const QImage image = w.centralWidget()->grab(w.labelKashiBlack()->geometry()).toImage();
    const Ink ink = InkIn(image, 0, image.width());
    EXPECT_GT(ink.red, 0);
    EXPECT_EQ(ink.dark, 0);
}

} // namespace
