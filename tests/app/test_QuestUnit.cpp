/*
 * Checks the question dialog: its fixed layout, how a question is fitted into the label, and that
 * nothing but a click on one of its two buttons ends it. The modal tests queue a zero timer before
 * calling exec(), because exec() blocks; the timer's code then runs inside the dialog's own event
 * loop, sends the input and finally clicks a button so that exec() returns.
 */
#include "app/QuestUnit.h"
#include "controls/TDFWImageButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

TEST(QuestionDialog, LayoutAsDesigned)
{
    TQForm form;
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.size(), QSize(293, 114));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.Image1->geometry(), QRect(0, 0, 293, 114));
    EXPECT_EQ(form.Image1->pixmap().size(), QSize(293, 114));
    EXPECT_EQ(form.Label1->geometry(), QRect(8, 21, 279, 33));
    EXPECT_EQ(form.Label1->font().pixelSize(), 20);
    EXPECT_TRUE(form.Label1->font().bold());
    EXPECT_EQ(form.Label1->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(form.Label1->text().isEmpty());
    EXPECT_EQ(form.DFWImageButton1->geometry(), QRect(24, 60, 117, 43));
    EXPECT_EQ(form.DFWImageButton2->geometry(), QRect(152, 60, 117, 43));
    // The search is recursive, so a widget nested in another is checked too. With no child taking
    // the focus, a key press cannot land on a button and press it.
    for (QWidget *w : form.findChildren<QWidget *>())
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus) << w->metaObject()->className();
}

TEST(QuestionDialog, AQuestionIsShownWholeInTheLabel)
{
    TQForm form;
    // The label's area moved to the origin, so that only the extent of the measured text counts,
    // not the label's place in the form.
    const QRect room(QPoint(0, 0), form.Label1->size());
    const struct {
        QString question;
        bool designedType;
    } cases[] = {
        {"Exit. Are you sure?", true},
        {"Remove the word list German? Its table lists/german.db is deleted.", false},
        {"An import is running. Stop it and exit?", false},
    };
    for (const auto &c : cases) {
        form.setQuestion(c.question);
        const QFont font = form.Label1->font();
        EXPECT_EQ(form.Label1->text(), c.question);
        EXPECT_TRUE(font.bold());
        // Equality with the flag tests both ways: a short question must keep 20 pixels, and a long
        // one must have moved away from it.
        EXPECT_EQ(font.pixelSize() == 20, c.designedType) << c.question.toStdString();
        EXPECT_EQ(form.Label1->wordWrap(), !c.designedType) << c.question.toStdString();
        // Measured with the label's own font and the same wrapping it uses; without the wrap flag
        // a long question would be measured as one line and not fit.
        const QRect needed = QFontMetrics(font).boundingRect(
            room, Qt::AlignCenter | (form.Label1->wordWrap() ? Qt::TextWordWrap : 0), c.question);
        EXPECT_TRUE(room.contains(needed)) << c.question.toStdString();
    }
    // A short question after a long one has the designed type again.
    form.setQuestion("Pack... Are you sure?");
    EXPECT_EQ(form.Label1->font().pixelSize(), 20);
    EXPECT_FALSE(form.Label1->wordWrap());
}

// Drives one modal display: keys first, then a click on the given button.
static int answerWith(TQForm &form, QList<int> keys, int button, bool *stillOpenAfterKeys)
{
    // The timer fires only once exec() runs its loop. By then the caller is still waiting in
    // exec(), so form and the flag behind the pointer are alive.
    QTimer::singleShot(0, [&form, keys, button, stillOpenAfterKeys] {
        QTRY_VERIFY(form.isVisible());
        for (int key : keys)
            QTest::keyClick(&form, Qt::Key(key));
        QApplication::processEvents();
        *stillOpenAfterKeys = form.isVisible();
        QTest::mouseClick(button == 1 ? form.DFWImageButton1 : form.DFWImageButton2, Qt::LeftButton, {},
                          QPoint(50, 20));
    });
    return form.exec();
}

TEST(QuestionDialog, YesAnswersOneAndNoAnswersTwo)
{
    TQForm form;
    bool open = false;
    EXPECT_EQ(answerWith(form, {}, 1, &open), 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(answerWith(form, {}, 2, &open), 2);
    EXPECT_FALSE(form.isVisible());
}

TEST(QuestionDialog, EnterAndEscapeDoNothing)
{
    TQForm form;
    bool open = false;
    // Left to itself a QDialog rejects on Escape with the result 0. Here the dialog must still be
    // open after all four keys, and the 1 must come from the click.
    EXPECT_EQ(answerWith(form, {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}, 1, &open), 1);
    EXPECT_TRUE(open);
    // Reset so that the second round cannot pass on the value left by the first.
    open = false;
    EXPECT_EQ(answerWith(form, {Qt::Key_Return, Qt::Key_Escape}, 2, &open), 2);
    EXPECT_TRUE(open);
}

// The window manager's close (Alt+F4, a task bar menu) comes to the window's platform window,
// which hands it on to the widget as a spontaneous close event.
TEST(QuestionDialog, CloseFromTheWindowManagerIsNoAnswer)
{
    TQForm form;
    bool openAfterClose = false;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(form.isVisible());
        QCloseEvent request;
        QCoreApplication::sendEvent(form.windowHandle(), &request);
        QApplication::processEvents();
        openAfterClose = form.isVisible();
        QTest::mouseClick(form.DFWImageButton2, Qt::LeftButton, {}, QPoint(50, 20));
    });
    // The 2 comes from the click on the second button. openAfterClose starts as false, so the next
    // check also proves that the timer's code got as far as reading the dialog's state after the
    // close request.
    EXPECT_EQ(form.exec(), 2);
    EXPECT_TRUE(openAfterClose);
}
