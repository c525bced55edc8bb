/*
 * Tests the record dialog and the edit box that turns its text into capitals. As exec blocks, a
 * test that shows the dialog first arms a ModalAnswer, whose action runs inside the dialog's event
 * loop, performs the steps and then closes the dialog; the result is checked after exec returns.
 * The same form serves repeated displays within a test, so texts and focus left by one are there
 * when the next begins. The edit box tests work on a lone widget.
 */
#include "editor/EditUnit.h"
#include "editor/TUpperEdit.h"

#include "controls/TDFWImageButton.h"
#include "support/WindowTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class RecordDialog : public ::testing::Test {
protected:
    TEForm form;
    // Declared after the form and therefore destroyed before it, so its timer has ended by the
    // time the dialog goes.
    ModalWatchdog watchdog;

    // Shows the dialog modally; during the display, act runs and then SAVE or CANCEL is clicked.
    int runDialog(const std::function<void()> &act, bool save)
    {
        // Capturing by reference is sound because exec returns before this function does. The
        // button is clicked after act, so act always finds the dialog still open unless it closes
        // it itself.
        ModalAnswer answer(TEForm::staticMetaObject, [&](QWidget *) {
            act();
            ClickButton(save ? form.DFWImageButton1 : form.DFWImageButton2);
        });
        const int result = form.exec();
        // Catches an exec that returned before the action could run, which the result alone might
        // not show.
        answer.expectAnswered();
        return result;
    }
};

TEST(UpperEdit, TypedLettersBecomeUpperCaseAndTheRestPassesUnchanged)
{
    TUpperEdit edit;
    edit.show();
    QTest::keyClicks(&edit, QStringLiteral("abc 12-x!?"));
    EXPECT_EQ(edit.text(), QStringLiteral("ABC 12-X!?"));
}

TEST(UpperEdit, TextSetByTheCallerIsUpperCasedAndReportedOnce)
{
    TUpperEdit edit;
    QSignalSpy changes(&edit, &QLineEdit::textChanged);
    // Accented letters are included to show that the conversion reaches beyond ASCII.
    edit.setText(QStringLiteral("h\u00e9llo w\u00f6rld"));
    EXPECT_EQ(edit.text(), QStringLiteral("H\u00c9LLO W\u00d6RLD"));
    // A box that corrected its text after setting it would report the mixed-case text as well, so
    // both the count and the content matter.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), QStringLiteral("H\u00c9LLO W\u00d6RLD"));
}

TEST(UpperEdit, PastedTextIsUpperCased)
{
    TUpperEdit edit;
    edit.setText(QStringLiteral("AB"));
    // The cursor stands between A and B, so the pasted text must land there and leave both letters
    // in place.
    edit.setCursorPosition(1);
    QApplication::clipboard()->setText(QStringLiteral("mixed Case"));
    edit.paste();
    EXPECT_EQ(edit.text(), QStringLiteral("AMIXED CASEB"));
}

TEST(UpperEdit, TakesTextOfAnyLength)
{
    TUpperEdit edit;
    // Both lengths lie far below QLineEdit's default limit of 32767 characters, so any cut would
    // come from a limit set by the box itself.
    const QString longText(5000, QLatin1Char('q'));
    edit.setText(longText);
    EXPECT_EQ(edit.text(), longText.toUpper());
    edit.clear();
    edit.show();
    QTest::keyClicks(&edit, QString(300, QLatin1Char('z')));
    EXPECT_EQ(edit.text().size(), 300);
}

TEST_F(RecordDialog, SaveAnswersOneAndCancelTwo)
{
    EXPECT_EQ(runDialog([] {}, true), 1);
    // QDialog::Rejected is 0, so 2 is an answer of the form's own. Callers must compare with 1, as
    // a cancelled dialog also gives a non-zero result.
    EXPECT_EQ(runDialog([] {}, false), 2);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(RecordDialog, BothBoxesEmptyStillAnswerOne)
{
    // SAVE does not refuse empty boxes, so a caller that needs a text has to check for it after
    // exec.
    form.Edit1->setText(QString());
    form.Edit2->setText(QString());
    EXPECT_EQ(runDialog([] {}, true), 1);
    EXPECT_TRUE(form.Edit1->text().isEmpty());
    EXPECT_TRUE(form.Edit2->text().isEmpty());
}

TEST_F(RecordDialog, TypedAndCallerSetTextsComeBackUpperCase)
{
    // The caption is mixed case on purpose: it must come back as set, while the boxes turn to
    // capitals.
    form.Label1->setText(QStringLiteral("Edit record"));
    form.Edit1->setText(QStringLiteral("mole"));
    form.Edit2->setText(QStringLiteral("Small burrowing animal"));
    EXPECT_EQ(runDialog(
                  [&] {
                      EXPECT_EQ(form.Edit1->text(), QStringLiteral("MOLE"));
                      form.Edit2->clear();
                      QTest::keyClicks(form.Edit2, QStringLiteral("digger, 2 legs"));
                  },
                  true),
              1);
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("MOLE"));
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("DIGGER, 2 LEGS"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Edit record"));
}

TEST_F(RecordDialog, EnterAndEscapeDoNotAnswer)
{
    // The result cannot prove this alone, since a dialog closed by Escape could also answer 2.
    // Visibility is therefore recorded before CANCEL is clicked.
    bool stillShown = false;
    const int result = runDialog(
        [&] {
            for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
                // Each key is tried through the box, which may pass it on to its parent, and then
                // directly on the form.
                QTest::keyClick(form.Edit1, Qt::Key(key));
                QTest::keyClick(&form, Qt::Key(key));
            }
            QCoreApplication::processEvents();
            stillShown = form.isVisible();
        },
        false);
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(result, 2);
}

TEST_F(RecordDialog, FocusStartsInTheWordBoxAndTabMovesBetweenTheBoxes)
{
    std::vector<QWidget *> focus;
    runDialog(
        [&] {
            // The focus may arrive only after the window has become visible. The return value can
            // be ignored, because a timeout shows up in the recorded widgets.
            WaitUntil([&] { return QApplication::focusWidget() == form.Edit1; }, 1000);
            focus.push_back(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            focus.push_back(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            focus.push_back(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            focus.push_back(QApplication::focusWidget());
            // the focus was left in the description box: the next display starts in the word box
        },
        true);
    // The second Tab leads back to the first box, so the image buttons are not in the tab order,
    // and Backtab from there goes round to the second box.
    EXPECT_EQ(focus, (std::vector<QWidget *>{form.Edit1, form.Edit2, form.Edit1, form.Edit2}));
    QWidget *first = nullptr;
    runDialog(
        [&] {
            WaitUntil([&] { return QApplication::focusWidget() == form.Edit1; }, 1000);
            first = QApplication::focusWidget();
        },
        true);
    EXPECT_EQ(first, form.Edit1);
}

TEST_F(RecordDialog, ImageButtonsAnswerOnlyOnLeftRelease)
{
    // The right click goes to SAVE but the dialog is ended with CANCEL, so an answer of 1 would
    // reveal that the right click had counted.
    bool stillShown = false;
    const int result = runDialog(
        [&] {
            QTest::mouseClick(form.DFWImageButton1, Qt::RightButton, Qt::NoModifier,
                              form.DFWImageButton1->rect().center());
            QCoreApplication::processEvents();
            stillShown = form.isVisible();
        },
        false);
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(result, 2);
}

TEST_F(RecordDialog, ClosingFromOutsideAnswersCancel)
{
    // Bypasses runDialog, which would click a button; here close() alone has to end exec.
    ModalAnswer answer(TEForm::staticMetaObject, [&](QWidget *) { form.close(); });
    EXPECT_EQ(form.exec(), 2);
    answer.expectAnswered();
}

TEST_F(RecordDialog, LayoutAndHints)
{
    EXPECT_EQ(form.size(), QSize(605, 208));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.Edit1->geometry(), QRect(19, 56, 566, 37));
    EXPECT_EQ(form.Edit2->geometry(), QRect(19, 113, 566, 37));
    EXPECT_EQ(form.DFWImageButton1->geometry(), QRect(12, 157, 115, 43));
    // The first button ends before x = 12 + 115 = 127, which leaves a gap of one pixel.
    EXPECT_EQ(form.DFWImageButton2->geometry(), QRect(128, 157, 115, 43));
    // Only the beginning is compared, because a button's tooltip may go on with its shortcut in
    // brackets.
    EXPECT_TRUE(form.DFWImageButton1->toolTip().startsWith(QStringLiteral("Save changes")));
    EXPECT_TRUE(form.DFWImageButton2->toolTip().startsWith(QStringLiteral("Cancel editing")));
    // Each field continues the yellow slot painted beneath it in the background.
    const QImage background = form.Image1->pixmap().toImage();
    ExpectOnItsPaintedSlot(background, form.Edit1);
    ExpectOnItsPaintedSlot(background, form.Edit2);
}

} // namespace
