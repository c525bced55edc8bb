/*
 * Checks the window helpers: centring one window over another, the nested wait cursor, the
 * information box and the question call. The wait depth, the override cursor and the registered
 * main window are shared by the whole process, so each test that changes them puts them back
 * before it ends. Blocking calls are answered through whenModal, which must be called before the
 * call that opens the modal window.
 */
#include "app/QuestUnit.h"
#include "app/WindowServices.h"
#include "controls/TDFWImageButton.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// One row of the table below: where the form lies, how big the window is, and the top left corner
// the window must get.
struct CenterCase {
    QRect form;
    QSize window;
    QPoint expected;
};

class CenterOverTest : public ::testing::TestWithParam<CenterCase> {};

// Runs when the next modal window is up.
template <typename F> void whenModal(F action)
{
    // The action is copied into the timer's lambda, as the call returns before the timer fires.
    // Locals that the action itself captures by reference must live until then; in these tests the
    // blocking call that follows sees to that.
    QTimer::singleShot(0, [action] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        action(QApplication::activeModalWidget());
    });
}

} // namespace

TEST_P(CenterOverTest, PlacesTheWindowCentredOverTheForm)
{
    const CenterCase &c = GetParam();
    // Both windows are frameless so that pos(), which counts a window frame, and the geometry set
    // here speak of the same corner.
    QWidget form(nullptr, Qt::FramelessWindowHint);
    QWidget window(nullptr, Qt::FramelessWindowHint);
    form.setGeometry(c.form);
    window.resize(c.window);
    CenterOver(&form, &window);
    EXPECT_EQ(window.pos(), c.expected);
    EXPECT_EQ(window.size(), c.window);
}

// Expected is the form's corner plus half the size difference, cut toward zero. First case: (802 -
// 293) / 2 = 254 and (545 - 114) / 2 = 215, which gives 354, 315. A window larger than the form
// gets a negative offset: (293 - 529) / 2 = -118 puts 10 at -108.
INSTANTIATE_TEST_SUITE_P(
    Cases, CenterOverTest,
    ::testing::Values(CenterCase{{100, 100, 802, 545}, {293, 114}, {354, 315}},
                      // odd difference: the extra pixel goes right and down
                      CenterCase{{0, 0, 300, 201}, {101, 100}, {99, 50}},
                      // a dialog larger than the form: a difference of -3 gives -1, not -2
                      CenterCase{{50, 60, 100, 100}, {103, 103}, {49, 59}},
                      CenterCase{{10, 10, 293, 114}, {529, 246}, {-108, -56}},
                      // near the screen's edge the result is not brought back
                      CenterCase{{-400, 30000, 200, 100}, {529, 246}, {-564, 29927}}));

TEST(Wait, NestsAndRestoresTheSavedCursorAtDepthZero)
{
    // A depth left over from an earlier test would make every count below wrong, so the test stops
    // here at once.
    ASSERT_EQ(WaitDepth(), 0);
    QGuiApplication::setOverrideCursor(Qt::CrossCursor); // what was in force before
    BeginWait();
    EXPECT_EQ(WaitDepth(), 1);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    BeginWait();
    EXPECT_EQ(WaitDepth(), 2);
    // Ends only the inner wait: the wait cursor has to stay until the depth is back at 0.
    EndWait();
    EXPECT_EQ(WaitDepth(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EndWait();
    EXPECT_EQ(WaitDepth(), 0);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    // Takes off the cross cursor this test set itself. Override cursors form a stack, so finding
    // none afterwards shows that the waits left nothing of their own on it.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Wait, EndWaitAtDepthZeroChangesNothingButStillPumps)
{
    ASSERT_EQ(WaitDepth(), 0);
    bool ran = false;
    // A zero timer fires only when events are processed, so ran tells whether the call below did
    // so.
    QTimer::singleShot(0, [&] { ran = true; });
    EndWait();
    EXPECT_TRUE(ran);
    EXPECT_EQ(WaitDepth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Wait, BeginWaitPumpsBeforeTheWorkStarts)
{
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    BeginWait();
    // Must be checked before EndWait, which processes events too and would set ran even if
    // BeginWait had not.
    EXPECT_TRUE(ran);
    EndWait();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Wait, AScopeReleasesTheCursorWhenTheWorkThrows)
{
    ASSERT_EQ(WaitDepth(), 0);
    const auto work = [] {
        // The scopes need names: an unnamed one would be destroyed at the end of its own
        // statement. The throw unwinds both, taking the depth from 2 to 0.
        const WaitScope outer;
        const WaitScope inner;
        EXPECT_EQ(WaitDepth(), 2);
        throw std::runtime_error("disk full");
    };
    EXPECT_THROW(work(), std::runtime_error);
    EXPECT_EQ(WaitDepth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ShowInfo, ShowsAnInformationBoxWithCaptionAndText)
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    whenModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        // The values are copied out while the box is up, since ShowInfo returns only after the
        // click that closes it.
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->buttons().size();
        box->button(QMessageBox::Ok)->click();
    });
    ShowInfo(QStringLiteral("Create new database"), QStringLiteral("New database is created."));
    EXPECT_EQ(title, QStringLiteral("Create new database"));
    EXPECT_EQ(text, QStringLiteral("New database is created."));
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(buttons, 1);
}

TEST(ShowInfo, TheBoxBelongsToTheRegisteredMainWindow)
{
    QWidget main;
    RegisterMainWindow(&main);
    QWidget *owner = nullptr;
    whenModal([&](QWidget *modal) {
        owner = modal->parentWidget();
        qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Ok)->click();
    });
    ShowInfo(QStringLiteral("Kwirdel"), QStringLiteral("Saved."));
    // The registered pointer is to a local widget and would dangle for later tests once this one
    // returns.
    RegisterMainWindow(nullptr);
    EXPECT_EQ(owner, &main);
    EXPECT_EQ(MainWindow(), nullptr);
}

TEST(AskQuestion, SetsTheTextCentresAndReturnsTheAnswer)
{
    TQForm form;
    QWidget asking(nullptr, Qt::FramelessWindowHint);
    asking.setGeometry(200, 100, 802, 545);
    // Both answers go through the same form, so the second round also shows that it can be asked
    // again after closing.
    for (int answer : {1, 2}) {
        QPoint shownAt;
        QString question;
        whenModal([&](QWidget *modal) {
            ASSERT_EQ(modal, &form);
            shownAt = form.pos();
            question = form.Label1->text();
            TDFWImageButton *button = answer == 1 ? form.DFWImageButton1 : form.DFWImageButton2;
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        });
        EXPECT_EQ(AskQuestion(&form, &asking, QStringLiteral("Exit. Are you sure?")), answer);
        EXPECT_EQ(question, QStringLiteral("Exit. Are you sure?"));
        // Works out to 200 + 254 = 454 across and 100 + 215 = 315 down.
        EXPECT_EQ(shownAt, QPoint(200 + (802 - 293) / 2, 100 + (545 - 114) / 2));
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Exit. Are you sure?")); // kept until the next question
}
