/*
 * Drives the editor window as a user would, with clicks and keys, and checks the table file, the
 * grid and the counter label after each command. The fixture opens the editor on a temporary
 * program directory; its helpers answer the modal dialogs that a command brings up, and each
 * answer has to be set up before the click. Table, grid and label show the same records, so many
 * tests compare them with each other and with ReadRecords, which reads the file through its own
 * table object.
 */
#include "editor/EditorUnit.h"

#include "app/QuestUnit.h"
#include "common/Errors.h"
#include "common/TextUtils.h"
#include "controls/TDFWImageButton.h"
#include "editor/EditUnit.h"
#include "editor/TUpperEdit.h"
#include "store/TDataSource.h"
#include "store/TTableDBF.h"
#include "support/ExclusiveHolder.h"
#include "support/WindowTestSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Words and clues chosen so that the two orders differ: "MO" is MOAT among the words and TIDE
// among the descriptions; CAT and DOG share a description.
const QList<Row> kAnimals = {
    {"MOUSE", "small rodent"},
    {"apple", "red fruit"},
    {"MOAT", "water around a castle"},
    {"mole", "small burrowing animal"},
    {"ZEBRA", "striped horse"},
    {"BEAR", "large animal"},
    {"LION", "mighty cat"},
    {"MONK", "religious man"},
    {"CAT", "small animal"},
    {"DOG", "small animal"},
    {"TIDE", "motion of the sea"},
};

// Gives W00000 / "clue 0", W00001 / "clue 1" and so on. The five digits make the order by word the
// same as the numeric order.
QList<Row> Numbered(int count)
{
    QList<Row> out;
    for (int i = 0; i < count; ++i)
        out.append({QStringLiteral("W%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("clue %1").arg(i)});
    return out;
}

// Holds the editor together with the dialogs it calls up. Tests create the editor through
// openEditor(), or by hand where it must be modal.
class EditorWindow : public ::testing::Test {
protected:
    // Runs when the test body has already returned. Some tests set a SavePlacement hook that
    // refers to their local variables, so it is removed before the close could call it.
    void TearDown() override
    {
        if (editor && editor->isVisible()) {
            editor->SavePlacement = nullptr;
            editor->close();
        }
        editor.reset();
    }

    // Shows a new editor on the program directory and waits for its activation.
    void openEditor(const QString &programDir)
    {
        editor = std::make_unique<TEditorForm>();
        editor->setRecordDialog(&recordDialog);
        editor->setQuestionDialog(&question);
        editor->setProgramDir(programDir);
        reopen();
    }
    // Shows the same editor object again. Focus in the find box is the sign that activation has
    // run; before that the table may not be open yet.
    void reopen()
    {
        editor->show();
        ASSERT_TRUE(WaitUntil([&] { return editor->Edit1->hasFocus(); }));
    }
    // A close() from code asks no question, unlike the Exit button or the window manager; that is
    // why no answer is set up here.
    void closeEditor()
    {
        editor->close();
        ASSERT_FALSE(editor->isVisible());
    }

    // The Word field of the table's current record, in the letter case in which it is stored.
    QString word() const { return editor->TableDBF1->fieldAsString(QStringLiteral("Word")); }
    // The grid's current row and the word it shows there.
    QString gridWord() const
    {
        // The grid row and the table's record number have to agree; both count from 0 in the order
        // of the active index.
        const int row = editor->RxDBGrid1->currentIndex().row();
        EXPECT_EQ(row, editor->TableDBF1->recNo());
        return editor->DataSource1->index(row, 0).data().toString();
    }
    int gridRows() const { return editor->DataSource1->rowCount(); }

    // Clicks an editor button; the record dialog that comes up gets fill() and then SAVE or CANCEL.
    void recordCommand(TDFWImageButton *button, bool save, const std::function<void()> &fill = {})
    {
        // Has to exist before the click: the dialog is modal, so ClickButton returns only after it
        // has been closed. The fill step runs while the dialog is up, after the editor has put its
        // own texts in.
        ModalAnswer answer(TEForm::staticMetaObject, [&](QWidget *) {
            if (fill)
                fill();
            ClickButton(save ? recordDialog.DFWImageButton1 : recordDialog.DFWImageButton2);
        });
        ClickButton(button);
        answer.expectAnswered();
    }
    // Clicks an editor button and answers the question with YES or NO; returns the question.
    QString questionCommand(TDFWImageButton *button, bool yes)
    {
        // Filled in from inside the click below, while the question is on the screen, and
        // therefore complete by the time it is returned.
        QString asked;
        ModalAnswer answer(TQForm::staticMetaObject, [&](QWidget *) {
            asked = question.Label1->text();
            ClickButton(yes ? question.DFWImageButton1 : question.DFWImageButton2);
        });
        ClickButton(button);
        answer.expectAnswered();
        return asked;
    }
    // Runs act and returns the texts of the error boxes it raised.
    QStringList errorBoxes(const std::function<void()> &act)
    {
        // Starts collecting before act runs. The short wait afterwards lets pending events run, so
        // a box raised a moment late is still in the list.
        const MessageBoxes boxes;
        act();
        QTest::qWait(50);
        return boxes.texts();
    }

    // The editor is given pointers to these dialogs, so they are declared before it and outlive
    // it.
    TEForm recordDialog;
    TQForm question;
    ModalWatchdog watchdog;
    std::unique_ptr<TEditorForm> editor;
};

// The steps build on each other and must keep their order: 1234 records, two added, one deleted,
// with a cancelled add, an edit and a refused delete that leave the count alone.
TEST_F(EditorWindow, CounterFollowsEveryChange)
{
    ProgramFolder dir(Numbered(1234));
    openEditor(dir.path());
    EXPECT_EQ(editor->Label3->text(), QStringLiteral("001234"));
    EXPECT_EQ(gridRows(), 1234);

    const struct {
        const char *step;
        std::function<void()> act;
        const char *counter;
    } steps[] = {
        {"add",
         [&] {
             recordCommand(editor->DFWImageButton1, true,
                           [&] { QTest::keyClicks(recordDialog.Edit1, "one"); });
         },
         "001235"},
        {"add",
         [&] {
             recordCommand(editor->DFWImageButton1, true,
                           [&] { QTest::keyClicks(recordDialog.Edit1, "two"); });
         },
         "001236"},
        {"add cancelled", [&] { recordCommand(editor->DFWImageButton1, false); }, "001236"},
        {"edit",
         [&] {
             recordCommand(editor->DFWImageButton2, true, [&] { QTest::keyClicks(recordDialog.Edit1, "X"); });
         },
         "001236"},
        {"delete",
         [&] {
             EXPECT_EQ(questionCommand(editor->DFWImageButton3, true),
                       QStringLiteral("Delete. Are you sure?"));
         },
         "001235"},
        {"delete refused", [&] { questionCommand(editor->DFWImageButton3, false); }, "001235"},
    };
    for (const auto &s : steps) {
        s.act();
        EXPECT_EQ(editor->Label3->text(), QLatin1String(s.counter)) << s.step;
        // Compares the label with the row count, padded to six places here, so the label cannot
        // drift away from the grid unnoticed.
        EXPECT_EQ(QString::number(gridRows()).rightJustified(6, QLatin1Char('0')), QLatin1String(s.counter))
            << s.step;
    }

    // Closing and showing again reads the count afresh: 1234 + 2 - 1 = 1235, in the label and in
    // the file.
    closeEditor();
    reopen();
    EXPECT_EQ(editor->Label3->text(), QStringLiteral("001235"));
    EXPECT_EQ(ReadRecords(dir.tablePath()).size(), 1235);
}

// A table without records still opens; the zeros alone would not tell it from one that failed to
// open, hence the check of active().
TEST_F(EditorWindow, CounterOfAnEmptyTable)
{
    ProgramFolder dir(QList<Row>{});
    openEditor(dir.path());
    EXPECT_TRUE(editor->TableDBF1->active());
    EXPECT_EQ(editor->Label3->text(), QStringLiteral("000000"));
    EXPECT_EQ(gridRows(), 0);
}

TEST_F(EditorWindow, FindNearestFollowsTheFindBoxInBothOrders)
{
    ProgramFolder dir(kAnimals);
    openEditor(dir.path());
    // The nearest record is the first in index order that is not below the typed text. By word
    // "mo" gives MOAT, ahead of mole, MONK and MOUSE; by description it gives "motion of the sea",
    // TIDE. For "sm" CAT and DOG tie on "small animal" and CAT has the lower Counter. An empty
    // text goes to the first record of the order.
    const struct {
        bool byDescription;
        const char *typed;
        const char *expected;
    } cases[] = {
        {false, "mo", "MOAT"}, {false, "mon", "MONK"}, {false, "b", "BEAR"},      {false, "", "apple"},
        {true, "mo", "TIDE"},  {true, "sm", "CAT"},    {true, "smaLL b", "mole"}, {true, "", "BEAR"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.byDescription ? " by description" : " by word"));
        // The cast gives both branches a common type, as the two button members need not have the
        // same one to be clicked.
        ClickButton(c.byDescription ? static_cast<QWidget *>(editor->RadioButton2) : editor->RadioButton1);
        editor->Edit1->clear();
        // Typing a character and taking it back makes the box change even when the case types
        // nothing. Clearing a box that is already empty would cause no search, and the empty cases
        // would only see the position left by the order change.
        QTest::keyClicks(editor->Edit1, QStringLiteral("z"));
        QTest::keyClick(editor->Edit1, Qt::Key_Backspace);
        QTest::keyClicks(editor->Edit1, QString::fromLatin1(c.typed));
        EXPECT_EQ(editor->Edit1->text(), QString::fromLatin1(c.typed).toUpper());
        EXPECT_EQ(word(), QString::fromLatin1(c.expected));
        EXPECT_EQ(gridWord(), QString::fromLatin1(c.expected));
    }
}

TEST_F(EditorWindow, ChoosingTheOrderKeepsTheCurrentRecord)
{
    ProgramFolder dir(kAnimals);
    openEditor(dir.path());
    QTest::keyClicks(editor->Edit1, "dog");
    ASSERT_EQ(word(), QStringLiteral("DOG"));
    // apple, BEAR and CAT come first by word, whatever their letter case, so DOG is number 3
    // counted from 0.
    EXPECT_EQ(editor->TableDBF1->recNo(), 3);

    // By description the records run BEAR, LION, TIDE, apple, MONK, CAT, DOG and so on. The record
    // stays DOG while its number goes from 3 to 6, and the find box keeps both its text and the
    // focus.
    ClickButton(editor->RadioButton2);
    EXPECT_EQ(editor->TableDBF1->indexName(), QStringLiteral("byDescription"));
    EXPECT_EQ(word(), QStringLiteral("DOG"));
    // after CAT, which has the same description and a lower Counter
    EXPECT_EQ(editor->TableDBF1->recNo(), 6);
    EXPECT_EQ(gridWord(), QStringLiteral("DOG"));
    EXPECT_EQ(editor->DataSource1->index(0, 0).data().toString(), QStringLiteral("BEAR"));
    EXPECT_TRUE(editor->Edit1->hasFocus());
    EXPECT_EQ(editor->Edit1->text(), QStringLiteral("DOG"));

    ClickButton(editor->RadioButton1);
    EXPECT_EQ(editor->TableDBF1->indexName(), QStringLiteral("byWord"));
    EXPECT_EQ(word(), QStringLiteral("DOG"));
    EXPECT_EQ(editor->TableDBF1->recNo(), 3);
    EXPECT_EQ(gridWord(), QStringLiteral("DOG"));
}

// The editor object is kept between the two openings, so the order chosen earlier has to be reset
// by the opening itself, in the table index as well as in the radio buttons.
TEST_F(EditorWindow, EveryOpeningOrdersByWord)
{
    ProgramFolder dir(kAnimals);
    openEditor(dir.path());
    ClickButton(editor->RadioButton2);
    ASSERT_TRUE(editor->RadioButton2->isChecked());
    closeEditor();
    EXPECT_FALSE(editor->TableDBF1->active());
    reopen();
    EXPECT_EQ(editor->TableDBF1->indexName(), QStringLiteral("byWord"));
    EXPECT_TRUE(editor->RadioButton1->isChecked());
    EXPECT_FALSE(editor->RadioButton2->isChecked());
    EXPECT_EQ(editor->DataSource1->index(0, 0).data().toString(), QStringLiteral("apple"));
}

TEST_F(EditorWindow, AddStoresTheUpperCaseTextsAndCancelStoresNothing)
{
    ProgramFolder dir(kAnimals);
    openEditor(dir.path());
    const QList<StoredRecord> before = ReadRecords(dir.tablePath());

    // The record dialog is one object used for every command, so it can still hold old texts. They
    // are planted here to show that adding starts with empty boxes.
    recordDialog.Edit1->setText(QStringLiteral("LEFT OVER"));
    recordDialog.Edit2->setText(QStringLiteral("FROM BEFORE"));
    recordCommand(editor->DFWImageButton1, false, [&] {
        EXPECT_EQ(recordDialog.Label1->text(), QStringLiteral("Add new record"));
        EXPECT_TRUE(recordDialog.Edit1->text().isEmpty());
        EXPECT_TRUE(recordDialog.Edit2->text().isEmpty());
        QTest::keyClicks(recordDialog.Edit1, "ghost");
    });
    // Compares whole records, Counter included, so a cancelled add that stored or renumbered
    // anything would be noticed.
    EXPECT_EQ(ReadRecords(dir.tablePath()), before);
    EXPECT_EQ(gridRows(), before.size());

    recordCommand(editor->DFWImageButton1, true, [&] {
        QTest::keyClicks(recordDialog.Edit1, "newt");
        QTest::keyClicks(recordDialog.Edit2, "small amphibian");
    });
    QList<StoredRecord> expected = before;
    // ReadRecords sorts by Counter, so the last record has the highest one and the new record gets
    // the next. The texts were typed in small letters and are expected in capitals.
    expected.append({before.last().counter + 1, "NEWT", "SMALL AMPHIBIAN"});
    EXPECT_EQ(ReadRecords(dir.tablePath()), expected);
    EXPECT_EQ(word(), QStringLiteral("NEWT"));
    EXPECT_EQ(gridWord(), QStringLiteral("NEWT"));
    EXPECT_EQ(gridRows(), expected.size());
}

TEST_F(EditorWindow, AddCutsLongTextsToTheFieldSizes)
{
    ProgramFolder dir(QList<Row>{});
    openEditor(dir.path());
    // The word has 45 characters against a field of 40, the clue 90 against 80. Both are cut at
    // the end without an error, and the clue's small letters come back as capitals.
    const QString longWord = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHI");
    const QString longClue = QString(90, QLatin1Char('c'));
    ASSERT_EQ(longWord.size(), 45);
    recordCommand(editor->DFWImageButton1, true, [&] {
        recordDialog.Edit1->setText(longWord);
        recordDialog.Edit2->setText(longClue);
    });
    const QList<StoredRecord> records = ReadRecords(dir.tablePath());
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].word, longWord.left(40));
    EXPECT_EQ(records[0].description, QString(80, QLatin1Char('C')));
}

TEST_F(EditorWindow, EditChangesTheCurrentRecordAndCancelChangesNothing)
{
    ProgramFolder dir(kAnimals);
    openEditor(dir.path());
    const QList<StoredRecord> before = ReadRecords(dir.tablePath());
    // Typing in the find box moves the table to the record, and the edit and delete commands then
    // work on that current record.
    QTest::keyClicks(editor->Edit1, "mole");
    ASSERT_EQ(word(), QStringLiteral("mole"));

    recordCommand(editor->DFWImageButton2, false, [&] {
        EXPECT_EQ(recordDialog.Label1->text(), QStringLiteral("Edit record"));
        // The dialog shows a record stored as "mole" in capitals. Looking at it and cancelling
        // must leave the stored letter case alone.
        EXPECT_EQ(recordDialog.Edit1->text(), QStringLiteral("MOLE"));
        EXPECT_EQ(recordDialog.Edit2->text(), QStringLiteral("SMALL BURROWING ANIMAL"));
        recordDialog.Edit1->setText(QStringLiteral("vole"));
    });
    EXPECT_EQ(ReadRecords(dir.tablePath()), before);
    EXPECT_EQ(word(), QStringLiteral("mole"));

    recordCommand(editor->DFWImageButton2, true, [&] {
        recordDialog.Edit2->clear();
        QTest::keyClicks(recordDialog.Edit2, "digger");
    });
    QList<StoredRecord> expected = before;
    // Index 3 is mole, the fourth record of kAnimals. Only the description was retyped, yet the
    // word becomes MOLE too, as saving writes both boxes; the Counter stays the same.
    expected[3] = {before[3].counter, "MOLE", "DIGGER"};
    EXPECT_EQ(ReadRecords(dir.tablePath()), expected);
    EXPECT_EQ(gridRows(), before.size());
    EXPECT_EQ(editor->Label3->text(), QStringLiteral("000011"));
}

// With no current record to load, the edit command behaves like an add: the dialog comes up empty
// in spite of the planted texts, and saving creates a record with Counter 1.
TEST_F(EditorWindow, EditOnAnEmptyTableStoresANewRecord)
{
    ProgramFolder dir(QList<Row>{});
    openEditor(dir.path());
    recordDialog.Edit1->setText(QStringLiteral("LEFT OVER"));
    recordDialog.Edit2->setText(QStringLiteral("FROM BEFORE"));
    recordCommand(editor->DFWImageButton2, true, [&] {
        EXPECT_TRUE(recordDialog.Edit1->text().isEmpty());
        EXPECT_TRUE(recordDialog.Edit2->text().isEmpty());
        QTest::keyClicks(recordDialog.Edit1, "first");
        QTest::keyClicks(recordDialog.Edit2, "number one");
    });
    EXPECT_EQ(ReadRecords(dir.tablePath()), (QList<StoredRecord>{{1, "FIRST", "NUMBER ONE"}}));
    EXPECT_EQ(gridRows(), 1);
}

TEST_F(EditorWindow, DeleteRemovesTheCurrentRecordOnlyAfterYes)
{
    ProgramFolder dir(kAnimals);
    openEditor(dir.path());
    const QList<StoredRecord> before = ReadRecords(dir.tablePath());
    QTest::keyClicks(editor->Edit1, "monk");
    ASSERT_EQ(word(), QStringLiteral("MONK"));

    EXPECT_EQ(questionCommand(editor->DFWImageButton3, false), QStringLiteral("Delete. Are you sure?"));
    EXPECT_EQ(ReadRecords(dir.tablePath()), before);
    // the refresh after NO stays on the record, so a second DELETE deletes the same one
    EXPECT_EQ(word(), QStringLiteral("MONK"));
    EXPECT_EQ(gridWord(), QStringLiteral("MONK"));

    questionCommand(editor->DFWImageButton3, true);
    QList<StoredRecord> expected = before;
    // MONK is the eighth record by Counter, hence index 7. In the order by word its successor is
    // MOUSE, where the table then stands, and the label falls from 11 to 10.
    expected.removeAt(7);
    EXPECT_EQ(ReadRecords(dir.tablePath()), expected);
    EXPECT_EQ(word(), QStringLiteral("MOUSE")); // the next one by word
    EXPECT_EQ(gridRows(), expected.size());
    EXPECT_EQ(editor->Label3->text(), QStringLiteral("000010"));
}

// The question is asked even though there is nothing to delete; the error comes only after YES. It
// has to leave the window and the table open.
TEST_F(EditorWindow, DeleteOnAnEmptyTableShowsTheTableError)
{
    ProgramFolder dir(QList<Row>{});
    openEditor(dir.path());
    const QStringList boxes = errorBoxes([&] { questionCommand(editor->DFWImageButton3, true); });
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Cannot delete: no current record")))
        << boxes[0].toStdString();
    EXPECT_TRUE(ReadRecords(dir.tablePath()).isEmpty());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->TableDBF1->active());
}

TEST_F(EditorWindow, ATableHeldExclusivelyElsewhereShowsNoRecords)
{
    ProgramFolder dir(kAnimals);
    // Optional so that the hold can be given up in the middle of the test. It is taken before the
    // editor opens, since the opening is what has to fail.
    std::optional<ExclusiveHolder> holder; // another program
    ASSERT_TRUE(holder.emplace(dir.tablePath()).held());

    openEditor(dir.path());
    // The editor comes up all the same, with a closed table, an empty grid and a zero counter.
    EXPECT_FALSE(editor->TableDBF1->active());
    EXPECT_EQ(editor->Label3->text(), QStringLiteral("000000"));
    EXPECT_EQ(gridRows(), 0);

    // one error per change of the find box
    const QStringList typing = errorBoxes([&] { QTest::keyClicks(editor->Edit1, "ab"); });
    // Two keys are two changes of the text, and each starts a search of its own on the closed
    // table.
    ASSERT_EQ(typing.size(), 2);
    EXPECT_TRUE(typing[0].startsWith(QStringLiteral("Table is not open"))) << typing[0].toStdString();

    // the refresh after a cancelled dialog fails on the closed table
    const QStringList add = errorBoxes([&] { recordCommand(editor->DFWImageButton1, false); });
    EXPECT_EQ(add.size(), 1);
    EXPECT_TRUE(editor->isVisible());
    // The hold is released first so that ReadRecords can open the file; the records have to be all
    // there.
    holder.reset();
    EXPECT_EQ(size_t(ReadRecords(dir.tablePath()).size()), size_t(kAnimals.size()));
}

TEST_F(EditorWindow, TheTableIsThatOfTheProgramDirectoryWhateverTheCurrentDirectory)
{
    {
        // Without setProgramDir the editor takes the directory of the application.
        TEditorForm plain;
        EXPECT_EQ(plain.programDir(), AppDir());
        EXPECT_EQ(plain.TableDBF1->tableName(), AppDir() + QStringLiteral("kwirdel.db"));
    }
    ProgramFolder program(kAnimals);
    ProgramFolder elsewhere(Numbered(3));
    // Puts a second spelling of the file name beside the first, so a lookup in the current
    // directory would find the 3-record table in either letter case. The 11 records expected below
    // can then come only from the program directory.
    QFile::copy(elsewhere.tablePath(), elsewhere.path() + QStringLiteral("kwirdel.DB"));
    const QString oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    openEditor(program.path());
    // The current directory belongs to the whole process, so it is put back before the checks.
    QDir::setCurrent(oldCurrent);
    EXPECT_EQ(editor->Label3->text(), QStringLiteral("000011"));
    EXPECT_EQ(gridRows(), kAnimals.size());
}

TEST_F(EditorWindow, ExitClosesTheWindowAndTheTableOnlyAfterYes)
{
    ProgramFolder dir(kAnimals);
    // Built by hand because openEditor() shows the window without a modal loop, while this test
    // needs exec().
    editor = std::make_unique<TEditorForm>();
    editor->setRecordDialog(&recordDialog);
    editor->setQuestionDialog(&question);
    editor->setProgramDir(dir.path());
    QStringList asked;
    bool openWhileShown = false;
    int restores = 0;
    editor->RestorePlacement = [&] { ++restores; };
    // exec() does not return until the editor closes, so all the steps run from inside this
    // answer. Each question opens as a second modal dialog above the editor and gets its own
    // nested answer.
    ModalAnswer shown(TEditorForm::staticMetaObject, [&](QWidget *) {
        // The table opens on activation, which may come after the window is first seen, so the
        // refusal and the exit wait for it.
        WaitUntil([&] { return editor->TableDBF1->active(); });
        openWhileShown = editor->TableDBF1->active();
        asked << questionCommand(editor->DFWImageButton4, false);
        EXPECT_TRUE(editor->isVisible());
        asked << questionCommand(editor->DFWImageButton4, true);
    });
    editor->exec();
    shown.expectAnswered();
    EXPECT_EQ(asked, (QStringList{"Exit. Are you sure?", "Exit. Are you sure?"}));
    EXPECT_TRUE(openWhileShown);
    // The replaced hook shows that one showing restores the placement once, and that the refused
    // exit does not repeat it.
    EXPECT_EQ(restores, 1);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(editor->TableDBF1->active());
}

TEST_F(EditorWindow, AFailedPlacementSaveIsShownAndTheEditorClosesAllTheSame)
{
    ProgramFolder dir(kAnimals);
    openEditor(dir.path());
    int saves = 0;
    // The hook throws in place of a real failure to write. The error is shown in a box, with a
    // full stop added to its text, and must not stop the window or the table from closing.
    editor->SavePlacement = [&] {
        ++saves;
        throw EWriteError(QStringLiteral("Cannot write the settings file"));
    };
    const QStringList boxes = errorBoxes([&] { questionCommand(editor->DFWImageButton4, true); });
    EXPECT_EQ(boxes, QStringList{"Cannot write the settings file."});
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(editor->TableDBF1->active());

    // The silent abort of a placement that cannot be got says nothing and closes as well.
    reopen();
    ASSERT_TRUE(editor->TableDBF1->active());
    editor->SavePlacement = [&] {
        ++saves;
        throw EAbort();
    };
    EXPECT_TRUE(errorBoxes([&] { questionCommand(editor->DFWImageButton4, true); }).isEmpty());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(editor->TableDBF1->active());
    // One attempt for each close: the failed save is not tried again.
    EXPECT_EQ(saves, 2);
}

// A close asked by the window manager (Alt+F4, a task bar menu) comes to the window's platform
// window, which hands it on to the widget as a spontaneous close event.
TEST_F(EditorWindow, CloseFromTheWindowManagerAsksTheExitQuestion)
{
    ProgramFolder dir(kAnimals);
    openEditor(dir.path());
    int saves = 0;
    editor->SavePlacement = [&] { ++saves; };
    // Returns nothing because ASSERT_NE needs a void function; a failure there leaves only the
    // lambda.
    const auto closeByWindowManager = [&](bool yes) {
        QString asked;
        ModalAnswer answer(TQForm::staticMetaObject, [&](QWidget *) {
            asked = question.Label1->text();
            ClickButton(yes ? question.DFWImageButton1 : question.DFWImageButton2);
        });
        ASSERT_NE(editor->windowHandle(), nullptr);
        QCloseEvent request;
        // Sent to the platform window and not to the widget, since editor->close() would arrive as
        // a close from code and ask no question.
        QCoreApplication::sendEvent(editor->windowHandle(), &request);
        answer.expectAnswered();
        EXPECT_EQ(asked, QStringLiteral("Exit. Are you sure?"));
    };
    closeByWindowManager(false);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->TableDBF1->active());
    // A refused close must not save the placement either; saving belongs to the close that goes
    // through.
    EXPECT_EQ(saves, 0);

    closeByWindowManager(true);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(editor->TableDBF1->active());
    EXPECT_EQ(saves, 1);
}

TEST_F(EditorWindow, ChangeFontSetsTheGridFontOnlyWhenConfirmed)
{
    ProgramFolder dir(kAnimals);
    openEditor(dir.path());
    // Taken before any change, because the header must keep this font while the cells get another
    // one.
    const QFont titles = editor->RxDBGrid1->horizontalHeader()->font();
    const QFont before = editor->RxDBGrid1->font();
    QFont chosen(QStringLiteral("Liberation Serif"));
    chosen.setPointSize(21);

    // The refusal comes first, while the grid still has its old font; after a confirmed change the
    // comparison with the old size would fail.
    for (bool confirm : {false, true}) {
        ModalAnswer answer(QFontDialog::staticMetaObject, [&](QWidget *w) {
            auto *dialog = static_cast<QFontDialog *>(w);
            dialog->setCurrentFont(chosen);
            confirm ? dialog->accept() : dialog->reject();
        });
        editor->Changefont1->trigger();
        answer.expectAnswered();
        EXPECT_EQ(editor->RxDBGrid1->font().pointSize(), confirm ? 21 : before.pointSize());
        // A QFont is sized either in points or in pixels, and pixelSize() is -1 once a point size
        // is set. This shows that the chosen font replaced the old one as a whole.
        EXPECT_EQ(editor->RxDBGrid1->font().pixelSize(), confirm ? -1 : before.pixelSize());
    }
    EXPECT_EQ(editor->RxDBGrid1->horizontalHeader()->font(), titles);
}

TEST_F(EditorWindow, PopupMenuEntries)
{
    TEditorForm form;
    QStringList entries;
    // Separators have no text of their own, so a dash marks their place and the order of the
    // entries can be compared in one step.
    for (QAction *a : form.PopupMenu1->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(entries, (QStringList{"&Edit", "-", "Change font"}));
    // In this form Edit2 is the submenu behind "&Edit", not a text box as in the record dialog;
    // the check comes before its actions are read.
    ASSERT_NE(form.Edit2, nullptr);
    QStringList edit;
    for (QAction *a : form.Edit2->actions())
        edit << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(edit, (QStringList{"&Copy", "&Paste", "-", "Cu&t"}));
}

} // namespace
