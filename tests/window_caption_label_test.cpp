/*
 * Checks how captions holding carriage returns and NULs are turned into display text and then
 * painted. The paint tests grab the label as an image, mark the pixel rows with dark pixels and
 * join neighbouring rows into bands, so that one band stands for one drawn line of text. Counting
 * bands tells how many lines appear, and comparing their heights tells whether one is clipped.
 */
#include "window/CaptionLabel.h"

#include <QFont>
#include <QImage>

#include <gtest/gtest.h>

using namespace std::string_literals;
using qorv::CaptionLabel;

namespace {

QString text(const std::string& utf8)
{
    // The explicit length keeps embedded NULs, where a plain char pointer would stop at the first
    // one.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

TEST(CaptionLabel, DrawnTextBreaksAtCarriageReturnsAndEndsAtTheFirstNul)
{
    const std::pair<std::string, std::string> cases[] = {
        {"NowTime", "NowTime"},
        {"00:12:40\r00:13:00", "00:12:40\n00:13:00"},
        {"\r", "\n"},
        {"a\r\nb", "a\nb"},
        {std::string(8, '\0'), ""},
        {"1:02\0\0\0\0"s, "1:02"},
        {"00:12:40\r\0\0"s, "00:12:40\n"},
        {"歌詞\r", "歌詞\n"},
    };
    for (const auto& [caption, shown] : cases)
        EXPECT_EQ(CaptionLabel::displayText(text(caption)), text(shown)) << caption;
}

// Rows of the label that hold any dark pixel.
std::vector<bool> inkedRows(CaptionLabel& label)
{
    const QImage image = label.grab().toImage();
    std::vector<bool> rows(image.height(), false);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                rows[y] = true;
    return rows;
}

// The heights of the runs of inked rows, top to bottom.
std::vector<int> inkBandHeights(const std::vector<bool>& rows)
{
    std::vector<int> heights;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        if (!rows[y])
            continue;
        // A row opens a new band when the row above it is blank: blank, ink, ink, blank, ink gives
        // heights 2 and 1.
        if (y == 0 || !rows[y - 1])
            heights.push_back(0);
        ++heights.back();
    }
    return heights;
}

int inkBands(const std::vector<bool>& rows)
{
    return static_cast<int>(inkBandHeights(rows).size());
}

TEST(CaptionLabel, KeepsTheCaptionAsSetAndDrawsTwoLines)
{
    CaptionLabel label{QString()};
    // qGray ignores alpha, so a transparent black pixel would count as ink; the filled background
    // prevents that.
    label.setAutoFillBackground(true);
    label.resize(200, 60);
    const QString caption = QStringLiteral("00:12:40\r00:13:00");
    label.setText(caption);
    EXPECT_EQ(label.text(), caption);
    EXPECT_EQ(inkBands(inkedRows(label)), 2);

    label.setText(text(std::string(8, '\0')));
    EXPECT_EQ(inkBands(inkedRows(label)), 0);
}

TEST(CaptionLabel, TwoLinesShowWholeInALabelTooLowForTheFontsLineSpacing)
{
    // The next-line and next-character times share a label 375 twips high:
    // 25 pixels at 96 dpi, less than two lines of a CJK font's line spacing.
    CaptionLabel label{QString()};
    label.setAutoFillBackground(true);
    label.setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9)); // a Japanese desktop's font
    label.resize(200, 25);
    // The clipping case needs two lines taller than the label: a spacing of 13 gives 26 against 25
    // and runs, while 12 gives 24 and skips.
    if (2 * label.fontMetrics().lineSpacing() <= label.height())
        GTEST_SKIP() << "no font with a wide line spacing (fonts-noto-cjk) is installed";
    label.setText(QStringLiteral("00:12:40\r00:13:00"));
    const std::vector<int> heights = inkBandHeights(inkedRows(label));
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_NEAR(heights[0], heights[1], 1) << "the second line is cut off";
}

} // namespace
