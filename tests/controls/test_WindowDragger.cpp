/*
 * Sends hand-built mouse events to a background label and checks how the dragger attached to it
 * moves the window. The expected position is the window's corner at the press plus the distance of
 * the mouse from the press point, unless an adjuster replaces it. Screen positions are given
 * explicitly, so the real pointer plays no part.
 */
#include "controls/WindowDragger.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A frameless window whose background label is dragged with explicit screen positions.
struct DragFixture : ::testing::Test {
    QWidget window{nullptr, Qt::FramelessWindowHint};
    QLabel *background = new QLabel(&window);
    WindowDragger *dragger = new WindowDragger(background, &window);
    const QPoint start{100, 100};

    void SetUp() override
    {
        window.setGeometry(QRect(start, QSize(300, 200)));
        background->setGeometry(0, 0, 300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Repeated after the window is exposed, since a window manager may put it elsewhere when
        // it first appears, and the expected positions count from this corner.
        window.move(start);
    }
    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, const QPoint &global)
    {
        // Worked out anew for each event, because the window may have moved since the last one and
        // the same screen point then has another local position.
        const QPointF local = background->mapFromGlobal(QPointF(global));
        QMouseEvent event(type, local, QPointF(global), button, held, Qt::NoModifier);
        QApplication::sendEvent(background, &event);
    }
    // These three follow Qt's convention: the held set includes the button on its press, no longer
    // includes it on its release, and a move names no button of its own.
    void press(Qt::MouseButton b, QPoint g) { send(QEvent::MouseButtonPress, b, b, g); }
    void moveHeld(Qt::MouseButtons held, QPoint g) { send(QEvent::MouseMove, Qt::NoButton, held, g); }
    void release(Qt::MouseButton b, QPoint g) { send(QEvent::MouseButtonRelease, b, Qt::NoButton, g); }
};

} // namespace

TEST_F(DragFixture, LeftDragMovesTheWindowWithTheMouse)
{
    QSignalSpy finished(dragger, &WindowDragger::dragFinished);
    press(Qt::LeftButton, {150, 150});
    EXPECT_TRUE(dragger->dragging());
    moveHeld(Qt::LeftButton, {160, 155});
    EXPECT_EQ(window.pos(), start + QPoint(10, 5));
    moveHeld(Qt::LeftButton, {90, 120}); // positions are taken from the press, not step by step
    EXPECT_EQ(window.pos(), start + QPoint(-60, -30));
    // The release position counts as a last move: 95 - 150 = -55, five pixels right of where the
    // previous move left the window.
    release(Qt::LeftButton, {95, 120});
    EXPECT_EQ(window.pos(), start + QPoint(-55, -30));
    EXPECT_FALSE(dragger->dragging());
    EXPECT_EQ(finished.count(), 1);
    moveHeld(Qt::NoButton, {300, 300}); // after the release nothing follows the mouse
    EXPECT_EQ(window.pos(), start + QPoint(-55, -30));
}

TEST_F(DragFixture, RightAndMiddlePressesNeverMove)
{
    QSignalSpy right(dragger, &WindowDragger::rightClicked);
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        press(b, {150, 150});
        EXPECT_FALSE(dragger->dragging());
        moveHeld(b, {250, 190});
        release(b, {250, 190});
        EXPECT_EQ(window.pos(), start);
    }
    ASSERT_EQ(right.count(), 1); // the popup menu's cue, right button only
    // The signal carries the screen position of the press, not that of the release at (250, 190).
    EXPECT_EQ(right.at(0).at(0).toPoint(), QPoint(150, 150));
}

TEST_F(DragFixture, ClickWithoutMovementStaysPut)
{
    press(Qt::LeftButton, {150, 150});
    release(Qt::LeftButton, {150, 150});
    EXPECT_EQ(window.pos(), start);
}

TEST_F(DragFixture, TheAdjusterDecidesEveryStep)
{
    QList<QRect> proposals;
    // The callback receives the whole proposed frame, and the position it returns is the one used.
    // It refers to the local list, so it must not be called once the test body has ended.
    dragger->setAdjuster([&](const QRect &proposed) {
        proposals << proposed;
        return QRect(QPoint(proposed.left(), 0), proposed.size()); // snap to the top edge
    });
    press(Qt::LeftButton, {150, 150});
    moveHeld(Qt::LeftButton, {170, 170});
    ASSERT_EQ(proposals.size(), 1);
    EXPECT_EQ(proposals[0], QRect(start + QPoint(20, 20), window.frameGeometry().size()));
    // Proposed was (120, 120); the adjuster kept the left edge and set the top to 0.
    EXPECT_EQ(window.pos(), QPoint(120, 0));
    release(Qt::LeftButton, {170, 170});
    EXPECT_EQ(window.pos(), QPoint(120, 0));
}
