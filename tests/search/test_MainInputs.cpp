#include "support/WindowTestSupport.h"

#include "controls/TCharLed.h"
#include "search/MainUnit.h"
#include "store/TDataSource.h"
#include "store/TTableDBF.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Texts in failure messages as text, not as lists of characters.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QList<Row> kWords = {
    {"CAT", "Small domestic animal"},
    {"COT", "Bed for a baby"},
    {"DOG", "Domestic animal that barks"},
    {"ACT", "Deed, performed"},
};

QString Digits(const TCharLed *tens, const TCharLed *units)
{
    return QString(tens->value()) + units->value();
}

std::unique_ptr<TMainForm> ShownForm(const ProgramFolder &folder)
{
    auto form = std::make_unique<TMainForm>(folder.path());
    form->show();
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
    return form;
}

// History items longer than the inputs' typing limits, as a file edited elsewhere may hold them.
const QString kLongWord = QStringLiteral("LONGWORD") + QString(47, QLatin1Char('X'));   // 55
const QString kLongClue = QStringLiteral("long clue ") + QString(90, QLatin1Char('y')); // 100

class LongHistoryItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.createTable(kWords);
        folder.writeFile("history1", ("CAT\r\n" + kLongWord + "\r\n").toUtf8());
        folder.writeFile("history2", (kLongClue + "\r\n").toUtf8());
        form = ShownForm(folder);
        ASSERT_EQ(form->ComboBox1->count(), 2);
    }
    ProgramFolder folder;
    std::unique_ptr<TMainForm> form;
};

TEST_F(LongHistoryItems, ChosenItemKeepsItsWholeTextAndIsNotAddedAgain)
{
    form->ComboBox1->lineEdit()->setFocus();
    // Down in the input chooses the next item of its list, as the drop-down list does.
    QTest::keyClick(form->ComboBox1->lineEdit(), Qt::Key_Down);
    ASSERT_EQ(form->ComboBox1->currentIndex(), 0);
    QTest::keyClick(form->ComboBox1->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(form->ComboBox1->currentText(), kLongWord);
    EXPECT_EQ(Digits(form->CharLed1, form->CharLed2), "55");
    form->ComboBox2->setCurrentIndex(0);
    EXPECT_EQ(form->ComboBox2->currentText(), kLongClue);
    // A hundred characters or more show the first two digits.
    EXPECT_EQ(Digits(form->CharLed3, form->CharLed4), "10");

    const QByteArray words = folder.readFile("history1");
    const QByteArray clues = folder.readFile("history2");
    form->DFWImageButton1Click();
    EXPECT_EQ(form->ComboBox1->count(), 2);
    EXPECT_EQ(form->ComboBox2->count(), 1);
    EXPECT_EQ(folder.readFile("history1"), words);
    EXPECT_EQ(folder.readFile("history2"), clues);
}

TEST_F(LongHistoryItems, CompletedItemKeepsItsWholeText)
{
    form->ComboBox1->lineEdit()->setFocus();
    QTest::keyClicks(form->ComboBox1->lineEdit(), "lon");
    EXPECT_EQ(form->ComboBox1->currentText(), kLongWord);
    EXPECT_EQ(form->ComboBox1->lineEdit()->selectedText(), kLongWord.mid(3));
    QTest::keyClick(form->ComboBox1->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(form->ComboBox1->count(), 2);
    EXPECT_EQ(form->ComboBox1->currentText(), kLongWord);
}

TEST_F(LongHistoryItems, TypingNeverMakesAnInputLongerThanItsLimit)
{
    const struct {
        QComboBox *box;
        int limit;
    } inputs[] = {{form->ComboBox1, 40}, {form->ComboBox2, 80}};
    for (const auto &input : inputs) {
        QLineEdit *edit = input.box->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, QString(input.limit + 5, QLatin1Char('q')));
        EXPECT_EQ(input.box->currentText(), QString(input.limit, QLatin1Char('Q'))) << input.limit;

        // A paste is cut to what fits, as typing is.
        edit->clear();
        QApplication::clipboard()->setText(QString(input.limit - 2, QLatin1Char('a')) + "bcdef");
        edit->paste();
        EXPECT_EQ(input.box->currentText(), QString(input.limit - 2, QLatin1Char('a')) + "bc") << input.limit;
    }
}

TEST_F(LongHistoryItems, TypingCannotLengthenALongItemButEditingItWorks)
{
    QLineEdit *edit = form->ComboBox1->lineEdit();
    form->ComboBox1->setCurrentIndex(1);
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, "zz");
    EXPECT_EQ(form->ComboBox1->currentText(), kLongWord);

    // Once it is no item's beginning, nothing completes it: deleting works, and typing never
    // lengthens a text that is over the limit.
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(form->ComboBox1->currentText(), kLongWord.mid(1));
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, "a");
    EXPECT_EQ(form->ComboBox1->currentText(), kLongWord.mid(1));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "ab");
    EXPECT_EQ(form->ComboBox1->currentText(), kLongWord.mid(1).chopped(1));
    EXPECT_EQ(Digits(form->CharLed1, form->CharLed2), QStringLiteral("53"));
    // Cut down to the limit, it takes typing again up to the limit.
    edit->setSelection(0, int(edit->text().size()) - 39);
    QTest::keyClicks(edit, "ab");
    EXPECT_EQ(form->ComboBox1->currentText(), "A" + QString(39, QLatin1Char('X')));
}

// Start-up that fails before the histories are loaded ---------------------------------------

TEST(HistoriesAfterAFailedStart, FilesAreAppendedToNeverShrunk)
{
    ProgramFolder folder; // no table files: preparing the table fails
    folder.writeFile("history1", "CAT\r\nDOG\r\n");
    folder.writeFile("history2", "small\r\n");
    ModalAnswer boxes(
        QMessageBox::staticMetaObject, [](QWidget *w) { static_cast<QMessageBox *>(w)->accept(); },
        ModalAnswer::Every);
    TMainForm form(folder.path());
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(form.ComboBox1->count(), 0);
    EXPECT_EQ(form.ComboBox2->count(), 0);

    form.ComboBox1->setEditText("EEL");
    form.ComboBox2->setEditText("");
    form.DFWImageButton1Click();
    EXPECT_EQ(folder.readFile("history1"), QByteArray("CAT\r\nDOG\r\nEEL\r\n"));
    EXPECT_EQ(folder.readFile("history2"), QByteArray("small\r\n"));
    EXPECT_EQ(form.ComboBox1->count(), 1);

    // An item the file already holds, in any case, is not written twice.
    form.ComboBox1->setEditText("cat");
    form.ComboBox2->setEditText("fish");
    form.DFWImageButton1Click();
    EXPECT_EQ(folder.readFile("history1"), QByteArray("CAT\r\nDOG\r\nEEL\r\n"));
    EXPECT_EQ(folder.readFile("history2"), QByteArray("small\r\nfish\r\n"));
    EXPECT_EQ(form.ComboBox1->count(), 2);
}

// A search that fails on an index the table lacks ----------------------------------------------

// A word table whose index file holds the word order only.
void CreateTableWithTheWordOrderOnly(const ProgramFolder &folder, const QList<Row> &rows)
{
    TTableDBF table;
    table.setTableName(folder.file(QStringLiteral("kwirdel.db")));
    table.fieldDefs() = {{QStringLiteral("Counter"), TFieldType::ftAutoInc, 0, false},
                         {QStringLiteral("Word"), TFieldType::ftString, 40, false},
                         {QStringLiteral("Description"), TFieldType::ftString, 80, false}};
    table.indexDefs() = {{QString(), QStringLiteral("Counter"), ixPrimary}};
    table.createTable();
    table.addIndex(QStringLiteral("byWord"), QStringLiteral("Word"), ixCaseInsensitive);
    table.close();
    AppendRows(table.filePath(), rows);
}

// Start-up rebuilds an index the word table lacks, so the table is replaced under the running
// window, as another program would.
void ReplaceByATableWithTheWordOrderOnly(TMainForm &form, const ProgramFolder &folder)
{
    form.TableDBF1->close();
    CreateTableWithTheWordOrderOnly(folder, kWords);
    form.TableDBF1->open();
}

TEST(SearchOnAMissingIndex, LeavesNoRowOfTheLastQuestion)
{
    ProgramFolder folder;
    folder.createTable(kWords);
    TMainForm form(folder.path());
    ReplaceByATableWithTheWordOrderOnly(form, folder);
    form.ComboBox1->setEditText("C*T");
    form.DFWImageButton1Click();
    ASSERT_EQ(GridRows(form).size(), 2);

    form.ComboBox1->setEditText("");
    form.ComboBox2->setEditText("animal");
    EXPECT_ANY_THROW(form.DFWImageButton1Click());
    EXPECT_TRUE(GridRows(form).isEmpty());
    EXPECT_EQ(form.TableDBF1->indexName(), "");

    // The next search that the table can answer works as ever.
    form.ComboBox2->setEditText("");
    form.ComboBox1->setEditText("D*G");
    form.DFWImageButton1Click();
    EXPECT_EQ(GridRows(form), (QList<Row>{{"DOG", "Domestic animal that barks"}}));
}

TEST(SearchOnAMissingIndex, AfterShowAllTheGridIsEmptyToo)
{
    ProgramFolder folder;
    folder.createTable(kWords);
    TMainForm form(folder.path());
    ReplaceByATableWithTheWordOrderOnly(form, folder);
    const MessageBoxes boxes;
    form.Showallrecords1->trigger(); // checked: every record
    ASSERT_TRUE(form.ShowAll);
    ASSERT_EQ(GridRows(form).size(), kWords.size());

    form.ComboBox2->setEditText("animal");
    form.Showallrecords1->trigger(); // unchecked: a search by description, an order the table lacks
    EXPECT_FALSE(form.ShowAll);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(GridRows(form).isEmpty());
}

} // namespace
