#include "support/WindowFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

using qorv::FormMain;

namespace {

class Stacking : public qorv::test::WindowFixture {
protected:
    // Shown, then enlarged so that every control is in view, as a user does.
    static void showWhole(FormMain& w)
    {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents(); // the arrangement's outer height, once framed
        w.resize(1400, 1400);
        QCoreApplication::processEvents();
    }
    // The objectName of the control of the client area that a click at the
    // centre of `control` reaches.
    static std::string topControlAt(FormMain& w, QWidget* control)
    {
        QWidget* hit = w.childAt(control->mapTo(&w, control->rect().center()));
        while (hit != nullptr && hit->parentWidget() != w.centralWidget())
            hit = hit->parentWidget();
        return hit != nullptr ? hit->objectName().toStdString() : std::string("nothing");
    }
    // A real click: sent to the window at the control's centre, so the window
    // system's hit test decides which widget takes it, as for a user's mouse.
    void clickThroughWindow(FormMain& w, QWidget* control)
    {
        const QPoint at = control->mapTo(&w, control->rect().center());
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at);
    }
};

// On long discs the arrangement moves the lyric labels and the recorder's
// buttons down over Text1 and Command1; the interval can still be set with
// the mouse and the keyboard alone.
TEST_F(Stacking, TickIntervalIsSetByMouseOnDiscsOfAnyLength)
{
    for (const int tracks : {1, 12, 13, 15, 17, 18}) {
        SCOPED_TRACE(tracks);
        device.insertDisc(tracks, "52:37:45");
        FormMain& w = open();
        showWhole(w);

        clickThroughWindow(w, w.text1());
        ASSERT_EQ(QApplication::focusWidget(), w.text1()) << "the click landed on " << topControlAt(w, w.text1());
        w.text1()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("250"));
        clickThroughWindow(w, w.command1());
        EXPECT_EQ(w.timer1()->interval(), 250);
        window.reset();
    }
}

// Every text box and button takes the click at its centre on the longest
// arrangement, where the most controls overlap.
TEST_F(Stacking, NoLabelCoversATextBoxOrAButton)
{
    device.insertDisc(18, "52:37:45");
    FormMain& w = open();
    showWhole(w);
    const QList<QWidget*> controls = w.centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    int checked = 0;
    for (QWidget* control : controls) {
        if (control->isHidden() || (qobject_cast<QPushButton*>(control) == nullptr && qobject_cast<QLineEdit*>(control) == nullptr))
            continue;
        EXPECT_EQ(topControlAt(w, control), control->objectName().toStdString());
        ++checked;
    }
    EXPECT_GT(checked, 30); // 18 track buttons, 18 title boxes and the rest
}

} // namespace
