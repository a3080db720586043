/*
 * Checks the window's layout as it stands after start-up: places, sizes, texts, stacking, menus,
 * focus order and resizing. Each test puts in a disc with a chosen number of tracks and then opens
 * the window, because the arrangement of the rows follows from the track count. Positions are
 * compared in twips, the unit in which the window keeps them, and in the main table and the
 * arrangement test also in pixels, converted with the window's own logical DPI. Tests that need
 * the final client size activate the layout themselves and do not wait for events.
 */
#include "support/WindowFixture.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <cmath>

using qorv::FormMain;

namespace {

const std::string kKey = "52:37:45";

class Layout : public qorv::test::WindowFixture {
protected:
    // The disc has to be in the device before open(), since the rows are arranged for its tracks
    // during start-up.
    FormMain& openWithTracks(int tracks)
    {
        device.insertDisc(tracks, kKey);
        return open();
    }
    // There are 1440 twips to an inch. At 96 dpi 4807.5 twips are 320.5 pixels, and lround takes
    // halves away from zero, giving 321. The window has to round the same way for the comparisons
    // to hold.
    int px(double twips, int dpi) const { return static_cast<int>(std::lround(twips * dpi / 1440.0)); }
};

TEST_F(Layout, EveryControlOfTheTableWithItsPlaceSizeAndState)
{
    struct Row {
        const char* name;
        const char* kind;
        QRectF twips;
        const char* caption;
        bool shown;
        bool enabled;
    };
    // Start-up with a 12-track disc: the arrangement has moved the rows below the slots.
    const Row rows[] = {
        {"CommandMusicList_0", "QPushButton", {240, 120, 6000, 375}, "1", true, true},
        {"CommandMusicList_17", "QPushButton", {240, 120 + 360 * 17, 6000, 375}, "", false, true},
        {"Text2_0", "QLineEdit", {6720, 120, 2895, 375}, "", true, true},
        {"Text2_17", "QLineEdit", {6720, 6240, 2895, 375}, "", false, true},
        {"Text3", "QLineEdit", {6720, 6960, 2895, 375}, "", true, true},
        {"Command2", "QPushButton", {7320, 7560, 1815, 495}, "タイトル登録", true, true},
        {"Text1", "QLineEdit", {240, 7680, 1455, 375}, "100", true, true},
        {"Command1", "QPushButton", {1800, 7680, 1215, 495}, "Interval変更", true, true},
        {"CommandPlay", "QPushButton", {2160, 4807.5, 1095, 375}, "再生", true, true},
        {"CommandTeishi", "QPushButton", {3360, 4807.5, 1095, 375}, "一時停止", true, false},
        {"LabelKashiBlack", "QLabel", {240, 5370, 6000, 510}, "", true, true},
        {"LabelKashiRed", "QLabel", {240, 5370, 6000, 510}, "", true, true},
        {"LabelKashiBlue", "QLabel", {240, 6120, 6000, 510}, "", true, true},
        {"CommandPageKirikae", "QPushButton", {120, 6870, 1695, 500}, "ページ切り替え", true, true},
        {"CommandMojiOkuri", "QPushButton", {1920, 6870, 1575, 500}, "文字送り", true, true},
        {"LabelNowTime", "QLabel", {3720, 6870, 1335, 255}, "NowTime", true, true},
        {"LabelShowTime", "QLabel", {3720, 7245, 1335, 375}, "ShowTime", true, true},
    };
    FormMain& w = openWithTracks(12);
    w.layout()->activate(); // as on show: the client area takes the window's size
    const int dpiX = w.logicalDpiX();
    const int dpiY = w.logicalDpiY();
    for (const Row& row : rows) {
        auto* control = w.findChild<QWidget*>(QString::fromUtf8(row.name));
        ASSERT_NE(control, nullptr) << row.name;
        EXPECT_TRUE(control->inherits(row.kind)) << row.name;
        // The twips are compared exactly, with no tolerance. The half twip in 4807.5 has an exact
        // binary value, so this is sound.
        EXPECT_EQ(w.twipsGeometry(control), row.twips) << row.name;
        // Left, top, width and height are each rounded on their own. A right edge worked out from
        // rounded left and width can therefore differ by a pixel from the rounded right edge.
        EXPECT_EQ(control->geometry(), QRect(px(row.twips.left(), dpiX), px(row.twips.top(), dpiY),
                                             px(row.twips.width(), dpiX), px(row.twips.height(), dpiY)))
            << row.name;
        QString text;
        if (auto* button = qobject_cast<QPushButton*>(control))
            text = button->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            text = edit->text();
        else if (auto* label = qobject_cast<QLabel*>(control))
            text = label->text();
        EXPECT_EQ(text, QString::fromUtf8(row.caption)) << row.name;
        // isHidden tells whether the control itself was hidden. Controls below the window's bottom
        // edge, such as Text1 at 7680 twips, still count as shown.
        EXPECT_EQ(!control->isHidden(), row.shown) << row.name;
        EXPECT_EQ(control->isEnabled(), row.enabled) << row.name;
    }
    EXPECT_EQ(w.centralWidget()->width(), px(6480, dpiX));
}

TEST_F(Layout, DefaultArrangementForOneAndTwelveTracks)
{
    struct Case {
        int tracks;
        float play, lyrics, outer, blue, recorder, showTime; // twips
    };
    // Every value grows by 375 twips for each track. The play button is at 307.5 + 375 * n: 682.5
    // for one track, 1057.5 for two and 4807.5 for twelve. A change to the row step has to be made
    // in all the columns.
    const Case cases[] = {
        {1, 682.5f, 1245, 2370, 1995, 2745, 3120},
        {12, 4807.5f, 5370, 6495, 6120, 6870, 7245},
        {2, 1057.5f, 1620, 2745, 2370, 3120, 3495},
    };
    for (const Case& c : cases) {
        FormMain& w = openWithTracks(c.tracks);
        const auto top = [&](QWidget* control) { return static_cast<float>(w.twipsGeometry(control).top()); };
        EXPECT_EQ(top(w.commandPlay()), c.play) << c.tracks;
        EXPECT_EQ(top(w.commandTeishi()), c.play) << c.tracks;
        EXPECT_EQ(top(w.labelKashiBlack()), c.lyrics) << c.tracks;
        EXPECT_EQ(top(w.labelKashiRed()), c.lyrics) << c.tracks;
        EXPECT_EQ(w.outerHeightTwips(), c.outer) << c.tracks;
        EXPECT_EQ(top(w.labelKashiBlue()), c.blue) << c.tracks;
        EXPECT_EQ(top(w.commandPageKirikae()), c.recorder) << c.tracks;
        EXPECT_EQ(top(w.commandMojiOkuri()), c.recorder) << c.tracks;
        EXPECT_EQ(top(w.labelNowTime()), c.recorder) << c.tracks;
        EXPECT_EQ(top(w.labelShowTime()), c.showTime) << c.tracks;
        // Half twips are kept until the conversion, which rounds once.
        EXPECT_EQ(w.commandPlay()->y(), px(c.play, w.logicalDpiY())) << c.tracks;
        // The outer height includes the frame, so the decoration is added to the client height
        // before comparing. For one track 2370 twips are 158 pixels at 96 dpi.
        EXPECT_EQ(w.height() + w.frameDecorationHeight(), px(c.outer, w.logicalDpiY())) << c.tracks;
        // Never moved: left edges, and the controls of the interval.
        EXPECT_EQ(w.twipsGeometry(w.commandPlay()).left(), 2160.0) << c.tracks;
        // With one track this is far below the outer height of 2370 twips, so the interval box
        // stays in place but out of view until the window is enlarged.
        EXPECT_EQ(w.twipsGeometry(w.text1()).top(), 7680.0) << c.tracks;
    }
}

TEST_F(Layout, RedLyricLabelLiesTransparentlyOverTheBlackOne)
{
    FormMain& w = openWithTracks(1);
    QLabel* black = w.labelKashiBlack();
    QLabel* red = w.labelKashiRed();
    // Same rectangle, font and alignment make the characters of both labels fall on the same
    // pixels, so the red text covers the start of the black line exactly.
    EXPECT_EQ(red->geometry(), black->geometry());
    EXPECT_EQ(red->font(), black->font());
    EXPECT_EQ(red->alignment(), black->alignment());
    EXPECT_TRUE(red->alignment() & Qt::AlignLeft);
    const QObjectList& siblings = w.centralWidget()->children();
    EXPECT_GT(siblings.indexOf(red), siblings.indexOf(black)); // drawn later, so above
    EXPECT_EQ(red->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(w.labelKashiBlue()->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    // Rendered: the first characters red over the black line, the rest black.
    w.resize(w.width(), 800);
    // Applies the new size at once, without waiting for an event, so the picture below is taken
    // from the settled layout.
    w.layout()->activate();
    black->setText(QStringLiteral("ああああああああ"));
    red->setText(QStringLiteral("ああああ"));
    // The grab is made from the parent, so it holds both labels as they are painted over each
    // other. Its origin is the label's top left corner.
    const QImage image = w.centralWidget()->grab(black->geometry()).toImage();
    // The red text is half as long as the black one, and the red label's size hint gives the width
    // it takes up. This is the border between the part that must be red and the part that stays
    // black.
    const QRect firstHalf(0, 0, red->sizeHint().width(), image.height());
    bool redSeen = false;
    bool blackAfterRed = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // Blended pixels at the edges of the characters meet neither this test nor the next
            // one, so smoothing of the font does not disturb the result.
            const bool isRed = colour.red() > 200 && colour.green() < 80 && colour.blue() < 80;
            const bool isDark = colour.red() < 80 && colour.green() < 80 && colour.blue() < 80;
            if (isRed && firstHalf.contains(x, y))
                redSeen = true;
            if (isDark && !firstHalf.contains(x, y))
                blackAfterRed = true;
            // The last two columns before the border are left out, because the next black
            // character may begin there.
            EXPECT_FALSE(isDark && x < firstHalf.width() - 2) << "black shows through the red part at " << x;
            // One failure is enough; going on would report every dark pixel.
            if (isDark && x < firstHalf.width() - 2)
                return;
        }
    }
    // Without these two checks an empty picture would pass, since it has no dark pixel in the red
    // part either.
    EXPECT_TRUE(redSeen);
    EXPECT_TRUE(blackAfterRed);
}

TEST_F(Layout, MenusInOrderWithTheirCaptions)
{
    FormMain& w = openWithTracks(1);
    // The original menus come first and last; added ones stand between them.
    QList<QAction*> top = w.menuBar()->actions();
    ASSERT_GE(top.size(), 2);
    // Only the outer two menus are kept, so menus added between them do not disturb the test. The
    // size check above has to come first, as first() and last() need a list that is not empty.
    top = {top.first(), top.last()};
    EXPECT_EQ(top[0]->text(), QStringLiteral("ディスク(&D)"));
    EXPECT_EQ(top[1]->text(), QStringLiteral("ヘルプ(&H)"));
    const QList<QAction*> disc = top[0]->menu()->actions();
    ASSERT_EQ(disc.size(), 4);
    // Comparing the pointer as well as the text shows that the accessor returns the very action
    // that stands in the menu.
    EXPECT_EQ(disc[0], w.m04());
    EXPECT_EQ(disc[0]->text(), QStringLiteral("再生(&P)"));
    EXPECT_EQ(disc[1], w.m05());
    EXPECT_EQ(disc[1]->text(), QStringLiteral("停止(&S)"));
    EXPECT_TRUE(disc[2]->isSeparator());
    EXPECT_EQ(disc[3], w.m07());
    EXPECT_EQ(disc[3]->text(), QStringLiteral("Velmora Support System の終了(&X)"));
    // New items stand below the original one.
    const QList<QAction*> help = top[1]->menu()->actions();
    ASSERT_GE(help.size(), 1);
    EXPECT_EQ(help[0], w.m02());
    EXPECT_EQ(help[0]->text(), QStringLiteral("バージョン情報(&A)..."));
}

TEST_F(Layout, FocusOrderStartsAtThePlayButton)
{
    FormMain& w = openWithTracks(18);
    QStringList expected{QStringLiteral("CommandPlay"), QStringLiteral("CommandTeishi")};
    for (int i = 0; i < qorv::kTrackSlots; ++i)
        expected << QStringLiteral("CommandMusicList_%1").arg(i);
    expected << QStringLiteral("CommandPageKirikae") << QStringLiteral("CommandMojiOkuri") << QStringLiteral("Text1")
             << QStringLiteral("Command1");
    for (int i = 0; i < qorv::kTrackSlots; ++i)
        expected << QStringLiteral("Text2_%1").arg(i);
    expected << QStringLiteral("Text3") << QStringLiteral("Command2");

    QStringList chain;
    QWidget* widget = w.commandPlay();
    // The focus chain is a ring, so the walk ends when it is back at the play button. The
    // condition comes last because it would already be false at the start.
    do {
        // The ring also holds widgets that Tab skips and those of other parents; these are left
        // out. Disabled controls stay in, which is why CommandTeishi is expected although it is
        // disabled at start-up.
        if (widget->parentWidget() == w.centralWidget() && (widget->focusPolicy() & Qt::TabFocus))
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != w.commandPlay());
    EXPECT_EQ(chain, expected);
    EXPECT_EQ(w.focusWidget(), w.commandPlay());
}

TEST_F(Layout, ResizableWindowWithTheProgramsIcon)
{
    FormMain& w = openWithTracks(1);
    EXPECT_FALSE(w.windowIcon().isNull());
    // A window of fixed size has equal minimum and maximum sizes.
    EXPECT_NE(w.minimumSize(), w.maximumSize());
    w.resize(900, 700); // the user enlarges it: the hidden controls come into view
    EXPECT_EQ(w.size(), QSize(900, 700));
    w.layout()->activate();
    // Command2 ends at 7560 + 495 = 8055 twips, which is 537 pixels at 96 dpi and so within the
    // new height. At the one-track height of 2370 twips it was out of view.
    EXPECT_TRUE(w.centralWidget()->rect().contains(w.command2()->geometry()));
}

} // namespace
