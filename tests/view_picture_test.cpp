// Pictures of the sing-along view at chosen track times, painted offscreen
// from a lyrics file: which characters show the sung colour, how far the
// sweep is inside the current one, the next line under it, the countdown and
// the break before a late line, and a long line fitted to the width.

#include "profile/Profile.h"
#include "disc/CdFormat.h"
#include "view/SingAlongModel.h"
#include "view/SingAlongPainter.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qorv;

namespace {

constexpr double kFrameMs = 1000.0 / 75;
const QSize kWindow(960, 540);
const char kDisc[] = "45:00:10";
const char kLine0[] = "あいうえお";
const char kLine1[] = "かきくけこ";
const char kLine2[] = "さしすせそ";
// Forty characters: far wider than the window at the usual size.
const char kLongLine[] = "ながいながいうたのことばがまどのそとまでつづいてゆくよるのみちをあるいてかえろう";

double Ms(int frames)
{
    return frames * kFrameMs;
}

std::string Time(int frames)
{
    return cd::FormatTrackTime(frames);
}

class ViewPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        lyrics = dir.filePath(QStringLiteral("qorv.qlt")).toStdString();
        const std::string track = std::string(kDisc) + "-1";
        ASSERT_TRUE(WriteIniString(track, "Title", "朝の歌", lyrics));
        // Line 0 from 1 s: a character every 30 frames (0.4 s).
        put(track, 0, 75, kLine0, {75, 105, 135, 165, 195});
        // Line 1 soon after it, from 3.2 s.
        put(track, 1, 240, kLine1, {240, 270, 300, 330, 360});
        // Line 2 after a break of more than five seconds: from 20 s.
        put(track, 2, 1500, kLine2, {1500, 1530});
        // Track 2: one long line.
        put(std::string(kDisc) + "-2", 0, 75, kLongLine, {75});
        model = std::make_unique<SingAlongModel>(lyrics);
        model->setDiscKey(kDisc);
    }

    void put(const std::string& track, int n, int start, const std::string& text, const std::vector<int>& chars)
    {
        const std::string index = std::to_string(n);
        ASSERT_TRUE(WriteIniString(track, "T" + index, Time(start), lyrics));
        ASSERT_TRUE(WriteIniString(track, "W" + index, text, lyrics));
        for (std::size_t k = 0; k < chars.size(); ++k)
            ASSERT_TRUE(WriteIniString(track, "S" + index + "-" + std::to_string(k), Time(chars[k]), lyrics));
    }

    QImage picture(const SingAlongFrame& frame)
    {
        QImage image(kWindow, QImage::Format_RGB32);
        QPainter p(&image);
        painter.paint(p, kWindow, frame);
        return image;
    }

    QTemporaryDir dir;
    std::string lyrics;
    std::unique_ptr<SingAlongModel> model;
    SingAlongPainter painter;
};

bool IsRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}
bool IsWhite(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
}
bool IsGrey(QRgb c)
{
    return std::abs(qRed(c) - 128) < 12 && std::abs(qGreen(c) - 128) < 12 && std::abs(qBlue(c) - 128) < 12;
}
bool IsBackground(QRgb c)
{
    return qRed(c) < 20 && qGreen(c) < 20 && qBlue(c) < 20;
}

// Pixels of a kind in columns [x0, x1) and rows [y0, y1).
int Count(const QImage& image, int x0, int x1, int y0, int y1, bool (*kind)(QRgb))
{
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(image.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width(), x1); ++x)
            n += kind(image.pixel(x, y)) ? 1 : 0;
    return n;
}

struct SungCase {
    const char* name;
    double trackMs;
    int sungChars;   // wholly sung
    double sweep;    // of the next character
};

// Line 0's characters start at frames 75, 105, ... 195 (each sweeps for 30
// frames, the last for the line's mean, 30).
const SungCase kSungCases[] = {
    {"at the line's start: the first character begins", Ms(75), 0, 0.0},
    {"a third into the first character", Ms(85), 0, 1.0 / 3},
    {"the second character half swept", Ms(120), 1, 0.5},
    {"the third character begins", Ms(135), 2, 0.0},
    {"the last character nine tenths swept", Ms(222), 4, 0.9},
    {"all of it sung", Ms(226), 5, 0.0},
};

TEST_F(ViewPictureTest, SungCharactersAndTheSweepAtChosenTimes)
{
    const QString line = QString::fromUtf8(kLine0);
    const QVector<qreal> edges = painter.characterEdges(kWindow, line);
    ASSERT_EQ(edges.size(), 6);
    for (const SungCase& c : kSungCases) {
        SCOPED_TRACE(c.name);
        const SingAlongFrame frame = model->frameAt(1, c.trackMs);
        ASSERT_EQ(frame.line, kLine0);
        EXPECT_EQ(frame.sungChars, c.sungChars);
        EXPECT_NEAR(frame.sweep, c.sweep, 0.01);

        const QImage image = picture(frame);
        const QRect big = painter.bigLineRect(kWindow, frame);
        const qreal cut = edges[c.sungChars] + (edges[std::min(c.sungChars + 1, 5)] - edges[c.sungChars]) * c.sweep;
        if (c.sungChars < 5)
            EXPECT_NEAR(painter.sweepX(kWindow, frame), cut, 1.0);
        else
            EXPECT_GE(painter.sweepX(kWindow, frame), cut); // the outline after the last glyph too
        // Left of the cut only the sung colour, right of it only the unsung.
        const int x = static_cast<int>(cut);
        EXPECT_EQ(Count(image, 0, x - 1, big.top(), big.bottom(), IsWhite), 0);
        EXPECT_EQ(Count(image, x + 2, kWindow.width(), big.top(), big.bottom(), IsRed), 0);
        // And each wholly sung character shows red, each unsung one white.
        for (int k = 0; k < 5; ++k) {
            const int left = static_cast<int>(edges[k]) + 2;
            const int right = static_cast<int>(edges[k + 1]) - 2;
            if (k < c.sungChars) {
                EXPECT_GT(Count(image, left, right, big.top(), big.bottom(), IsRed), 50) << "character " << k;
            } else if (k > c.sungChars || c.sweep == 0) {
                EXPECT_GT(Count(image, left, right, big.top(), big.bottom(), IsWhite), 50) << "character " << k;
            }
        }
    }
}

TEST_F(ViewPictureTest, WithoutTheSweepACharacterTurnsWholeAtItsTime)
{
    model->setSweep(false);
    EXPECT_EQ(model->frameAt(1, Ms(104)).sungChars, 1);
    const SingAlongFrame frame = model->frameAt(1, Ms(105));
    EXPECT_EQ(frame.sungChars, 2);
    EXPECT_EQ(frame.sweep, 0);
    const QImage image = picture(frame);
    const QVector<qreal> edges = painter.characterEdges(kWindow, QString::fromUtf8(kLine0));
    const QRect big = painter.bigLineRect(kWindow, frame);
    EXPECT_GT(Count(image, static_cast<int>(edges[1]) + 2, static_cast<int>(edges[2]) - 2, big.top(), big.bottom(), IsRed), 50);
    EXPECT_EQ(Count(image, static_cast<int>(edges[2]) + 2, kWindow.width(), big.top(), big.bottom(), IsRed), 0);
}

TEST_F(ViewPictureTest, TheNextLineShowsGreyUnderTheBigOne)
{
    const SingAlongFrame frame = model->frameAt(1, Ms(150));
    EXPECT_EQ(frame.line, kLine0);
    EXPECT_EQ(frame.nextLine, kLine1);
    const QImage image = picture(frame);
    const QRect big = painter.bigLineRect(kWindow, frame);
    EXPECT_GT(Count(image, 0, kWindow.width(), big.bottom() + 1, kWindow.height(), IsGrey), 200);
    EXPECT_EQ(Count(image, 0, kWindow.width(), 0, big.top(), IsGrey), 0);
    // Before the first line, the first comes up unsung with the second under it.
    const SingAlongFrame before = model->frameAt(1, Ms(30));
    EXPECT_EQ(before.line, kLine0);
    EXPECT_EQ(before.sungChars, 0);
    EXPECT_EQ(before.sweep, 0);
    EXPECT_EQ(before.nextLine, kLine1);
}

TEST_F(ViewPictureTest, ALateLineGetsABreakWithTheTitleThenACountdown)
{
    // Line 1 ends at frame 390; line 2 comes at 1500, 15 s later.
    const SingAlongFrame lingering = model->frameAt(1, Ms(395));
    EXPECT_EQ(lingering.line, kLine1);
    EXPECT_EQ(lingering.nextLine, ""); // too far off to read ahead
    const SingAlongFrame pause = model->frameAt(1, Ms(900));
    EXPECT_TRUE(pause.showBreak);
    EXPECT_EQ(pause.title, "朝の歌");
    const QImage breakPicture = picture(pause);
    EXPECT_GT(Count(breakPicture, 0, kWindow.width(), 0, kWindow.height(), IsWhite), 200);

    struct Dots {
        double ms;
        int dots;
    };
    for (const Dots& d : {Dots{Ms(1500) - 2990, 3}, Dots{Ms(1500) - 1500, 2}, Dots{Ms(1500) - 10, 1}}) {
        SCOPED_TRACE(d.ms);
        const SingAlongFrame frame = model->frameAt(1, d.ms);
        EXPECT_FALSE(frame.showBreak);
        EXPECT_EQ(frame.line, kLine2);
        EXPECT_EQ(frame.sungChars, 0);
        EXPECT_EQ(frame.countdownDots, d.dots);
        const QImage image = picture(frame);
        const QRect big = painter.bigLineRect(kWindow, frame);
        // The dots stand over the line's left part, white.
        const int dots = Count(image, big.left(), big.left() + big.height() * 2, big.top() - big.height() / 2, big.top(), IsWhite);
        EXPECT_GT(dots, 20 * d.dots);
        SingAlongFrame without = frame;
        without.countdownDots = d.dots - 1;
        const QImage fewer = picture(without);
        EXPECT_LT(Count(fewer, big.left(), big.left() + big.height() * 2, big.top() - big.height() / 2, big.top(), IsWhite), dots);
    }
    const SingAlongFrame sung = model->frameAt(1, Ms(1500));
    EXPECT_EQ(sung.line, kLine2);
    EXPECT_EQ(sung.countdownDots, 0);
}

TEST_F(ViewPictureTest, ALongLineIsFittedToTheWidth)
{
    const SingAlongFrame frame = model->frameAt(2, Ms(100));
    ASSERT_EQ(frame.line, kLongLine);
    const QString line = QString::fromUtf8(kLongLine);
    const int nominal = static_cast<int>(kWindow.height() * painter.look().fontPercent / 100);
    EXPECT_LT(painter.bigFontPixels(kWindow, line), nominal);
    EXPECT_GE(painter.bigFontPixels(kWindow, QString::fromUtf8(kLine0)), nominal);
    const QImage image = picture(frame);
    const QRect big = painter.bigLineRect(kWindow, frame);
    EXPECT_GE(big.left(), 0);
    EXPECT_LE(big.right(), kWindow.width() - 1);
    // The first and the last character are both drawn whole: ink in each,
    // and a background column at each edge of the window.
    const QVector<qreal> edges = painter.characterEdges(kWindow, line);
    const auto ink = [](QRgb c) { return !IsBackground(c); };
    EXPECT_GT(Count(image, static_cast<int>(edges.front()), static_cast<int>(edges[1]), big.top(), big.bottom(), +ink), 30);
    EXPECT_GT(Count(image, static_cast<int>(edges[edges.size() - 2]), static_cast<int>(edges.back()), big.top(), big.bottom(), +ink), 30);
    EXPECT_EQ(Count(image, 0, 1, 0, kWindow.height(), +ink), 0);
    EXPECT_EQ(Count(image, kWindow.width() - 1, kWindow.width(), 0, kWindow.height(), +ink), 0);
}

} // namespace
