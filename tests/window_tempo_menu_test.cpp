/*
 * Drives the tempo menu by keys, menu items and stored settings, and checks where a change ends
 * up. It goes to the TempoControl, here a fake that records it, to the notice bar and to the
 * Playback section of the settings file. A TempoMenu applies the stored tempo once while it is
 * built, so the settings have to be written before that.
 */
#include "disc/TempoControl.h"
#include "profile/Profile.h"
#include "support/WindowFixture.h"
#include "window/SaveFailureNotice.h"
#include "window/TempoMenu.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using qorv::Tempo;

namespace {

// Keeps the whole history, so a test can count the calls as well as read the last value. Before
// the first call tempo() gives Tempo{}, normal speed and unchanged key.
class FakeTempo final : public qorv::TempoControl {
public:
    void setTempo(Tempo tempo) override { set.push_back(tempo); }
    Tempo tempo() const override { return set.empty() ? Tempo{} : set.back(); }
    std::vector<Tempo> set;
};

class TempoMenuTest : public qorv::test::WindowFixture {
protected:
    qorv::TempoMenu& start()
    {
        device.insertDisc(3, "01:12:53");
        qorv::FormMain& w = open();
        w.show();
        // press() sends to the focus widget, and focus needs a shown, active window. The play
        // button takes it so that the keys do not land in a text box.
        QApplication::setActiveWindow(&w);
        w.commandPlay()->setFocus();
        menu = new qorv::TempoMenu(w, &control);
        return *menu;
    }
    void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    // The default tells a value that was never stored from an empty one.
    std::string stored(const char* key) { return qorv::ReadIniString("Playback", key, "(none)", settingsFile()); }

    FakeTempo control;
    qorv::TempoMenu* menu = nullptr;
};

// The keys walk the speeds and the key within their ranges; each change
// reaches the device, the notice bar and qorv.ini.
TEST_F(TempoMenuTest, KeysStepThroughSpeedsAndKeysWithinTheirRangesAndEachChangeIsKeptAndShown)
{
    start();
    ASSERT_EQ(control.tempo(), Tempo{}) << "nothing stored: the disc plays as it is";
    struct Step {
        Qt::Key key;
        Tempo expected;
    };
    // From 1.0 the speed moves in steps of 0.25 and stops at 0.5 and 1.0; a press beyond either
    // end changes nothing. The key moves by 1 and leaves the speed alone.
    const Step steps[] = {
        {Qt::Key_BracketLeft, {0.75, 0}}, {Qt::Key_BracketLeft, {0.5, 0}}, {Qt::Key_BracketLeft, {0.5, 0}},
        {Qt::Key_BracketRight, {0.75, 0}}, {Qt::Key_BracketRight, {1.0, 0}}, {Qt::Key_BracketRight, {1.0, 0}},
        {Qt::Key_Minus, {1.0, -1}}, {Qt::Key_Minus, {1.0, -2}}, {Qt::Key_Equal, {1.0, -1}},
    };
    for (const Step& step : steps) {
        press(step.key);
        EXPECT_EQ(control.tempo(), step.expected) << QKeySequence(step.key).toString().toStdString();
    }
    EXPECT_EQ(window->saveFailureNotice()->message(), QStringLiteral("再生速度: 1倍　キー: -1"));
    EXPECT_EQ(stored("Speed"), "1");
    EXPECT_EQ(stored("Key"), "-1");
    // Starting at -1, seven presses reach +6 and the other three have no effect. A raised key is
    // stored with its plus sign.
    for (int i = 0; i < 10; ++i)
        press(Qt::Key_Equal);
    EXPECT_EQ(control.tempo(), (Tempo{1.0, 6}));
    EXPECT_EQ(stored("Key"), "+6");
}

TEST_F(TempoMenuTest, TheStoredTempoIsPlayedFromTheStartAndTheMenuShowsIt)
{
    device.insertDisc(3, "01:12:53");
    ASSERT_TRUE(qorv::WriteIniString("Playback", "Speed", "0.75", settingsFile()));
    ASSERT_TRUE(qorv::WriteIniString("Playback", "Key", "+2", settingsFile()));
    qorv::FormMain& w = open();
    qorv::TempoMenu tempo(w, &control);
    // One call, not a default followed by the stored value.
    ASSERT_EQ(control.set.size(), 1u);
    EXPECT_EQ(control.set.front(), (Tempo{0.75, 2}));
    const QList<QAction*> items = tempo.menu()->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isChecked()) << items[1]->text().toStdString();
    items[0]->trigger(); // 0.5倍
    // Choosing a speed keeps the key of 2.
    EXPECT_EQ(control.tempo(), (Tempo{0.5, 2}));
}

// Speed and key fall back separately: text that is no number gives 1.0, while 99 is clamped to the
// top key, 6.
TEST_F(TempoMenuTest, StoredNonsenseFallsBackToTheNearestValidTempo)
{
    device.insertDisc(3, "01:12:53");
    ASSERT_TRUE(qorv::WriteIniString("Playback", "Speed", "fast", settingsFile()));
    ASSERT_TRUE(qorv::WriteIniString("Playback", "Key", "99", settingsFile()));
    qorv::FormMain& w = open();
    qorv::TempoMenu tempo(w, &control);
    EXPECT_EQ(control.tempo(), (Tempo{1.0, 6}));
}

TEST_F(TempoMenuTest, InATextBoxTheKeysAreTypedNotApplied)
{
    start();
    QLineEdit* box = window->text1();
    box->setFocus();
    box->clear();
    // Typed in this order the four keys must read [-=], which shows that none was swallowed as a
    // shortcut.
    for (Qt::Key key : {Qt::Key_BracketLeft, Qt::Key_Minus, Qt::Key_Equal, Qt::Key_BracketRight})
        QTest::keyClick(box, key);
    EXPECT_EQ(box->text(), QStringLiteral("[-=]"));
    EXPECT_EQ(control.set.size(), 1u) << "only the stored tempo, applied at the start";
}

TEST_F(TempoMenuTest, WithoutADeviceThatCanChangeTempoTheMenuIsDisabledAndKeysDoNothing)
{
    device.insertDisc(3, "01:12:53");
    qorv::FormMain& w = open();
    qorv::TempoMenu tempo(w, nullptr);
    EXPECT_FALSE(tempo.menu()->isEnabled());
    // Called directly, past the disabled menu: without a control it must neither change the tempo
    // nor store a speed.
    tempo.slower();
    EXPECT_EQ(tempo.tempo(), Tempo{});
    EXPECT_EQ(stored("Speed"), "(none)");
}

} // namespace
