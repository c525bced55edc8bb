/*
 * Checks a search over further word lists beside the user's own table, seen through the rows,
 * titles and count in the main window. The fixture makes two list tables in a subfolder of the
 * data folder; a test hands them to the window directly, or stores them in the settings and starts
 * the window afresh. The rows are compared as joined text, so their order, the list names and the
 * scores are checked together. Modal dialogs are answered by code that is set up before the action
 * that opens them.
 */
#include "support/CoreTestSupport.h"
#include "support/WindowTestSupport.h"

#include "controls/RecordCopy.h"
#include "editor/EditUnit.h"
#include "editor/TUpperEdit.h"
#include "query/MergedResult.h"
#include "search/MainUnit.h"
#include "search/MergedSource.h"
#include "search/WordListsForm.h"
#include "settings/FormStorage.h"
#include "settings/WordListSettings.h"
#include "store/TTableDBF.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Both words come up again in the lists: OAK with the same clue, so that its list row is dropped,
// and CAT with another clue, so that both rows stay.
const QList<Row> kOwn = {
    {"CAT", "Small domestic animal"},
    {"OAK", "A tree"},
};

const QList<ListRecord> kFrench = {
    {"CHAT", "Cat", "80"},
    {"OAK", "A tree", "50"}, // the own table has it
    {"CHIEN", "Dog", "95"},
    {"RAT", "Rodent", "10"},
};

// These records have no score, and their score cell in the grid is empty.
const QList<ListRecord> kMine = {
    {"COT", "Bed for a baby", {}},
    {"CAT", "Jazz musician", {}},
};

class WordListsTest : public MainWindowTest {
protected:
    WordListsTest() : MainWindowTest(kOwn) {}

    // The base class goes first, and the list tables are then added to its folder.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(QDir(folder.path()).mkpath("lists"));
        MakeListTable(folder.file("lists/french.db"), kFrench, true);
        MakeListTable(folder.file("lists/mine.db"), kMine, false);
    }

    // With the default minimum of 0 no French record is left out, not even RAT with its 10; with
    // 50 RAT goes. The scoreless records of Mine pass with their minimum of 0.
    void useLists(int frenchMinimum = 0)
    {
        form().setWordLists({{folder.file("lists/french.db"), "French", frenchMinimum},
                             {folder.file("lists/mine.db"), "Mine", 0}});
    }

    // Every row the grid shows, its cells joined by " | ".
    QStringList shown()
    {
        // The cells follow the model's column count, two without lists and four with them. An own
        // row has nothing under List and Score, so its text ends in two empty cells.
        QStringList rows;
        const QAbstractItemModel *model = form().RxDBGrid1->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data().toString();
            rows << cells.join(" | ");
        }
        return rows;
    }

    QStringList titles()
    {
        QStringList names;
        const QAbstractItemModel *model = form().RxDBGrid1->model();
        for (int c = 0; c < model->columnCount(); ++c)
            names << model->headerData(c, Qt::Horizontal).toString();
        return names;
    }

    // Emits the header's own signal, so what is tested is the reaction to a click and not the
    // mouse handling.
    void clickTitle(int column) { emit form().RxDBGrid1->horizontalHeader()->sectionClicked(column); }
};

TEST_F(WordListsTest, WithoutListsTheGridShowsTheOwnTableAlone)
{
    form().setWordLists({});
    search("***", "");
    EXPECT_EQ(titles(), (QStringList{"Word", "Description"}));
    EXPECT_EQ(shown(), (QStringList{"CAT | Small domestic animal", "OAK | A tree"}));
    EXPECT_EQ(form().FoundLabel->text(), "2 found");
}

TEST_F(WordListsTest, ASearchShowsTheOwnRowsAndTheListsRowsWithTheirNamesAndScores)
{
    useLists();
    search("***", "");
    EXPECT_EQ(titles(), (QStringList{"Word", "Description", "List", "Score"}));
    // In the order of the words, with the own row ahead of a list's row for the same word. CHAT
    // and CHIEN are too long for the three places of the pattern, and OAK comes once: two own
    // rows, two from Mine and one from French make 5.
    EXPECT_EQ(shown(), (QStringList{"CAT | Small domestic animal |  | ", "CAT | Jazz musician | Mine | ",
                                    "COT | Bed for a baby | Mine | ", "OAK | A tree |  | ",
                                    "RAT | Rodent | French | 10"}));
    EXPECT_EQ(form().FoundLabel->text(), "5 found");

    // Best score first; nothing is asked again.
    clickTitle(TMergedSource::ScoreColumn);
    // RAT is the one row with a score, so it moves from the last place to the first.
    EXPECT_EQ(shown().first(), "RAT | Rodent | French | 10");
    EXPECT_EQ(shown().size(), 5);
    // A click on Word asks the pattern again, in the word's order.
    clickTitle(0);
    EXPECT_EQ(shown().first(), "CAT | Small domestic animal |  | ");
    EXPECT_EQ(shown().last(), "RAT | Rodent | French | 10");
}

TEST_F(WordListsTest, ShowAllRecordsAndAMinimumScoreCoverTheLists)
{
    useLists(50);
    form().Showallrecords1->trigger();
    // French: CHAT 80 and CHIEN 95 stay, OAK is the own table's, RAT is under the minimum.
    EXPECT_EQ(shown(), (QStringList{"CAT | Small domestic animal |  | ", "OAK | A tree |  | ",
                                    "CHAT | Cat | French | 80", "CHIEN | Dog | French | 95",
                                    "COT | Bed for a baby | Mine | ", "CAT | Jazz musician | Mine | "}));
    EXPECT_EQ(form().FoundLabel->text(), "6 found");
    form().Showallrecords1->trigger();
}

TEST_F(WordListsTest, TheFreeFilterAndTheReportCoverTheLists)
{
    useLists();
    search("***", "");
    {
        // Has to exist before the action is triggered, because the trigger does not return until
        // the dialog is closed. The cast relies on the class named here being the one that is
        // answered.
        const ModalAnswer filter(QInputDialog::staticMetaObject, [](QWidget *widget) {
            auto *dialog = static_cast<QInputDialog *>(widget);
            dialog->setTextValue("word='C*'");
            dialog->accept();
        });
        form().Filter1->trigger();
        filter.expectAnswered();
    }
    // The filter narrows the five rows of the search by their word, in own and list rows alike,
    // which drops OAK and RAT.
    const QStringList filtered{"CAT | Small domestic animal |  | ", "CAT | Jazz musician | Mine | ",
                               "COT | Bed for a baby | Mine | "};
    EXPECT_EQ(shown(), filtered);
    EXPECT_EQ(form().FoundLabel->text(), "3 found");
    // The word list report reads the rows the grid shows.
    TMergedReportSource report(form().MergedSource1->result());
    QStringList read;
    for (report.first(); !report.eof(); report.next())
        read << report.fieldText("Word") + " | " + report.fieldText("Description") + " | " +
                    report.fieldText("List") + " | " + report.fieldText("Score");
    EXPECT_EQ(read, filtered);
}

TEST_F(WordListsTest, AddToMyTableWritesTheUsersOwnClueIntoTheOwnTable)
{
    TEForm dialog;
    form().setRecordDialog(&dialog);
    useLists();
    // Five places, which CHIEN alone fills.
    search("C****", "");
    ASSERT_EQ(shown(), QStringList{"CHIEN | Dog | French | 95"});
    form().RxDBGrid1->setCurrentIndex(form().RxDBGrid1->model()->index(0, 0));
    // The popup offers it on a list's row only.
    emit form().GridCopy->menu()->aboutToShow();
    EXPECT_TRUE(form().GridCopy->menu()->actions().contains(form().Addtomytable1));
    QString title;
    QString word;
    QString clue;
    {
        // The fields are read before the clue is replaced, to see what the dialog was filled with.
        // The input turns text into capitals, so Dog is read as DOG and Barks is stored as BARKS.
        const ModalAnswer save(TEForm::staticMetaObject, [&](QWidget *) {
            title = dialog.Label1->text();
            word = dialog.Edit1->text();
            clue = dialog.Edit2->text();
            dialog.Edit2->setText("Barks");
            dialog.DFWImageButton1Click();
        });
        form().Addtomytable1->trigger();
        save.expectAnswered();
    }
    EXPECT_EQ(title, "Add to my table");
    EXPECT_EQ(word, "CHIEN");
    EXPECT_EQ(clue, "DOG");
    // The search shows the new own record without being asked again by the test. The French row
    // stays because its clue differs from BARKS.
    EXPECT_EQ(shown(), (QStringList{"CHIEN | BARKS |  | ", "CHIEN | Dog | French | 95"}));
    const QList<StoredRecord> own = ReadRecords(folder.file("kwirdel.db"));
    // The two records made by the fixture and the added one, which comes last in the file.
    ASSERT_EQ(own.size(), 3);
    EXPECT_EQ(own.back().word, "CHIEN");
    // An own row offers nothing to add.
    form().RxDBGrid1->setCurrentIndex(form().RxDBGrid1->model()->index(0, 0));
    emit form().GridCopy->menu()->aboutToShow();
    EXPECT_FALSE(form().GridCopy->menu()->actions().contains(form().Addtomytable1));
}

TEST_F(WordListsTest, AListThatCannotBeOpenedIsNamedOnceAndLeftOut)
{
    folder.writeFile("lists/broken.db", "not a word table");
    QStringList texts;
    {
        // Stays in place over the setting of the lists and both searches, so a message repeated by
        // the second search would be counted.
        const MessageBoxes boxes;
        form().setWordLists(
            {{folder.file("lists/broken.db"), "Broken", 0}, {folder.file("lists/mine.db"), "Mine", 0}});
        search("C*T", "");
        search("C*T", "");
        texts = boxes.texts();
    }
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.front().startsWith("The word list Broken (" +
                                         QDir::toNativeSeparators(folder.file("lists/broken.db")) +
                                         ") cannot be opened: "))
        << texts.front().toStdString();
    EXPECT_TRUE(texts.front().endsWith(". It is left out.")) << texts.front().toStdString();
    // The list that does open still answers: CAT and COT of Mine beside the own CAT.
    EXPECT_EQ(shown(), (QStringList{"CAT | Small domestic animal |  | ", "CAT | Jazz musician | Mine | ",
                                    "COT | Bed for a baby | Mine | "}));
}

TEST_F(WordListsTest, AListInAFolderThatCannotBeWrittenStillAnswers)
{
    // Locked before the lists are set, so that opening them and searching them both happen in a
    // folder without write permission. The bits are restored before the result is checked.
    SetWritable(folder.file("lists"), false);
    useLists();
    search("CH***", "");
    SetWritable(folder.file("lists"), true);
    EXPECT_EQ(shown(), QStringList{"CHIEN | Dog | French | 95"});
}

// The lists the stored settings name, as a later start reads them; the section is emptied again
// so that no other test of this process meets them.
class StoredWordListsTest : public WordListsTest {
protected:
    void TearDown() override
    {
        // Empty when startWith() was not reached; there is then no file to clean.
        if (!settings.isEmpty())
            SaveWordLists(settings, {});
    }

    // Stores the lists, then starts the window afresh.
    void startWith(const QList<WordList> &lists)
    {
        // The file name has to be fetched while the first window exists. Once that one is dropped,
        // form() builds a new window, which reads the lists just saved.
        settings = form().FormStorage1->fileName();
        SaveWordLists(settings, lists);
        form_.reset();
        form();
    }

    QString settings;
};

TEST_F(StoredWordListsTest, TheWindowStartsWithTheListsThatAreOnInTheSettings)
{
    // The fields are path, name, whether the list is on, and minimum score. The first path is
    // relative and the second absolute.
    startWith({{"lists/french.db", "French", true, 50}, {folder.file("lists/mine.db"), "Mine", false, 0}});
    search("C*A*", "");
    EXPECT_EQ(titles(), (QStringList{"Word", "Description", "List", "Score"}));
    // Relative to the data folder; Mine is off; the minimum leaves out RAT.
    EXPECT_EQ(shown(), QStringList{"CHAT | Cat | French | 80"});
    // If Mine were on, its CAT and COT would show here; RAT fits the pattern too, but its 10 is
    // below the minimum of 50.
    search("***", "");
    EXPECT_EQ(shown(), (QStringList{"CAT | Small domestic animal |  | ", "OAK | A tree |  | "}));
}

TEST_F(StoredWordListsTest, AChangeInTheWordListsDialogIsAskedOfTheSearchOnShow)
{
    startWith({{"lists/french.db", "French", true, 0}});
    search("C***", "");
    ASSERT_EQ(shown(), QStringList{"CHAT | Cat | French | 80"});
    QStringList seen;
    QString stored;
    // The dialog is modal: it is worked while it is open, then closed.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TWordListsForm *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The single stored list is in row 1 of the dialog's table, not in row 0.
        auto *on = qobject_cast<QCheckBox *>(dialog->Table->cellWidget(1, TWordListsForm::OnColumn));
        ASSERT_NE(on, nullptr);
        on->setChecked(false);
        // Grid and settings are read while the dialog is still open, so the change must take
        // effect at the click. The reject() that follows does not take it back.
        seen = shown();
        stored = QString::number(ReadWordLists(settings).value(0).on);
        dialog->reject();
    });
    form().Wordlists1->trigger();
    EXPECT_EQ(seen, QStringList{}); // off: the own table has no C***, and the grid is its own again
    // The text starts out empty, so the 0 also proves that the queued step has run to this point.
    EXPECT_EQ(stored, "0");
    EXPECT_EQ(titles(), (QStringList{"Word", "Description"}));
    EXPECT_EQ(form().FoundLabel->text(), "nothing found");
}

} // namespace
