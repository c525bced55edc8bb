/*
 * Works the word list window through its own buttons, check boxes and spin boxes, then compares
 * what the table shows, what the settings file holds and how often listsChanged was sent. The
 * fixture writes the tables and settings first and builds the window on the first use of form(),
 * so a test can still change the files before that. Dialogs are modal, so the helpers that answer
 * them are set up before the click that opens them. Where a change is refused, cancelled or cannot
 * be saved, the tests look for the old settings, the old rows and no signal.
 */
#include "support/HeldInput.h"
#include "support/WordListsFolder.h"

#include "app/QuestUnit.h"
#include "search/WordListsForm.h"
#include "search/WordListsModel.h"

#include <QCheckBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Members go in reverse order of declaration: the spy first, then the window it watches, and last
// the answers the window asks for.
class WordListsFormTest : public WordListsFolder {
protected:
    // Gives the lists different states to tell them apart: Names is off with a minimum score of
    // 20, while French and Extra leave both settings out. Extra lies beside the own table and not
    // in the lists folder, which matters when it is removed.
    void SetUp() override
    {
        makeList("lists/french.db", {{"CHAT", "Animal domestique"}, {"CHIEN", "Meilleur ami"}});
        makeList("lists/names.db", {{"ANN", "A name"}});
        makeList("extra.db", {{"OAK", "A tree"}});
        SaveWordLists(
            ini(),
            {{"lists/french.db", "French"}, {"lists/names.db", "Names", false, 20}, {"extra.db", "Extra"}});
    }

    // Builds the window on the first call and returns the same one until form_ is reset. The spy
    // `changed` is made here as well, so it is null until a test has called form(), directly or
    // through a helper such as cell() or select().
    TWordListsForm &form()
    {
        if (!form_) {
            form_ = std::make_unique<TWordListsForm>(dataFolder(), ownTable(), ini());
            form_->setQuestionDialog(questions.form());
            changed = std::make_unique<QSignalSpy>(form_.get(), &TWordListsForm::listsChanged);
            form_->show();
        }
        return *form_;
    }

    // The row and column must hold an item, as the pointer is used unchecked. Rows count from 0,
    // which is the own table, so the first word list is row 1.
    QString cell(int row, int column) { return form().Table->item(row, column)->text(); }
    QStringList column(int column)
    {
        QStringList out;
        for (int r = 0; r < form().Table->rowCount(); ++r)
            out << cell(r, column);
        return out;
    }
    // Null when the cell holds no check box, so a test of a doubtful row checks the pointer first.
    QCheckBox *onBox(int row)
    {
        return qobject_cast<QCheckBox *>(form().Table->cellWidget(row, TWordListsForm::OnColumn));
    }
    // Null for row 0, since the own table has no minimum score to set.
    QSpinBox *scoreBox(int row)
    {
        return qobject_cast<QSpinBox *>(form().Table->cellWidget(row, TWordListsForm::MinScoreColumn));
    }
    void select(int row) { form().Table->selectRow(row); }

    // Renames the selected list through the input dialog, typing `name`.
    void rename(const QString &name)
    {
        // Has to stand before the click: the click runs the dialog and returns only when it is
        // closed, so nothing after it could type the name.
        const ModalAnswer input(QInputDialog::staticMetaObject, [name](QWidget *w) {
            auto *dialog = static_cast<QInputDialog *>(w);
            dialog->setTextValue(name);
            dialog->accept();
        });
        form().RenameButton->click();
        input.expectAnswered();
    }

    QuestionAnswers questions;
    std::unique_ptr<TWordListsForm> form_;
    std::unique_ptr<QSignalSpy> changed;
};

TEST_F(WordListsFormTest, TheOwnTableIsFixedOnTop)
{
    EXPECT_EQ(column(TWordListsForm::NameColumn), (QStringList{"My table", "French", "Names", "Extra"}));
    EXPECT_EQ(column(TWordListsForm::FileColumn),
              (QStringList{"kwirdel.db", "lists/french.db", "lists/names.db", "extra.db"}));
    EXPECT_EQ(column(TWordListsForm::RecordsColumn), (QStringList{"3", "2", "1", "1"}));
    ASSERT_NE(onBox(0), nullptr);
    EXPECT_TRUE(onBox(0)->isChecked());
    EXPECT_FALSE(onBox(0)->isEnabled());
    EXPECT_EQ(scoreBox(0), nullptr);
    EXPECT_FALSE(onBox(2)->isChecked());
    EXPECT_TRUE(onBox(2)->isEnabled());
    EXPECT_EQ(scoreBox(2)->value(), 20);

    // Row 1 cannot go up because only the own table is above it, and row 3 cannot go down because
    // it is the last. Row 0 allows none of the four commands.
    const struct {
        int row;
        bool remove, up, down, rename;
    } cases[] = {
        {0, false, false, false, false},
        {1, true, false, true, true},
        {2, true, true, true, true},
        {3, true, true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        select(c.row);
        EXPECT_EQ(form().RemoveButton->isEnabled(), c.remove);
        EXPECT_EQ(form().UpButton->isEnabled(), c.up);
        EXPECT_EQ(form().DownButton->isEnabled(), c.down);
        EXPECT_EQ(form().RenameButton->isEnabled(), c.rename);
        EXPECT_TRUE(form().AddButton->isEnabled());
    }
    // The commands themselves leave the own table and the first list where they are.
    const QByteArray before = folder.readFile("kwirdel.INI");
    // The slots are called directly because a click on a disabled button does nothing and would
    // not reach the checks behind it. For row 0 these are remove, down and rename; for row 1 it is
    // up.
    select(0);
    form().RemoveClick();
    form().DownClick();
    form().RenameClick();
    select(1);
    form().UpClick();
    EXPECT_EQ(questions.asked(), 0);
    EXPECT_EQ(folder.readFile("kwirdel.INI"), before);
    EXPECT_EQ(changed->count(), 0);
}

// The steps share one window and build on each other, so their order matters: a row number means
// the place a list has after the steps before it. Extra, for example, starts in row 3, goes up to
// row 2 and is renamed there to Trees.
TEST_F(WordListsFormTest, EachCommandWritesTheSettingsAtOnce)
{
    form();
    const struct {
        const char *command;
        std::function<void()> run;
        QStringList names;
        QStringList section;
    } steps[] = {
        {"down",
         [&] {
             select(1);
             form().DownButton->click();
         },
         {"My table", "Names", "French", "Extra"},
         {"Count=3", "File1=lists/names.db", "Name1=Names", "On1=0", "MinScore1=20", "File2=lists/french.db",
          "Name2=French", "On2=1", "MinScore2=0", "File3=extra.db", "Name3=Extra", "On3=1", "MinScore3=0"}},
        {"up",
         [&] {
             select(3);
             form().UpButton->click();
         },
         {"My table", "Names", "Extra", "French"},
         {"Count=3", "File1=lists/names.db", "Name1=Names", "On1=0", "MinScore1=20", "File2=extra.db",
          "Name2=Extra", "On2=1", "MinScore2=0", "File3=lists/french.db", "Name3=French", "On3=1",
          "MinScore3=0"}},
        {"rename",
         [&] {
             select(2);
             // The blanks around the name are dropped before it is stored, so the settings get
             // Name2=Trees.
             rename(" Trees ");
         },
         {"My table", "Names", "Trees", "French"},
         {"Count=3", "File1=lists/names.db", "Name1=Names", "On1=0", "MinScore1=20", "File2=extra.db",
          "Name2=Trees", "On2=1", "MinScore2=0", "File3=lists/french.db", "Name3=French", "On3=1",
          "MinScore3=0"}},
        {"toggle",
         [&] { onBox(1)->click(); },
         {"My table", "Names", "Trees", "French"},
         {"Count=3", "File1=lists/names.db", "Name1=Names", "On1=1", "MinScore1=20", "File2=extra.db",
          "Name2=Trees", "On2=1", "MinScore2=0", "File3=lists/french.db", "Name3=French", "On3=1",
          "MinScore3=0"}},
        {"min score",
         [&] { scoreBox(3)->setValue(35); },
         {"My table", "Names", "Trees", "French"},
         {"Count=3", "File1=lists/names.db", "Name1=Names", "On1=1", "MinScore1=20", "File2=extra.db",
          "Name2=Trees", "On2=1", "MinScore2=0", "File3=lists/french.db", "Name3=French", "On3=1",
          "MinScore3=35"}},
        {"min score by a step of the arrows",
         [&] { scoreBox(1)->stepDown(); },
         {"My table", "Names", "Trees", "French"},
         {"Count=3", "File1=lists/names.db", "Name1=Names", "On1=1", "MinScore1=19", "File2=extra.db",
          "Name2=Trees", "On2=1", "MinScore2=0", "File3=lists/french.db", "Name3=French", "On3=1",
          "MinScore3=35"}},
    };
    // Goes up by one for each step, so a step that sends the signal twice, or not at all, fails at
    // that step.
    int told = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE(s.command);
        s.run();
        EXPECT_EQ(section(), s.section);
        EXPECT_EQ(column(TWordListsForm::NameColumn), s.names);
        EXPECT_EQ(changed->count(), ++told);
    }
    // The moved row stays selected, so that it can be moved on.
    select(1);
    // Moves Names from row 1 to row 2, below Trees. The record counts must follow their lists: 3
    // for the own table, then Trees 1, Names 1 and French 2.
    form().DownButton->click();
    EXPECT_EQ(form().Table->currentRow(), 2);
    EXPECT_EQ(column(TWordListsForm::RecordsColumn), (QStringList{"3", "1", "1", "2"}));
}

TEST_F(WordListsFormTest, RenameRefusesABlankNameAndACancelChangesNothing)
{
    form();
    const QByteArray before = folder.readFile("kwirdel.INI");
    select(1);
    {
        // Lives only in this block, so the message about the blank name is not mixed with the
        // cancelled dialog below.
        const MessageBoxes boxes;
        rename("  \t ");
        EXPECT_EQ(boxes.texts(), QStringList{"A word list needs a name."});
    }
    {
        // Types a valid name and then cancels, so that only the cancel can be the reason that
        // nothing changes.
        const ModalAnswer input(QInputDialog::staticMetaObject, [](QWidget *w) {
            auto *dialog = static_cast<QInputDialog *>(w);
            dialog->setTextValue("Other");
            dialog->reject();
        });
        form().RenameButton->click();
        input.expectAnswered();
    }
    EXPECT_EQ(folder.readFile("kwirdel.INI"), before);
    EXPECT_EQ(cell(1, TWordListsForm::NameColumn), "French");
    EXPECT_EQ(changed->count(), 0);
}

TEST_F(WordListsFormTest, RemoveAsksThenDeletesOnlyATableOfTheListsFolder)
{
    form();
    // The files beside the own table, compared again at the end to show that removing Extra left
    // its table there.
    const QStringList ownFiles = files();
    select(1);
    // Answer 2 keeps the list and answer 1 removes it. The question has to be asked in both cases.
    questions.answer(2);
    form().RemoveButton->click();
    EXPECT_EQ(questions.questions(),
              QStringList{"Remove the word list French? Its table lists/french.db is deleted."});
    EXPECT_EQ(column(TWordListsForm::NameColumn).size(), 4);
    EXPECT_TRUE(folder.exists("lists/french.db"));
    EXPECT_EQ(changed->count(), 0);

    questions.answer(1);
    form().RemoveButton->click();
    // The side files of french.db are gone along with the table, while those of names.db are still
    // there.
    EXPECT_EQ(files("lists"), (QStringList{"names.db", "names.px", "names.xg0"}));
    EXPECT_EQ(column(TWordListsForm::NameColumn), (QStringList{"My table", "Names", "Extra"}));
    EXPECT_EQ(changed->count(), 1);

    // Extra moved up from row 3 to row 2 when French went. The answer 1 given above still holds
    // for this question.
    select(2);
    form().RemoveButton->click();
    EXPECT_EQ(
        questions.questions().value(2),
        "Remove the word list Extra? Its table extra.db is kept: it lies outside the folder of word lists.");
    EXPECT_EQ(files(), ownFiles);
    EXPECT_EQ(ReadRecords(folder.file("extra.db")).size(), 1);
    EXPECT_EQ(section(),
              (QStringList{"Count=1", "File1=lists/names.db", "Name1=Names", "On1=0", "MinScore1=20"}));
    EXPECT_EQ(column(TWordListsForm::NameColumn), (QStringList{"My table", "Names"}));
    // The removed row was the last one, so the selection goes to the row above it.
    EXPECT_EQ(form().Table->currentRow(), 1);
    EXPECT_EQ(changed->count(), 2);
}

TEST_F(WordListsFormTest, AddMakesAListOfASmallTextFile)
{
    // Three lines with LOUP repeated word for word: two records are added and one is left out. The
    // name french is taken by lists/french.db, so the new list becomes french-2.
    folder.writeFile("french.txt", "LOUP\tAnimal sauvage\nOURS\tGrand animal\nLOUP\tAnimal sauvage\n");
    // Takes the place of choosing files by hand, so no file dialog has to be answered.
    form().chooseInputs = [this] { return QStringList{folder.file("french.txt")}; };
    const MessageBoxes boxes;
    form().AddButton->click();
    EXPECT_EQ(boxes.texts(), QStringList{"New word list french-2: lists/french-2.db\nAdded 2 records.\n"
                                         "Left out 1 record repeated in the input."});
    const QList<StoredRecord> records = ReadRecords(folder.file("lists/french-2.db"));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(0).word, "LOUP");
    EXPECT_EQ(records.at(1).word, "OURS");
    // Skips the Count line and the four entries of each of the three older lists: 1 + 3 * 4 = 13.
    EXPECT_EQ(section().mid(13),
              (QStringList{"File4=lists/french-2.db", "Name4=french-2", "On4=1", "MinScore4=0"}));
    EXPECT_EQ(section().first(), "Count=4");
    EXPECT_EQ(form().Table->rowCount(), 5);
    EXPECT_EQ(cell(4, TWordListsForm::NameColumn), "french-2");
    EXPECT_EQ(cell(4, TWordListsForm::RecordsColumn), "2");
    EXPECT_TRUE(onBox(4)->isChecked());
    EXPECT_EQ(scoreBox(4)->value(), 0);
    EXPECT_EQ(form().Table->currentRow(), 4);
    EXPECT_EQ(changed->count(), 1);
    EXPECT_FALSE(form().running());
}

TEST_F(WordListsFormTest, CancelInTheProgressWindowLeavesNothing)
{
    // Without the lists folder at the start, the test can also tell that a cancelled import does
    // not leave an empty one behind.
    ASSERT_TRUE(QDir(folder.file("lists")).removeRecursively());
    SaveWordLists(ini(), {});
    const QByteArray before = folder.readFile("kwirdel.INI");
    HeldInput held(folder.file("held.txt"));
    folder.writeFile("b.txt", "ELK\tLarge deer\n");
    form().chooseInputs = [this] { return QStringList{folder.file("held.txt"), folder.file("b.txt")}; };
    bool sawProgress = false;
    bool released = false;
    // Queued before the click, so it runs from the event loop while the import is under way. An
    // ASSERT in here leaves only the lambda, which is why the two flags are checked after the
    // click.
    QTimer::singleShot(0, form_.get(), [&] {
        ASSERT_TRUE(held.opened());
        QProgressDialog *progress = form().progressWindow();
        ASSERT_NE(progress, nullptr);
        sawProgress = progress->isVisible() && progress->isModal();
        const auto buttons = progress->findChildren<QPushButton *>();
        ASSERT_EQ(buttons.size(), 1);
        // Cancel is pressed while the first input is still held back. The input is released only
        // afterwards, so the import cannot have finished before the cancel.
        buttons.front()->click();
        released = held.release("EEL\tFish like a snake\n");
    });
    const MessageBoxes boxes;
    form().AddButton->click();
    EXPECT_TRUE(sawProgress);
    EXPECT_TRUE(released);
    EXPECT_EQ(boxes.texts(), QStringList());
    EXPECT_FALSE(folder.exists("lists")) << files("lists").join(' ').toStdString();
    EXPECT_EQ(folder.readFile("kwirdel.INI"), before);
    EXPECT_EQ(form().Table->rowCount(), 1);
    EXPECT_EQ(changed->count(), 0);
    EXPECT_FALSE(form().running());
    EXPECT_EQ(form().progressWindow(), nullptr);
}

TEST_F(WordListsFormTest, ABrokenListShowsThatItCannotBeOpened)
{
    folder.writeFile("lists/broken.db", "CHAT\tnot a table at all\n");
    // Must come before the first call of form(), as the window reads the settings when it is
    // built.
    SaveWordLists(ini(),
                  {{"lists/broken.db", "Broken"}, {"lists/gone.db", "Gone"}, {"lists/french.db", "French"}});
    const MessageBoxes boxes;
    EXPECT_EQ(column(TWordListsForm::RecordsColumn),
              (QStringList{"3", "cannot be opened", "cannot be opened", "2"}));
    // The cell has room only for the short text, so the tip names the file in full. Row 2 is the
    // list whose table does not exist.
    const QString tip = form().Table->item(2, TWordListsForm::RecordsColumn)->toolTip();
    EXPECT_TRUE(tip.contains(folder.file("lists/gone.db"))) << tip.toStdString();
    EXPECT_EQ(boxes.count(), 0);
    // Trying to count the records must not create the missing table.
    EXPECT_FALSE(folder.exists("lists/gone.db"));
}

TEST_F(WordListsFormTest, AChangeThatCannotBeSavedSaysWhyAndShowsTheListsAsTheyAre)
{
    form();
    // The window has read its settings by now. A folder then takes the place of the settings file,
    // so that every write to that path fails.
    ASSERT_TRUE(QFile::remove(ini()));
    ASSERT_TRUE(QDir().mkpath(ini()));
    const QStringList filesBefore = files("lists");
    {
        const MessageBoxes boxes;
        onBox(1)->click();
        scoreBox(2)->setValue(50);
        select(2);
        form().DownButton->click();
        rename("Other");
        questions.answer(1);
        form().RemoveButton->click();
        // One message for each of the five changes: toggle, score, move, rename and remove.
        EXPECT_EQ(boxes.texts(), QStringList(5, "Unable to write to " + ini() + "."));
    }
    // Waits because the check box and the spin box may get their stored values back only once
    // events have been handled.
    EXPECT_TRUE(WaitUntil([&] { return onBox(1)->isChecked() && scoreBox(2)->value() == 20; }));
    EXPECT_EQ(column(TWordListsForm::NameColumn), (QStringList{"My table", "French", "Names", "Extra"}));
    // The removal was confirmed, yet the table is still there: a list whose settings cannot be
    // saved must not lose its files.
    EXPECT_EQ(files("lists"), filesBefore);
    EXPECT_EQ(form().Table->currentRow(), 2);
    EXPECT_EQ(changed->count(), 0);
}

// Contains zero bytes, the very first one among them. The length therefore comes from sizeof, less
// the closing zero; taken as a plain C string it would be empty.
constexpr char kGarbage[] = "\x00\xff\xfe[Word lists\x00]\r\nCount=\xff\r\nFile1=\xfe\r\n";

TEST_F(WordListsFormTest, SettingsMissingOrDamagedShowTheOwnTableAndWhatCanBeRead)
{
    // A list without a Name entry is shown by the base name of its file, so lists/french.db
    // becomes french. A bad Count does not hide File1, and with Count=5 the missing File2 is
    // passed over while File3 is still read.
    const struct {
        const char *how;
        QByteArray settings; // none: no settings file
        QStringList names;
    } cases[] = {
        {"no settings file", {}, {"My table"}},
        {"not text", QByteArray(kGarbage, sizeof kGarbage - 1), {"My table"}},
        {"a count that is no number",
         "[Word lists]\r\nCount=many\r\nFile1=lists/french.db\r\n",
         {"My table", "french"}},
        {"a count past the lists",
         "[Word lists]\r\nCount=5\r\nFile1=lists/french.db\r\nOn1=maybe\r\nMinScore1=-7\r\n"
         "File3=lists/gone.db\r\n",
         {"My table", "french", "gone"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // Drops the window of the case before, so that the next call of form() reads the new
        // settings and starts a new spy. That is why the count below is 1 in each case that gets
        // there.
        form_.reset();
        QFile::remove(ini());
        // Tells a null array, which means no file at all, from one that has bytes to write.
        if (!c.settings.isNull())
            writeSettings(c.settings);
        const MessageBoxes boxes;
        EXPECT_EQ(column(TWordListsForm::NameColumn), c.names);
        EXPECT_EQ(boxes.count(), 0);
        // A change writes a settings file that reads back as shown.
        if (c.names.size() > 1) {
            onBox(1)->click();
            EXPECT_EQ(changed->count(), 1);
            // After the change, odd values such as On1=maybe or MinScore1=-7 must have been
            // replaced by ones that read back equal to what the model holds.
            EXPECT_EQ(ReadWordLists(ini()), form().model().lists());
        }
    }
}

} // namespace
