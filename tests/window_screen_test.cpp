#include "support/WindowFixture.h"

#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace {

class Screen : public qorv::test::WindowFixture {};

// Moving to another screen places every control again from its twips, also
// after the window was hidden and shown again.
TEST_F(Screen, ControlsArePlacedAgainWhenTheWindowChangesScreen)
{
    device.insertDisc(3, "52:37:45");
    qorv::FormMain& w = open();
    w.show();
    w.hide();
    w.show();
    ASSERT_NE(w.windowHandle(), nullptr);
    QPushButton* play = w.commandPlay();
    const QRect placed = play->geometry();
    play->setGeometry(placed.translated(7, 9));
    emit w.windowHandle()->screenChanged(w.windowHandle()->screen());
    EXPECT_EQ(play->geometry(), placed);
}

} // namespace
