/*
 * Fills the title boxes and the interval box, clicks their buttons and compares the widgets with
 * what was written to the files. command2 stores the disc title and the titles of the tracks that
 * have a slot; command1 applies and stores the timer interval. Where a test calls open() a second
 * time, that stands for the next start of the program and reads back what the first window stored.
 * Failed saves and rejected intervals share one notice, so tests tell them apart by its message.
 */
#include "profile/Profile.h"
#include "profile/ProgramDirectory.h"
#include "support/WindowFixture.h"
#include "window/SaveFailureNotice.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using qorv::FormMain;

namespace {

const std::string kKey = "52:37:45";

class Titles : public qorv::test::WindowFixture {
protected:
    // The default <missing> keeps an entry that was never written apart from one stored empty.
    std::string title(const std::string& section) const
    {
        return qorv::ReadIniString(section, "Title", "<missing>", lyricsFile());
    }
    // Tracks count from 1 here while slots count from 0: the box in slot 1 is stored as track 2.
    std::string trackTitle(int track) const { return title(kKey + "-" + std::to_string(track)); }
    // Asks relative to the window, so the answer does not depend on the window being on screen.
    bool noticeShown() const { return window->saveFailureNotice()->isVisibleTo(window.get()); }
};

TEST_F(Titles, EveryBoxFilledStoresTheTitlesAndRelabelsTheButtons)
{
    device.insertDisc(3, kKey);
    FormMain& w = open();
    const QString captionBefore = w.caption();
    w.text3()->setText(QStringLiteral("夜明けのアルバム"));
    const QString names[] = {QStringLiteral("朝の光"), QStringLiteral("川のほとり"), QStringLiteral("Rock & Roll")};
    // A button shows "&&" as "&" (no keyboard shortcut is made of a title).
    const QString buttonTexts[] = {names[0], names[1], QStringLiteral("Rock && Roll")};
    for (int i = 0; i < 3; ++i)
        w.text2(i)->setText(names[i]);

    w.command2()->click();
    EXPECT_EQ(title(kKey), "夜明けのアルバム");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(trackTitle(i + 1), names[i].toStdString()) << i;
        EXPECT_EQ(w.commandMusicList(i)->text(), buttonTexts[i]) << i;
    }
    // The disc has three tracks, so no fourth entry may be written.
    EXPECT_EQ(trackTitle(4), "<missing>");
    EXPECT_EQ(w.caption(), captionBefore); // the caption follows at the next track start
    EXPECT_FALSE(noticeShown());

    // The next start of the program shows them.
    open();
    EXPECT_EQ(window->caption(), QStringLiteral("夜明けのアルバム Support System"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(window->commandMusicList(i)->text(), buttonTexts[i]) << i;
}

// Registering an empty box writes an empty title over the old one. The button goes blank at once;
// its number returns when the next start finds no title to show.
TEST_F(Titles, EmptyBoxLeavesTheTrackUntitledAndItsNumberComesBack)
{
    device.insertDisc(3, kKey);
    ASSERT_TRUE(qorv::WriteIniString(kKey + "-2", "Title", "old title", lyricsFile()));
    FormMain& w = open();
    ASSERT_EQ(w.text2(1)->text(), QStringLiteral("old title"));
    w.text2(0)->setText(QStringLiteral("one"));
    w.text2(1)->clear();
    w.command2()->click();
    EXPECT_EQ(trackTitle(2), "");
    EXPECT_EQ(w.commandMusicList(1)->text(), QString());
    EXPECT_EQ(title(kKey), ""); // an empty disc title too

    open();
    EXPECT_EQ(window->commandMusicList(0)->text(), QStringLiteral("one"));
    EXPECT_EQ(window->commandMusicList(1)->text(), QStringLiteral("2"));
    EXPECT_EQ(window->commandMusicList(2)->text(), QStringLiteral("3"));
}

TEST_F(Titles, PastedLineBreaksAreDroppedFromTheStoredTitleTheButtonAndTheBox)
{
    struct Case {
        QString typed;
        QString kept;
    };
    // Breaks are removed, not turned into spaces, so Morning and Light on two lines close up to
    // MorningLight. The Unicode line and paragraph separators count as breaks too, and a lone
    // break leaves an empty title.
    const Case cases[] = {
        {QStringLiteral("朝の\n光"), QStringLiteral("朝の光")},
        {QStringLiteral("Morning\r\nLight\r\n"), QStringLiteral("MorningLight")},
        {QStringLiteral("\rone\r"), QStringLiteral("one")},
        {QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b") + QChar(QChar::ParagraphSeparator),
         QStringLiteral("ab")},
        {QStringLiteral("\n"), QString()},
    };
    device.insertDisc(1, kKey);
    FormMain& w = open();
    // The same disc and slot serve for each case, so a pass must also overwrite the title of the
    // pass before.
    for (const Case& c : cases) {
        w.text3()->setText(c.typed);
        w.text2(0)->setText(c.typed);
        w.command2()->click();
        const std::string kept = c.kept.toStdString();
        EXPECT_EQ(title(kKey), kept);
        EXPECT_EQ(trackTitle(1), kept);
        EXPECT_EQ(w.commandMusicList(0)->text(), c.kept) << kept;
        EXPECT_EQ(w.text2(0)->text(), c.kept) << kept;
        EXPECT_EQ(w.text3()->text(), c.kept) << kept;
    }
}

// The disc has 20 tracks but the window 18 slots; tracks 19 and 20 have no box and must get no
// entry.
TEST_F(Titles, OnlyTracksWithASlotAreRegistered)
{
    device.insertDisc(20, kKey);
    FormMain& w = open();
    for (int i = 0; i < qorv::kTrackSlots; ++i)
        w.text2(i)->setText(QStringLiteral("t") + QString::number(i + 1));
    w.command2()->click();
    EXPECT_EQ(trackTitle(1), "t1");
    EXPECT_EQ(trackTitle(18), "t18");
    EXPECT_EQ(trackTitle(19), "<missing>");
    EXPECT_EQ(trackTitle(20), "<missing>");
}

TEST_F(Titles, FailedWriteShowsTheNoticeAndTheButtonsStillTakeTheirText)
{
    device.insertDisc(2, kKey);
    // This folder does not exist, so the title file cannot be written.
    FormMain& w = open(directory.filePath(QStringLiteral("missing")).toStdString());
    w.text3()->setText(QStringLiteral("disc"));
    w.text2(0)->setText(QStringLiteral("first"));
    w.command2()->click();
    EXPECT_TRUE(noticeShown());
    EXPECT_TRUE(w.saveFailureNotice()->message().contains(QStringLiteral("qorv.qlt")));
    EXPECT_EQ(w.commandMusicList(0)->text(), QStringLiteral("first"));
    // No message box may be open: the notice carries the failure, and the user can go on working.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Takes over the helpers of Titles. The window is not opened in SetUp(), because some tests first
// store an interval or choose another folder.
class Interval : public Titles {
protected:
    void SetUp() override
    {
        Titles::SetUp();
        device.insertDisc(3, kKey);
    }
    std::string storedInterval() const
    {
        return qorv::ReadIniString("Config", "TimerInterval", "<missing>", settingsFile());
    }
};

TEST_F(Interval, WholeNumberAppliesAtOnceAndIsKeptForTheNextStart)
{
    FormMain& w = open();
    w.text1()->setText(QStringLiteral("250"));
    w.command1()->click();
    // The running timer takes the new interval without a restart of the program.
    EXPECT_EQ(w.timer1()->interval(), 250);
    EXPECT_TRUE(w.timer1()->isActive());
    EXPECT_EQ(storedInterval(), "250");
    EXPECT_FALSE(noticeShown());

    open();
    EXPECT_EQ(window->timer1()->interval(), 250);
    EXPECT_EQ(window->text1()->text(), QStringLiteral("250"));
}

TEST_F(Interval, TextThatIsNoWholeNumberFromOneTo60000ChangesNothingAndSaysWhy)
{
    // Differs from the default of 100, so a rejected text that reset the timer to the default
    // would be noticed.
    ASSERT_TRUE(qorv::WriteIniString("Config", "TimerInterval", "250", settingsFile()));
    FormMain& w = open();
    ASSERT_EQ(w.timer1()->interval(), 250);
    // Covers both sides of the range, an empty box, a fraction, a unit after the number,
    // full-width digits and a number too large for 64 bits.
    const QString rejected[] = {QStringLiteral("abc"),   QStringLiteral("0"),     QStringLiteral("-5"),
                                QStringLiteral(""),      QStringLiteral("2.5"),   QStringLiteral("60001"),
                                QStringLiteral("250ms"), QStringLiteral("２５０"), QStringLiteral("99999999999999999999")};
    // Apart from the typed text and the notice, no pass may leave a trace: 250 stays in the timer
    // and in the file, so the next pass starts from the same state.
    for (const QString& typed : rejected) {
        w.text1()->setText(typed);
        w.command1()->click();
        const std::string label = '"' + typed.toStdString() + '"';
        EXPECT_EQ(w.timer1()->interval(), 250) << label;
        EXPECT_TRUE(w.timer1()->isActive()) << label;
        EXPECT_EQ(storedInterval(), "250") << label;
        EXPECT_EQ(w.text1()->text(), typed) << label; // left for the user to correct
        EXPECT_TRUE(noticeShown()) << label;
        // The message is built from the interval still in use, not from the rejected text.
        EXPECT_EQ(w.saveFailureNotice()->message(), FormMain::intervalRejectedMessage(250)) << label;
    }
    const QString message = FormMain::intervalRejectedMessage(250);
    EXPECT_TRUE(message.contains(QStringLiteral("60000"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("250 ミリ秒のまま"))) << message.toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A usable value then applies and takes the notice away.
    w.text1()->setText(QStringLiteral(" 60000 "));
    w.command1()->click();
    EXPECT_EQ(w.timer1()->interval(), 60000);
    // Stored without the blanks that were typed around it; 60000 is the top of the range and still
    // valid.
    EXPECT_EQ(storedInterval(), "60000");
    EXPECT_FALSE(noticeShown());
}

TEST_F(Interval, FailedWriteStillAppliesTheTickAndSaysTheSettingsWereNotSaved)
{
    // The missing folder makes the write fail, yet the new interval has to work for this run. The
    // 1 typed below is the lowest value accepted.
    FormMain& w = open(directory.filePath(QStringLiteral("missing")).toStdString());
    w.text1()->setText(QStringLiteral("1"));
    w.command1()->click();
    EXPECT_EQ(w.timer1()->interval(), 1);
    EXPECT_TRUE(noticeShown());
    EXPECT_TRUE(w.saveFailureNotice()->message().contains(QStringLiteral("qorv.ini")));
}

TEST_F(Interval, SaveFailureNoticeIsNotTakenAwayByAUsableInterval)
{
    FormMain& w = open();
    // Puts a save failure into the notice that rejected intervals also use. A usable interval
    // clears a rejection, as in the test of rejected texts, but must leave this message standing,
    // since the failed save has not been put right by it.
    w.reportSaveFailure(QStringLiteral("qorv.qlt"), QStringLiteral("disk full"));
    w.text1()->setText(QStringLiteral("120"));
    w.command1()->click();
    EXPECT_EQ(w.timer1()->interval(), 120);
    EXPECT_TRUE(noticeShown());
    EXPECT_TRUE(w.saveFailureNotice()->message().contains(QStringLiteral("disk full")));
}

} // namespace
