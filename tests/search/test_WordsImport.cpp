/*
 * Drives the word import of the main window from its menu entry down to the table file, starting
 * from a table of three records. A test writes input files into the program folder, replaces the
 * file picker with a function that returns their paths, triggers the menu action and collects the
 * texts of the boxes shown. The outcome is then checked in those texts, in the result grid and in
 * the records read back from kwirdel.db. The trigger returns only when the import is over, so a
 * test that must act during one queues a zero timer beforehand and holds an input open.
 */
#include "support/CoreTestSupport.h"
#include "support/HeldInput.h"
#include "support/WindowTestSupport.h"

#include "search/MainUnit.h"
#include "search/WordsImport.h"
#include "store/TTableDBF.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The counts checked below build on these three: 3 means nothing was added, 5 means two records
// were.
const QList<Row> kWords = {
    {"CAT", "Small domestic animal"},
    {"COT", "Bed for a baby"},
    {"EMU", "Large bird"},
};

class WordsImportTest : public MainWindowTest {
protected:
    WordsImportTest() : MainWindowTest(kWords) {}

    // The next import reads these files of the program folder, as if picked in the file dialog.
    void choose(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names)
            paths << folder.file(name);
        // The list is captured by value because it is gone when this method returns. The function
        // stays in place until the next call, so a second import reads the same files again.
        form().WordsImport1->chooseInputs = [paths] { return paths; };
    }

    // Runs "Import words" from its menu entry, as the user does; the texts of the boxes it showed.
    QStringList importFromTheMenu()
    {
        // Has to exist before the trigger, because the boxes open and close inside that call.
        const MessageBoxes boxes;
        form().Importwords1->trigger();
        return boxes.texts();
    }

    // Reads the file on disk, not the window's view of it, so the counts show what was really
    // written.
    QList<StoredRecord> stored() const { return ReadRecords(folder.file("kwirdel.db")); }
};

// Drops the clues but keeps the order of the rows, so a comparison also checks how the grid is
// sorted.
QStringList Words(const QList<Row> &rows)
{
    QStringList words;
    for (const Row &row : rows)
        words << row.word;
    return words;
}

TEST_F(WordsImportTest, TheEntryFollowsPackInTheMenu)
{
    const QList<QAction *> actions = form().PopupMenu1->actions();
    const qsizetype pack = actions.indexOf(form().Pack1);
    // indexOf gives -1 for a missing entry, and pack + 1 would then point at the first entry of
    // the menu.
    ASSERT_GE(pack, 0);
    EXPECT_EQ(actions.value(pack + 1), form().Importwords1);
    EXPECT_EQ(form().Importwords1->text(), "Import words");
}

TEST_F(WordsImportTest, AListGoesInAndTheSearchOnShowFindsItsRecords)
{
    folder.writeFile("more.txt", "EEL\tFish like a snake\nELK\tLarge deer\nCAT\tSmall domestic animal\n");
    // Searched before the import and not again after it: the rows expected below can only come
    // from the import refreshing this search.
    search("E**");
    ASSERT_EQ(Words(GridRows(form())), QStringList{"EMU"});
    choose({"more.txt"});

    // CAT matches a stored record in both word and clue, so of three lines two go in: 3 + 2 = 5.
    EXPECT_EQ(importFromTheMenu(), QStringList{"Added 2 records.\nLeft out 1 record already in the table."});
    EXPECT_EQ(Words(GridRows(form())), (QStringList{"EEL", "ELK", "EMU"}));
    EXPECT_EQ(stored().size(), 5);
    EXPECT_EQ(form().WordsImport1->progressWindow(), nullptr);

    // The same list again adds nothing.
    EXPECT_EQ(importFromTheMenu(), QStringList{"Added 0 records.\nLeft out 3 records already in the table."});
    EXPECT_EQ(stored().size(), 5);
    EXPECT_EQ(Words(GridRows(form())), (QStringList{"EEL", "ELK", "EMU"}));

    // A window opened afterwards finds them through the table's orders and kept search data.
    form_.reset();
    // Only EEL fits this pattern, since ELK ends in K and EMU in U.
    search("E*L");
    EXPECT_EQ(Words(GridRows(form())), QStringList{"EEL"});
}

TEST_F(WordsImportTest, RecordsRepeatedAcrossInputsGoInOnce)
{
    folder.writeFile("a.txt", "EEL\tFish like a snake\n");
    folder.writeFile("b.txt", "EEL\tFish like a snake\nELK\tLarge deer\n");
    choose({"a.txt", "b.txt"});
    // The second EEL is counted as repeated in the input, not as already in the table, which has
    // its own wording.
    EXPECT_EQ(importFromTheMenu(), QStringList{"Added 2 records.\nLeft out 1 record repeated in the input."});
    EXPECT_EQ(stored().size(), 5);
}

// A line that cannot be read is named with its file and line; the user chooses between the rest
// and nothing.
TEST_F(WordsImportTest, LinesThatCannotBeReadAddTheRestOnlyWithConsent)
{
    folder.writeFile("bad.txt", "EEL\tFish like a snake\n\tA clue without its word\nELK\tLarge deer\n");
    // Holds the file name without its folder, so the check on the end of the question leaves open
    // how the path before it is written.
    const QString first = QFileInfo(folder.file("bad.txt")).fileName() + ":2: the word is empty";
    // The order matters, as both cases work on the same table: the refusal must leave 3 records
    // before the consent raises them to 5.
    const struct {
        const char *button;
        qsizetype records;
        QStringList summary;
    } cases[] = {
        {"Import nothing", 3, {}},
        {"Import the rest", 5, {"Added 2 records.\nLeft out 1 line that could not be read."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        choose({"bad.txt"});
        QString asked;
        QStringList summary;
        {
            // The consent box first; the summary, when there is one, after it has gone.
            const ModalAnswer boxes(
                QMessageBox::staticMetaObject,
                [&](QWidget *widget) {
                    auto *box = static_cast<QMessageBox *>(widget);
                    // An empty text marks the first box, the question. Any later box is taken for
                    // a summary and accepted, so that the trigger can return.
                    if (!asked.isEmpty()) {
                        summary << box->text();
                        box->accept();
                        return;
                    }
                    asked = box->text();
                    for (QAbstractButton *button : box->buttons())
                        if (button->text() == QLatin1String(c.button))
                            button->click();
                },
                ModalAnswer::Every);
            form().Importwords1->trigger();
        }
        EXPECT_TRUE(asked.startsWith("1 line could not be read; the first: ")) << asked.toStdString();
        EXPECT_TRUE(asked.endsWith(first)) << asked.toStdString();
        EXPECT_EQ(summary, c.summary);
        EXPECT_EQ(stored().size(), c.records);
    }
}

TEST_F(WordsImportTest, CancelInTheProgressWindowAddsNothing)
{
    HeldInput held(folder.file("held.txt"));
    folder.writeFile("b.txt", "ELK\tLarge deer\n");
    choose({"held.txt", "b.txt"});
    bool sawProgress = false;
    bool released = false;
    // Pressed while the first input is being read; the input ends only afterwards.
    QTimer::singleShot(0, form_.get(), [&] {
        // A failing ASSERT leaves only this lambda, not the test. The two flags then stay false
        // and are caught after the import.
        ASSERT_TRUE(held.opened());
        QProgressDialog *progress = form().WordsImport1->progressWindow();
        ASSERT_NE(progress, nullptr);
        sawProgress = progress->isVisible() && progress->isModal();
        const auto buttons = progress->findChildren<QPushButton *>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons.front()->text(), "Cancel");
        buttons.front()->click();
        // The cancel comes before the first input ends, so neither EEL nor the ELK of the second
        // file may reach the table.
        released = held.release("EEL\tFish like a snake\n");
    });
    EXPECT_EQ(importFromTheMenu(), QStringList());
    EXPECT_TRUE(sawProgress);
    EXPECT_TRUE(released);
    EXPECT_EQ(stored().size(), 3);
    EXPECT_FALSE(form().WordsImport1->running());
    EXPECT_EQ(form().WordsImport1->progressWindow(), nullptr);
}

TEST_F(WordsImportTest, OnATableThatCannotBeWrittenTheEntrySaysWhy)
{
    folder.writeFile("more.txt", "EEL\tFish like a snake\n");
    SetWritable(folder.path(), false);
    bool asked = false;
    form().WordsImport1->chooseInputs = [&] {
        asked = true;
        return QStringList{folder.file("more.txt")};
    };
    const QStringList texts = importFromTheMenu();
    // Restored before the checks, because a failing ASSERT would leave the test with the folder
    // still locked.
    SetWritable(folder.path(), true);
    EXPECT_FALSE(asked) << "the file dialog came up";
    ASSERT_EQ(texts.size(), 1);
    const QString path = QFileInfo(folder.file("kwirdel.db")).canonicalFilePath();
    EXPECT_TRUE(texts.front().startsWith("Table cannot be written: " + path)) << texts.front().toStdString();
    EXPECT_TRUE(texts.front().contains("its folder cannot be written")) << texts.front().toStdString();
    EXPECT_EQ(stored().size(), 3);
}

TEST_F(WordsImportTest, AFileThatIsNeitherAListNorAPuzzleIsRefusedByName)
{
    // The length is given because the bytes contain zeros, at the first of which a plain C string
    // would end.
    folder.writeFile("picture.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    choose({"picture.png"});
    const QStringList texts = importFromTheMenu();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.front().contains("picture.png")) << texts.front().toStdString();
    EXPECT_EQ(stored().size(), 3);
    EXPECT_FALSE(form().WordsImport1->running());
}

// Closing the program during an import asks first: no lets the import finish; yes stops it, adds
// nothing and closes.
TEST_F(WordsImportTest, ClosingDuringAnImportAsksThenStopsIt)
{
    // Answer 2 is no and 1 is yes. The yes case must come last, as it closes the window, and it
    // expects the 5 records left by the no case.
    const struct {
        int answer;
        qsizetype records;
        bool open;
    } cases[] = {{2, 5, true}, {1, 5, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        HeldInput held(folder.file("held.txt"));
        // The second case needs words of its own. EEL and ELK are in the table by then and would
        // be left out as duplicates, so a count of 5 would not show that the import was stopped.
        folder.writeFile("b.txt", c.answer == 2 ? "ELK\tLarge deer\n" : "GNU\tWildebeest\n");
        choose({"held.txt", "b.txt"});
        questions.answer(c.answer);
        // The count runs on across both cases, so this is also the index of the next question.
        const int askedBefore = questions.asked();
        bool released = false;
        QTimer::singleShot(0, form_.get(), [&] {
            ASSERT_TRUE(held.opened());
            form().close();
            released = held.release(c.answer == 2 ? "EEL\tFish like a snake\n" : "YAK\tLong-haired ox\n");
        });
        const QStringList texts = importFromTheMenu();
        EXPECT_TRUE(released);
        EXPECT_EQ(questions.asked(), askedBefore + 1);
        EXPECT_EQ(questions.questions().value(askedBefore), "An import is running. Stop it and exit?");
        EXPECT_EQ(texts.size(), c.answer == 2 ? 1 : 0);
        EXPECT_EQ(stored().size(), c.records);
        EXPECT_EQ(form().isVisible(), c.open);
    }
}

} // namespace
