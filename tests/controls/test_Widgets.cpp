/*
 * Checks four painted controls: a segment digit, a clock with hands, a flat button and a bordered
 * panel. Calculated values such as segments, angles and rectangles are read directly, while the
 * painting is judged by grabbing the widget and sampling a few pixels. Those sample points hold
 * only for the size that each test sets first, so the two must be changed together.
 */
#include "controls/TCharLed.h"
#include "controls/TClock.h"
#include "controls/TDFWSquareButton.h"
#include "controls/TDragBlotter.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Uses limits instead of an exact match, so a slightly blended red still counts while black fails
// on its red part.
bool isRed(const QColor &c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}
} // namespace

TEST(CharLed, LightsTheSegmentsOfEachDigit)
{
    // bit 0 = top (a) .. bit 6 = middle (g)
    const struct {
        QChar digit;
        // One bit for each lit bar. The digit 1 lights the two right-hand bars, bits 1 and 2, so
        // 0x02 + 0x04 = 0x06; 7 adds the top bar, bit 0, and gives 0x07. Characters that are not
        // digits light nothing.
        int segments;
    } cases[] = {{'0', 0x3F}, {'1', 0x06}, {'2', 0x5B}, {'4', 0x66}, {'7', 0x07},
                 {'8', 0x7F}, {'9', 0x6F}, {'x', 0},    {' ', 0},    {'-', 0}};
    TCharLed led;
    for (const auto &c : cases) {
        led.setValue(c.digit);
        EXPECT_EQ(led.segments(), c.segments) << QString(c.digit).toStdString();
    }
    // An unsupported character is not kept: the value reads back as a blank.
    led.setValue(QLatin1Char('Z'));
    EXPECT_EQ(led.value(), QLatin1Char(' '));
}

TEST(CharLed, PaintsRedSegmentsOnBlack)
{
    TCharLed led;
    led.resize(20, 40);
    led.setValue(QLatin1Char('1'));
    QImage one = led.grab().toImage();
    // The right-hand upper segment is lit for 1, the top one is not, the corner is black.
    EXPECT_TRUE(isRed(one.pixelColor(16, 10)));
    EXPECT_FALSE(isRed(one.pixelColor(10, 3)));
    EXPECT_EQ(one.pixelColor(0, 0), QColor(Qt::black));
    // The digit 7 is 1 plus the top bar, so the point (10, 3) that was not red before must be red
    // now.
    led.setValue(QLatin1Char('7'));
    EXPECT_TRUE(isRed(led.grab().toImage().pixelColor(10, 3)));
}

TEST(Clock, HandAnglesFollowTheTime)
{
    const struct {
        QTime time;
        // Degrees clockwise from twelve. At 12:59:30 the minute hand counts the seconds, 59.5 * 6
        // = 357, but the hour hand counts whole minutes only, 59 * 0.5 = 29.5. At 15:30 the hour
        // wraps to 3, so 3 * 30 + 15 = 105.
        qreal hour, minute, second;
    } cases[] = {{QTime(0, 0, 0), 0, 0, 0},
                 {QTime(3, 0, 0), 90, 0, 0},
                 {QTime(15, 30, 0), 105, 180, 0},
                 {QTime(12, 59, 30), 29.5, 357, 180}};
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(TClock::hourAngle(c.time), c.hour) << c.time.toString().toStdString();
        EXPECT_DOUBLE_EQ(TClock::minuteAngle(c.time), c.minute) << c.time.toString().toStdString();
        EXPECT_DOUBLE_EQ(TClock::secondAngle(c.time), c.second) << c.time.toString().toStdString();
    }
}

TEST(Clock, MovesEachSecond)
{
    TClock clock;
    clock.resize(113, 105);
    const QTime first = clock.shownTime();
    // Waits for a different second, not a later one, so the wrap from 59 to 0 counts too. The
    // clock may start anywhere within a second, and 2500 ms leaves ample room for the change.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clock.shownTime().second() != first.second(); }, 2500));
    const QImage face = clock.grab().toImage();
    EXPECT_EQ(face.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_EQ(face.pixelColor(56, 52).green(), 255); // the hub, lime
}

TEST(SquareButton, HoverAndPressChangeTheColours)
{
    QWidget window;
    auto *button = new TDFWSquareButton(QStringLiteral("CLOSE"), &window);
    button->setGeometry(10, 10, 113, 17);
    window.resize(200, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button->captionColor(), QColor(Qt::black));
    EXPECT_EQ(button->borderColor(), QColor(Qt::black));
    EXPECT_EQ(button->grab().toImage().pixelColor(0, 0), QColor(Qt::black));

    // Sent by hand so that the hover state does not hang on the real pointer. The button sits at
    // (10, 10), hence local (5, 5) is (15, 15) in the window.
    QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(button->captionColor(), QColor(Qt::white));
    EXPECT_EQ(button->borderColor(), QColor(Qt::black));

    QSignalSpy clicks(button, &TDFWSquareButton::clicked);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button->borderColor(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(button->grab().toImage().pixelColor(0, 0), QColor(0xC0, 0xC0, 0xC0));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(button->borderColor(), QColor(Qt::black));

    // Neither attempt may add a click: x = 150 is beyond the 113 pixel wide button, and the second
    // uses the right mouse button.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(150, 5));
    QTest::mouseClick(button, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(button->captionColor(), QColor(Qt::black));
}

TEST(DragBlotter, GreenPanelWithAnEightPixelBorder)
{
    TDragBlotter panel;
    panel.resize(637, 73);
    // The border is taken off on both sides: 637 - 16 = 621 and 73 - 16 = 57.
    EXPECT_EQ(panel.innerRect(), QRect(8, 8, 621, 57));
    const QImage image = panel.grab().toImage();
    const QColor inside = image.pixelColor(300, 36);
    EXPECT_GT(inside.green(), inside.red() + 60);
    EXPECT_GT(inside.green(), inside.blue() + 60);
    EXPECT_EQ(image.pixelColor(636, 72), QColor(Qt::black)); // the outer edge line
    // Row 72 is the last one, so this is row 66, inside the bottom border, as the inner area ends
    // at row 64.
    const QColor yellowLine = image.pixelColor(300, 72 - 6);
    EXPECT_GT(yellowLine.red(), 200);
    EXPECT_GT(yellowLine.green(), 200);
    EXPECT_LT(yellowLine.blue(), 100);
}
