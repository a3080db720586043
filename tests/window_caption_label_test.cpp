#include "window/CaptionLabel.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace std::string_literals;
using qorv::CaptionLabel;

namespace {

QString text(const std::string& utf8)
{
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

int inkBands(const std::vector<bool>& rows)
{
    int bands = 0;
    for (std::size_t y = 0; y < rows.size(); ++y)
        if (rows[y] && (y == 0 || !rows[y - 1]))
            ++bands;
    return bands;
}

TEST(CaptionLabel, KeepsTheCaptionAsSetAndDrawsTwoLines)
{
    CaptionLabel label{QString()};
    label.setAutoFillBackground(true);
    label.resize(200, 60);
    const QString caption = QStringLiteral("00:12:40\r00:13:00");
    label.setText(caption);
    EXPECT_EQ(label.text(), caption);
    EXPECT_EQ(inkBands(inkedRows(label)), 2);

    label.setText(text(std::string(8, '\0')));
    EXPECT_EQ(inkBands(inkedRows(label)), 0);
}

} // namespace
