/*
 * Checks how a dialog behaves when a background picture fixes its size and its key handler holds
 * back the answer keys. The key filter is tried twice: directly on hand-made events, then through
 * a small dialog that is shown and sent key clicks. The rest compares the geometry, stacking and
 * font that the helpers produce with fixed values.
 */
#include "controls/FormLook.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A borderless dialog as the windows build it: a default button, keys guarded.
class GuardedDialog : public QDialog {
public:
    GuardedDialog()
    {
        Image1 = AddBackground(this, QStringLiteral("question.jpg"), QSize(293, 114));
        Ok = new QPushButton(QStringLiteral("OK"), this);
        Ok->setDefault(true);
        connect(Ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    QLabel *Image1 = nullptr;
    QPushButton *Ok = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // QDialog sees only the keys that the filter turns down. Its own handler would click the
        // default button on Return or Enter and reject on Escape.
        if (!SwallowAnswerKeys(event))
            QDialog::keyPressEvent(event);
    }
};

} // namespace

TEST(FormLook, AnswerKeysNeitherAcceptNorRejectTheDialog)
{
    const struct {
        Qt::Key key;
        bool swallowed;
    } cases[] = {{Qt::Key_Return, true}, {Qt::Key_Enter, true}, {Qt::Key_Escape, true},
                 {Qt::Key_Space, false}, {Qt::Key_A, false},    {Qt::Key_Tab, false}};
    for (const auto &c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier);
        // A new QKeyEvent starts out accepted. Without this reset the check below would pass for
        // the swallowed keys even if the filter never touched the event.
        event.ignore();
        EXPECT_EQ(SwallowAnswerKeys(&event), c.swallowed) << c.key;
        EXPECT_EQ(event.isAccepted(), c.swallowed) << c.key;
    }

    GuardedDialog dialog;
    // accept and reject both emit finished, so one spy covers either way of closing.
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(&dialog, key);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(FormLook, TheBackgroundFillsTheFixedWindowBeneathTheControls)
{
    GuardedDialog dialog;
    EXPECT_EQ(dialog.minimumSize(), QSize(293, 114));
    EXPECT_EQ(dialog.maximumSize(), QSize(293, 114));
    EXPECT_EQ(dialog.Image1->geometry(), QRect(0, 0, 293, 114));
    EXPECT_EQ(dialog.Image1->pixmap().size(), QSize(293, 114));
    // Created first, the picture lies beneath the button.
    EXPECT_EQ(dialog.children().indexOf(dialog.Image1), 0);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // childAt returns the topmost child at that point. The picture covers the whole window, so
    // getting the button proves that it lies above.
    EXPECT_EQ(dialog.childAt(dialog.Ok->geometry().center()), dialog.Ok);
}

TEST(FormLook, ArialAtAPixelSize)
{
    const QFont bold = ArialPixels(27, true);
    EXPECT_EQ(bold.family(), QStringLiteral("Arial"));
    EXPECT_EQ(bold.pixelSize(), 27);
    EXPECT_TRUE(bold.bold());
    EXPECT_FALSE(ArialPixels(13).bold());
}
