/*
 * Checks the Copy, Paste and Cut actions that work on the edit field in focus, and the texts and
 * settings of tool tips. The fixture shows one window with an edit, an editable combo box and a
 * button. The tests of the actions' behaviour set focus, text, selection and clipboard first, then
 * call updateEnabled, and only then look at an action or trigger it.
 */
#include "controls/ClipboardActions.h"
#include "controls/Hints.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

struct ClipboardFixture : ::testing::Test {
    // Declared first because the initializers below need its address. As their parent it also
    // deletes the edit, the combo box and the button.
    QWidget window;
    QLineEdit *edit = new QLineEdit(&window);
    QComboBox *combo = new QComboBox(&window);
    QPushButton *button = new QPushButton(QStringLiteral("x"), &window);
    ClipboardActions *actions = new ClipboardActions(&window);
    QMenu popup;
    QMenu *editMenu = nullptr;

    void SetUp() override
    {
        // Only an editable combo box has a line edit; otherwise lineEdit() would be null.
        combo->setEditable(true);
        combo->move(0, 40);
        button->move(0, 80);
        editMenu = actions->addEditMenu(&popup);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void focus(QWidget *w)
    {
        window.activateWindow();
        w->setFocus();
        // Asks the window rather than the application, so the check holds even if the desktop has
        // not made the window active.
        ASSERT_EQ(window.focusWidget(), w);
    }
};

} // namespace

TEST_F(ClipboardFixture, EditMenuHasTheThreeEntriesInOrder)
{
    EXPECT_EQ(editMenu->title(), QStringLiteral("&Edit"));
    const QList<QAction *> entries = editMenu->actions();
    // The separator is an action as well, so three commands make four entries.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("&Copy"));
    EXPECT_EQ(entries[1]->text(), QStringLiteral("&Paste"));
    EXPECT_TRUE(entries[2]->isSeparator());
    EXPECT_EQ(entries[3]->text(), QStringLiteral("Cu&t"));
    EXPECT_EQ(entries[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(entries[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
    EXPECT_EQ(entries[3]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
}

TEST_F(ClipboardFixture, EnabledOnlyForAFocusedEditWithWhatTheyNeed)
{
    QGuiApplication::clipboard()->clear();
    focus(button);
    actions->updateEnabled();
    EXPECT_FALSE(actions->copyAction()->isEnabled());
    EXPECT_FALSE(actions->pasteAction()->isEnabled());
    EXPECT_FALSE(actions->cutAction()->isEnabled());

    focus(edit);
    edit->setText(QStringLiteral("CROSS"));
    edit->deselect();
    actions->updateEnabled();
    EXPECT_FALSE(actions->copyAction()->isEnabled()); // nothing selected
    EXPECT_FALSE(actions->cutAction()->isEnabled());
    EXPECT_FALSE(actions->pasteAction()->isEnabled()); // nothing to paste

    edit->setSelection(0, 2);
    QGuiApplication::clipboard()->setText(QStringLiteral("WORD"));
    actions->updateEnabled();
    EXPECT_TRUE(actions->copyAction()->isEnabled());
    EXPECT_TRUE(actions->cutAction()->isEnabled());
    EXPECT_TRUE(actions->pasteAction()->isEnabled());
}

TEST_F(ClipboardFixture, ActOnTheFocusedEditIncludingAComboBox)
{
    focus(edit);
    edit->setText(QStringLiteral("CROSSWORD"));
    edit->setSelection(0, 5);
    // A disabled QAction ignores trigger(), so the state must be brought up to date after each
    // change of focus or selection.
    actions->updateEnabled(); // as the popup does when it opens
    actions->cutAction()->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("WORD"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("CROSS"));

    focus(combo);
    EXPECT_EQ(actions->target(), combo->lineEdit());
    combo->lineEdit()->setText(QStringLiteral("PUZZLE"));
    combo->lineEdit()->setSelection(0, 3);
    actions->updateEnabled();
    actions->copyAction()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("PUZ"));
    // Moves the cursor to the end and drops the selection. Otherwise "PUZ" would be pasted over
    // the selected "PUZ" and the text would stay "PUZZLE".
    combo->lineEdit()->end(false);
    actions->updateEnabled();
    actions->pasteAction()->trigger();
    EXPECT_EQ(combo->currentText(), QStringLiteral("PUZZLEPUZ"));
}

TEST(Hints, ShortcutIsAddedToTheHint)
{
    EXPECT_EQ(HintText(QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C)),
              QStringLiteral("Copy (Ctrl+C)"));
    EXPECT_EQ(HintText(QStringLiteral("Search"), QKeySequence()), QStringLiteral("Search"));
    // An empty hint stays empty, so a shortcut alone makes no tip.
    EXPECT_EQ(HintText(QString(), QKeySequence(Qt::Key_F1)), QString());
}

TEST(Hints, SettingsColourAndDelay)
{
    ApplyHintSettings(*qApp);
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(143, 239, 80));
    // Asked of the application's style, where tool tips get their delay in milliseconds.
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
}
