/*
 * Checks the about box: its fixed layout, and that keys, other clicks and a close request leave it
 * open until its button gets a left click. exec() does not return before the box closes, so both
 * display tests first queue a lambda with a zero timer, which then runs inside the modal loop. The
 * lambda tries what must do nothing, notes whether the form is still visible, and clicks the
 * button so that exec() can return.
 */
#include "app/AboutUnit.h"
#include "controls/TDFWSquareButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

TEST(AboutBox, LayoutAsDesigned)
{
    TAboutForm form;
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.size(), QSize(529, 246));
    // Equal limits mean that the window cannot be resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.Image1->pixmap().size(), QSize(529, 246));
    EXPECT_EQ(form.Label1->geometry(), QRect(64, 56, 425, 57));
    EXPECT_EQ(form.Label1->text().count(QLatin1Char('\n')), 1); // two lines of credits
    EXPECT_EQ(form.Label1->font().pixelSize(), 18);
    EXPECT_TRUE(form.Label1->font().bold());
    EXPECT_TRUE(form.VersionLabel->text().contains(QStringLiteral(KWIRDEL_TEST_VERSION)));
    EXPECT_EQ(form.DFWSquareButton1->geometry(), QRect(11, 219, 113, 17));
    EXPECT_EQ(form.DFWSquareButton1->caption(), QStringLiteral("CLOSE"));
    EXPECT_EQ(form.DFWSquareButton1->cursor().shape(), Qt::PointingHandCursor);
}

TEST(AboutBox, OnlyCloseEndsTheDisplay)
{
    TAboutForm form;
    bool openAfterOthers = false;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(form.isVisible());
        QTest::keyClick(&form, Qt::Key_Escape);
        QTest::keyClick(&form, Qt::Key_Return);
        QTest::keyClick(&form, Qt::Key_Enter);
        QTest::mouseClick(form.Image1, Qt::LeftButton, {}, QPoint(200, 30));
        // The right button on the close button itself: the place is correct and only the mouse
        // button differs from the click that ends the display.
        QTest::mouseClick(form.DFWSquareButton1, Qt::RightButton, {}, QPoint(5, 5));
        QApplication::processEvents();
        // Noted inside the modal loop, because by the time exec() returns the form is hidden in
        // either case.
        openAfterOthers = form.isVisible();
        QTest::mouseClick(form.DFWSquareButton1, Qt::LeftButton, {}, QPoint(5, 5));
    });
    EXPECT_EQ(form.exec(), int(QDialog::Rejected));
    EXPECT_TRUE(openAfterOthers);
    EXPECT_FALSE(form.isVisible());
}

// The window manager's close (Alt+F4, a task bar menu) comes to the window's platform window,
// which hands it on to the widget as a spontaneous close event.
TEST(AboutBox, CloseFromTheWindowManagerIsIgnored)
{
    TAboutForm form;
    bool openAfterClose = false;
    QTimer::singleShot(0, [&] {
        // The wait must come first: windowHandle() is null until the form has a platform window,
        // which it gets when it is shown.
        QTRY_VERIFY(form.isVisible());
        QCloseEvent request;
        QCoreApplication::sendEvent(form.windowHandle(), &request);
        QApplication::processEvents();
        openAfterClose = form.isVisible();
        QTest::mouseClick(form.DFWSquareButton1, Qt::LeftButton, {}, QPoint(5, 5));
    });
    EXPECT_EQ(form.exec(), int(QDialog::Rejected));
    EXPECT_TRUE(openAfterClose);
    EXPECT_FALSE(form.isVisible());
}
