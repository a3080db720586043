// The main window for someone who opens it for the first time: the lyric
// lines in view from the start when the disc has lyrics, a long line drawn
// smaller or wrapped rather than cut, the time labels explained (tooltips,
// and captions in the edit layout), the blue line kept to the line being
// timed after jumps and imports, and the whole list behind 「ほか N 件」.

#include "profile/Profile.h"
#include "support/FileBytes.h"
#include "support/WindowFixture.h"
#include "window/ControlTable.h"
#include "window/EditLayoutView.h"
#include "window/LyricOverlay.h"
#include "window/LyricsMenu.h"
#include "window/NoticeListDialog.h"
#include "window/SaveFailureNotice.h"
#include "window/ViewMenu.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace qorv;

namespace {

const std::string kKey = "45:00:10";

class Newcomer : public test::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        device.insertDisc(3, kKey);
    }
    void seedLyrics()
    {
        const std::string track = kKey + "-1";
        ASSERT_TRUE(WriteIniString(track, "W0", "あいう", lyricsFile()));
        ASSERT_TRUE(WriteIniString(track, "T0", "00:05:00", lyricsFile()));
        ASSERT_TRUE(WriteIniString(track, "W1", "かきく", lyricsFile()));
        ASSERT_TRUE(WriteIniString(track, "T1", "00:20:00", lyricsFile()));
    }
    EditLayoutView* editLayout(FormMain& w) { return w.findChild<EditLayoutView*>(); }
    // The window as main.cpp shows it, with the 表示 menu.
    FormMain& shown()
    {
        FormMain& w = open();
        w.timer1()->stop();
        AddViewMenu(w);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(50); // the edit layout resizes from queued calls after the show
        w.layout()->activate();
        return w;
    }
};

TEST_F(Newcomer, TheLyricAreaIsInViewFromTheStartWhenTheDiscHasLyrics)
{
    const struct {
        const char* name;
        bool lyrics;
        const char* chosen; // [View] EditLayout, nullptr: never chosen
        bool editLayout;
    } cases[] = {
        {"lyrics, never chosen", true, nullptr, true},
        {"no lyrics, never chosen", false, nullptr, false},
        {"lyrics, edit layout turned off by the user", true, "0", false},
        {"no lyrics, edit layout turned on by the user", false, "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        std::filesystem::remove(lyricsFile());
        std::filesystem::remove(settingsFile());
        if (c.lyrics) {
            seedLyrics();
        }
        if (c.chosen != nullptr) {
            ASSERT_TRUE(WriteIniString("View", "EditLayout", c.chosen, settingsFile()));
        }
        FormMain& w = shown();
        EXPECT_EQ(editLayout(w)->action()->isChecked(), c.editLayout);
        const QRect client = w.centralWidget()->rect();
        if (c.editLayout) {
            EXPECT_TRUE(client.contains(w.labelKashiBlack()->geometry()));
            EXPECT_TRUE(client.contains(w.labelShowTime()->geometry()));
        } else {
            EXPECT_FALSE(client.contains(w.labelShowTime()->geometry())); // the original arrangement's size
        }
        // The arrangement itself is the original's: no control moved.
        EXPECT_EQ(w.twipsGeometry(w.labelKashiBlack()).top(), 375.0 * 2 + 120 + 3 * 375);
        EXPECT_EQ(ReadIniString("View", "EditLayout", "<none>", settingsFile()), c.chosen ? c.chosen : "<none>");
    }
}

TEST_F(Newcomer, ALongLineIsDrawnSmallerOrWrappedNeverCut)
{
    FormMain& w = shown();
    QLabel* black = w.labelKashiBlack();
    const struct {
        const char* name;
        int characters;
        bool smaller;
    } cases[] = {
        {"a line that fits", 10, false},
        {"a little too long", 36, true},
        {"the longest a value holds (127 full-width characters)", 127, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString line(c.characters, QChar(0x3042)); // あ
        black->setText(line);
        const qreal scale = w.lyricOverlay()->blackScale();
        EXPECT_EQ(scale < 1.0, c.smaller) << scale;
        EXPECT_GE(scale, 0.3);
        // The boundary after the last character lies inside the label.
        EXPECT_LE(w.lyricOverlay()->boundaryX(static_cast<int>(line.size())), black->contentsRect().right() + 1);
        // The red part still covers exactly the characters due.
        w.labelKashiRed()->setText(line.left(c.characters / 2));
        EXPECT_LT(w.lyricOverlay()->boundaryX(c.characters / 2), w.lyricOverlay()->boundaryX(c.characters));
    }
}

TEST_F(Newcomer, TheTimeLabelsAreExplainedAndCaptionedInTheEditLayout)
{
    ASSERT_TRUE(WriteIniString("View", "EditLayout", "1", settingsFile()));
    FormMain& w = shown();
    for (QWidget* label : {static_cast<QWidget*>(w.labelNowTime()), static_cast<QWidget*>(w.labelShowTime()),
                           static_cast<QWidget*>(w.labelKashiBlue())})
        EXPECT_FALSE(label->toolTip().isEmpty()) << label->objectName().toStdString();
    EXPECT_TRUE(w.labelShowTime()->toolTip().contains(QStringLiteral("次の行")));
    EXPECT_TRUE(w.labelShowTime()->toolTip().contains(QStringLiteral("次の文字")));

    auto* now = w.centralWidget()->findChild<QLabel*>(QStringLiteral("NowTimeCaption"));
    auto* show = w.centralWidget()->findChild<QLabel*>(QStringLiteral("ShowTimeCaption"));
    ASSERT_NE(now, nullptr);
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(now->isVisible());
    EXPECT_TRUE(show->isVisible());
    EXPECT_EQ(now->y(), w.labelNowTime()->y());
    EXPECT_GT(now->x(), w.labelNowTime()->geometry().right());
    EXPECT_EQ(show->y(), w.labelShowTime()->y());
    // The captions cover none of the original controls in view.
    for (QObject* child : w.centralWidget()->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control == nullptr || control == now || control == show || control->isHidden())
            continue;
        EXPECT_FALSE(control->geometry().intersects(now->geometry())) << control->objectName().toStdString();
        EXPECT_FALSE(control->geometry().intersects(show->geometry())) << control->objectName().toStdString();
    }
    // They follow the labels when another disc moves them, and go with the edit layout.
    device.insertDisc(12, "61:00:00");
    w.discChanged({});
    EXPECT_EQ(now->y(), w.labelNowTime()->y());
    editLayout(w)->action()->setChecked(false);
    EXPECT_FALSE(now->isVisible());
    EXPECT_FALSE(show->isVisible());
}

TEST_F(Newcomer, TheBlueLineFollowsTheRecorderAfterJumpsAndImports)
{
    seedLyrics();
    FormMain& w = open();
    w.timer1()->stop();
    auto* menu = new LyricsMenu(w, cd);
    const std::string text = directory.filePath(QStringLiteral("new.txt")).toStdString();
    test::WriteBytes(text, "さしす\nたちつ\n");
    menu->setPrompts({[&](QWidget*, const QString&) { return QString::fromStdString(text); },
                      [](QWidget*, const QString&, const QString&, lyrics::Format&) { return QString(); },
                      [](QWidget*, const QString&) { return true; }, [](QDialog&) { return int(QDialog::Rejected); }});
    w.commandPlayClick();
    device.setReply("status cdaudio mode", "playing");
    device.setPosition("01:00:10:00");
    w.timer1Tick();
    w.commandPageKirikaeClick(); // line 0 starts at 00:10: the blue line shows it
    EXPECT_EQ(w.labelKashiBlue()->text(), QStringLiteral("あいう"));

    w.jumpBy(12000); // on to 00:22, inside line 1: the recorder stands there
    EXPECT_EQ(w.labelKashiBlack()->text(), QStringLiteral("かきく"));
    EXPECT_EQ(w.labelKashiBlue()->text(), QStringLiteral("かきく"));

    QSignalSpy imported(menu, &LyricsMenu::finished);
    menu->importAction()->trigger(); // new words for the same times
    ASSERT_TRUE(imported.wait(20000)); // read and saved beside the window
    EXPECT_EQ(ReadIniString(kKey + "-1", "W1", "", lyricsFile()), "たちつ");
    EXPECT_EQ(w.labelKashiBlue()->text(), QStringLiteral("たちつ"));
}

TEST_F(Newcomer, MoreNotesThanTheNoticeNamesOpenAsAWholeList)
{
    FormMain& w = open();
    auto* menu = new LyricsMenu(w, cd);
    const std::string lrc = directory.filePath(QStringLiteral("backwards.lrc")).toStdString();
    test::WriteBytes(lrc, "[00:09.00]い\n[00:08.00]ろ\n[00:07.00]は\n[00:06.00]に\n[00:05.00]ほ\n[00:04.00]へ\n");
    menu->setPrompts({[&](QWidget*, const QString&) { return QString::fromStdString(lrc); },
                      [](QWidget*, const QString&, const QString&, lyrics::Format&) { return QString(); },
                      [](QWidget*, const QString&) { return true; }, [](QDialog&) { return int(QDialog::Rejected); }});
    device.setReply("status cdaudio length track 1", "03:00:00");
    QSignalSpy imported(menu, &LyricsMenu::finished);
    menu->importAction()->trigger();
    ASSERT_TRUE(imported.wait(20000)); // read and saved beside the window
    SaveFailureNotice* notice = w.saveFailureNotice();
    ASSERT_TRUE(notice->message().contains(QStringLiteral("ほか 2 件"))) << notice->message().toStdString();
    ASSERT_NE(notice->showAllButton(), nullptr);
    EXPECT_TRUE(notice->showAllButton()->isVisibleTo(&w));
    notice->showAllButton()->click();
    auto* list = w.findChild<NoticeListDialog*>();
    ASSERT_NE(list, nullptr);
    const QStringList items = list->list()->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(items.size(), 5);
    EXPECT_TRUE(items.last().contains(QStringLiteral("6 行目"))) << items.last().toStdString();
    list->close();

    // The next message has no list of its own: the button goes.
    w.showNotice(QStringLiteral("ほかのお知らせ"));
    EXPECT_FALSE(notice->showAllButton()->isVisibleTo(&w));
}

} // namespace
