/*
 * Drives the main search window through its own widgets and handlers and checks the grid, the
 * chosen index, the length displays and the history files it leaves behind. Most tests share a
 * fixture that puts eight known records in a program folder; search() fills the two inputs and
 * runs a search, and GridRows() reads back what the grid shows. Modal dialogs would block a test,
 * so an answerer or a prepared reply is set up before the handler that opens one is called. The
 * start-up tests build their own folder instead, because the files have to be arranged before the
 * window is constructed.
 */
#include "support/WindowTestSupport.h"

#include "app/AboutUnit.h"
#include "app/QuestUnit.h"
#include "app/WindowServices.h"
#include "common/Errors.h"
#include "controls/TCharLed.h"
#include "controls/TDFWImageButton.h"
#include "controls/TDFWSquareButton.h"
#include "editor/EditorUnit.h"
#include "search/InputLimit.h"
#include "search/MainUnit.h"
#include "store/TDataSource.h"
#include "store/TTableDBF.h"
#include "support/ExclusiveHolder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The order of these records matters: rows with equal words are expected in this order, and Show
// all lists the table as written here. The set holds one word twice, one in lower case, two
// four-letter words beginning with C and ending in T, and ACT, which has the letters of CAT but
// must not match C*T.
const QList<Row> kWords = {
    {"CAT", "Small domestic animal"},
    {"COT", "Bed for a baby"},
    {"cut", "Wound made by a knife"},
    {"CART", "Vehicle pulled by a horse"},
    {"DOG", "Domestic animal that barks"},
    {"CAT", "A jazz musician"},
    {"ACT", "Deed, performed"},
    {"COAT", "Outer garment"},
};

// Reads a pair of one-character displays as one string, tens first, so a leading zero is kept: a
// length of 3 compares as "03". Wrapping the first operand in a QString makes + append the second
// one as text.
QString Digits(const TCharLed *tens, const TCharLed *units)
{
    return QString(tens->value()) + units->value();
}

class MainFormTest : public MainWindowTest {
protected:
    MainFormTest() : MainWindowTest(kWords) {}
};

TEST_F(MainFormTest, WindowAndControlsAtTheirPlaces)
{
    // The first part pins the layout in pixels. The background is an image with input slots
    // painted on it, so moving a control without the picture would leave it beside its slot.
    TMainForm &f = form();
    EXPECT_EQ(f.size(), QSize(802, 545));
    EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
    // Rectangles are relative to the parent widget. The digit displays adjoin: CharLed1 starts at
    // 337 and is 20 wide, so CharLed2 starts at 357 and the two read as one number.
    const std::pair<QWidget *, QRect> places[] = {{f.Image1, {0, 0, 802, 545}},
                                                  {f.Label1, {51, 69, 105, 23}},
                                                  {f.Label2, {412, 69, 153, 23}},
                                                  {f.ComboBox1, {62, 119, 267, 34}},
                                                  {f.ComboBox2, {420, 119, 269, 34}},
                                                  {f.CharLed1, {337, 116, 20, 40}},
                                                  {f.CharLed2, {357, 116, 20, 40}},
                                                  {f.CharLed3, {697, 116, 20, 40}},
                                                  {f.CharLed4, {717, 116, 20, 40}},
                                                  {f.RxDBGrid1, {56, 200, 689, 209}},
                                                  {f.DFWImageButton1, {45, 424, 138, 58}},
                                                  {f.DFWImageButton5, {188, 424, 138, 58}},
                                                  {f.DFWImageButton2, {332, 424, 138, 58}},
                                                  {f.DFWImageButton3, {476, 424, 138, 58}},
                                                  {f.DFWImageButton4, {620, 424, 138, 58}},
                                                  {f.Bevel1, {46, 64, 351, 31}},
                                                  {f.Bevel2, {404, 64, 351, 31}}};
    // The class name in the message narrows a failure down to a kind of control; the printed
    // rectangle tells apart several of the same class.
    for (const auto &[widget, rect] : places)
        EXPECT_EQ(widget->geometry(), rect) << widget->metaObject()->className();
    EXPECT_EQ(f.Label1->text(), "Riddle word");
    EXPECT_EQ(f.Label2->text(), "Description (clue)");
    // Typing limits that leave chosen history items whole (see test_MainInputs).
    const auto typingLimit = [](const QComboBox *box) {
        // A missing validator, or one of another type, gives -1, so the comparison below fails
        // with a readable value instead of following a null pointer.
        const auto *limit = qobject_cast<const TInputLimit *>(box->validator());
        return limit ? limit->limit() : -1;
    };
    EXPECT_EQ(typingLimit(f.ComboBox1), 40);
    EXPECT_EQ(typingLimit(f.ComboBox2), 80);
    // With NoInsert Qt adds nothing to the list when Enter is pressed, which leaves the history to
    // the search alone.
    EXPECT_EQ(f.ComboBox1->insertPolicy(), QComboBox::NoInsert);
    // Each input continues the yellow slot painted beneath it in the background.
    const QImage background = f.Image1->pixmap().toImage();
    ExpectOnItsPaintedSlot(background, f.ComboBox1);
    ExpectOnItsPaintedSlot(background, f.ComboBox2);
    EXPECT_EQ(f.ComboBox1->font().pixelSize(), 23);
    EXPECT_EQ(f.Label1->font().pixelSize(), 20);
    EXPECT_EQ(f.RxDBGrid1->horizontalHeader()->font().pixelSize(), 15);
    EXPECT_TRUE(f.RxDBGrid1->horizontalHeader()->font().bold());
    EXPECT_EQ(f.RxDBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(f.DataSource1->headerData(0, Qt::Horizontal).toString(), "Word");
    EXPECT_EQ(f.DataSource1->headerData(1, Qt::Horizontal).toString(), "Description");
}

TEST_F(MainFormTest, PopupMenuEntriesInOrder)
{
    // Separators are written as "-" so that one list checks both the order and the grouping.
    // actions() gives the menu's own entries only; the items of a submenu would not appear here.
    QStringList captions;
    for (QAction *a : form().PopupMenu1->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, (QStringList{"&Edit", "-", "Change font", "-", "Filter", "-", "Create new database",
                                     "Pack", "Import words", "-", "Show all records", "Anagram search",
                                     "Extended search", "Ignore accents", "Word lists\u2026", "-",
                                     "Print"}));
    EXPECT_TRUE(form().Showallrecords1->isCheckable());
    EXPECT_FALSE(form().Showallrecords1->isChecked());
    EXPECT_EQ(form().Copy1->shortcut(), QKeySequence("Ctrl+C"));
    EXPECT_EQ(form().Paste1->shortcut(), QKeySequence("Ctrl+V"));
    EXPECT_EQ(form().Cut1->shortcut(), QKeySequence("Ctrl+X"));
}

TEST_F(MainFormTest, StartsWithAnEmptyGridAndZeroDisplays)
{
    TMainForm &f = form();
    EXPECT_TRUE(f.TableDBF1->active());
    // The filter is on from the start although nothing has been searched: the table holds eight
    // records and the grid must still show none.
    EXPECT_TRUE(f.TableDBF1->filtered());
    EXPECT_EQ(f.TableDBF1->indexName(), "");
    EXPECT_FALSE(f.ShowAll);
    EXPECT_EQ(f.DataSource1->rowCount(), 0);
    EXPECT_EQ(Digits(f.CharLed1, f.CharLed2), "00");
    EXPECT_EQ(Digits(f.CharLed3, f.CharLed4), "00");
    EXPECT_EQ(f.ComboBox1->count(), 0);
    EXPECT_EQ(f.ComboBox1->currentText(), "");
    // Opening the window must not write a history; the file first appears with a search.
    EXPECT_FALSE(folder.exists("history1"));
}

TEST_F(MainFormTest, FirstActivationFocusesTheWordInput)
{
    // The word input is first in the focus chain anyway: start on the clue input, so only the
    // activation handler can bring the focus back.
    form_ = std::make_unique<TMainForm>(folder.path());
    // This window is built by hand, so it has to be given its question dialog here. Focus is then
    // moved before the window is first shown, since afterwards the activation under test would be
    // over.
    form_->setQuestionDialog(questions.form());
    form_->ComboBox2->setFocus();
    TMainForm &f = *form_;
    show(f);
    // Without an active window the activation handler would have no reason to run, and the focus
    // check would say nothing about it.
    ASSERT_TRUE(f.isActiveWindow());
    QWidget *focus = f.focusWidget();
    ASSERT_NE(focus, nullptr);
    // An editable combo box may pass the focus to its inner line edit, so a descendant of the box
    // counts as well.
    EXPECT_TRUE(focus == f.ComboBox1 || f.ComboBox1->isAncestorOf(focus)) << focus->metaObject()->className();
}

// One search with its expected outcome. The name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores. An empty index means that no index is chosen,
// and the rows are compared in display order, not as a set.
struct SearchCase {
    const char *name;
    QString word;
    QString clue;
    QString index;
    QList<Row> rows;
};

// Adds the parameter to the ordinary fixture. Googletest creates a new fixture object for each
// case, so no case sees the inputs or history of the one before.
class SearchCommandTest : public MainFormTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchCommandTest, ChoosesTheIndexAndShowsTheMatches)
{
    const SearchCase &c = GetParam();
    search(c.word, c.clue);
    EXPECT_EQ(form().TableDBF1->indexName(), c.index);
    EXPECT_TRUE(form().TableDBF1->filtered());
    EXPECT_EQ(GridRows(form()), c.rows);
}

// The index follows from which inputs are filled: word only gives byWord, clue only byDescription,
// both byWordDescription, neither none. Filled means not empty, so blanks count: "C*T" with a clue
// of one space takes byWordDescription and finds nothing. Each * stands for exactly one character,
// so C*T finds CAT but not CART, and C**T the reverse. Clue words match whole, in any order and
// without regard to case; a leading + lets them match as beginnings, so "dom" finds nothing but
// "+dom anim" finds two rows.
INSTANTIATE_TEST_SUITE_P(
    Inputs, SearchCommandTest,
    ::testing::Values(
        SearchCase{"BothEmpty", "", "", "", {}}, SearchCase{"BlankPattern", "   ", "", "byWord", {}},
        SearchCase{"PatternSortedByWord",
                   "C*T",
                   "",
                   "byWord",
                   {{"CAT", "Small domestic animal"},
                    {"CAT", "A jazz musician"},
                    {"COT", "Bed for a baby"},
                    {"cut", "Wound made by a knife"}}},
        SearchCase{"PatternLengthMustMatch",
                   "C**T",
                   "",
                   "byWord",
                   {{"CART", "Vehicle pulled by a horse"}, {"COAT", "Outer garment"}}},
        SearchCase{"ClueSortedByDescription",
                   "",
                   "animal domestic",
                   "byDescription",
                   {{"DOG", "Domestic animal that barks"}, {"CAT", "Small domestic animal"}}},
        SearchCase{"CluePrefixes",
                   "",
                   "+dom anim",
                   "byDescription",
                   {{"DOG", "Domestic animal that barks"}, {"CAT", "Small domestic animal"}}},
        SearchCase{"ClueWholeWordsOnly", "", "dom", "byDescription", {}},
        SearchCase{"BothInputs", "C*T", "animal", "byWordDescription", {{"CAT", "Small domestic animal"}}},
        SearchCase{"BlankClueCountsAsFilled", "C*T", " ", "byWordDescription", {}}),
    [](const ::testing::TestParamInfo<SearchCase> &info) { return std::string(info.param.name); });

// The record filter keeps no copy of the searched text. Changing the input from C*T to D*G and
// then making the table visit its records again, here by a title click, swaps the four C*T rows
// for DOG.
TEST_F(MainFormTest, RecordFilterReadsTheInputsAsTheyStandNow)
{
    search("C*T", "");
    form().ComboBox1->setEditText("D*G");
    // No new search: the next visit of the records judges them by the new text.
    form().RxDBGrid1TitleBtnClick("Word");
    EXPECT_EQ(GridRows(form()), (QList<Row>{{"DOG", "Domestic animal that barks"}}));
}

// A title click picks the test as well as the order. With C*T and "animal" the search shows 1 row;
// the Word title tests the word alone and gives 4, the Description title tests the clue alone and
// gives 2.
TEST_F(MainFormTest, TitleClicksChangeTheTestAndTheOrder)
{
    search("C*T", "animal");
    ASSERT_EQ(GridRows(form()).size(), 1);
    // The real title button of the Word column.
    QHeaderView *titles = form().RxDBGrid1->horizontalHeader();
    // The click goes to the header's viewport, which receives the mouse events, 5 pixels inside
    // the left edge of section 0 and halfway down.
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(titles->sectionViewportPosition(0) + 5, titles->height() / 2));
    EXPECT_EQ(form().TableDBF1->indexName(), "byWord");
    EXPECT_EQ(GridRows(form()).size(), 4);
    form().RxDBGrid1TitleBtnClick("Description");
    EXPECT_EQ(form().TableDBF1->indexName(), "byDescription");
    EXPECT_EQ(GridRows(form()),
              (QList<Row>{{"DOG", "Domestic animal that barks"}, {"CAT", "Small domestic animal"}}));
    // Sorting by description tests the clue only, so an emptied clue matches nothing even though
    // C*T is still in the word input.
    form().ComboBox2->setEditText("");
    form().RxDBGrid1TitleBtnClick("Description");
    EXPECT_TRUE(GridRows(form()).isEmpty());
    // A title that is neither of the two known columns must leave the current index as it was.
    form().RxDBGrid1TitleBtnClick("Counter");
    EXPECT_EQ(form().TableDBF1->indexName(), "byDescription");
}

// A search hands its question down to the table, which asks it record by record: the window's
// record filter is not called during the pass, and asked afterwards it judges each record as the
// search did.
TEST_F(MainFormTest, ASearchHandsItsQuestionDownAndTheRecordFilterAgrees)
{
    int calls = 0;
    // The counting wrapper still forwards to the window's filter, so any call made during a search
    // would be noticed without changing its result.
    form().TableDBF1->setOnFilterRecord([&](TTableDBF &t, bool &accept) {
        ++calls;
        form().TableDBF1FilterRecord(t, accept);
    });
    // The three rounds cover word only, clue only and both. "***" fits any three-letter word, so
    // in the last round the clue decides, leaving DOG and one of the CAT records.
    for (const auto &[word, clue] :
         {std::pair<QString, QString>{"C*T", ""}, {"", "animal"}, {"***", "domestic"}}) {
        calls = 0;
        search(word, clue);
        EXPECT_EQ(calls, 0) << qPrintable(word) << " / " << qPrintable(clue);
        const QList<Row> shown = GridRows(form());
        // Every record, read through a second table object in the same order as the window's.
        TTableDBF other;
        other.setTableName(folder.tablePath());
        other.open();
        // Taking over the window's current index gives both tables the same order, which lets the
        // two lists be compared directly.
        other.setIndexName(form().TableDBF1->indexName());
        QList<Row> accepted;
        for (other.first(); !other.eof(); other.next()) {
            // Starts as false, so a record is counted only when the filter sets the flag itself.
            bool accept = false;
            form().TableDBF1FilterRecord(other, accept);
            if (accept)
                accepted.append({other.fieldAsString("Word"), other.fieldAsString("Description")});
        }
        EXPECT_EQ(accepted, shown) << qPrintable(word) << " / " << qPrintable(clue);
        // Two empty lists would also be equal; this makes sure that each round really compared
        // some rows.
        EXPECT_FALSE(shown.isEmpty());
    }
}

// Show all switches the table's filtering off and removes the record filter, so the pattern in the
// input has no effect until the option is unchecked. The first listing is in table order, because
// no sort has been asked for yet.
TEST_F(MainFormTest, ShowAllListsEveryRecordWhateverTheInputs)
{
    form().ComboBox1->setEditText("C*T");
    form().Showallrecords1Click();
    EXPECT_TRUE(form().ShowAll);
    EXPECT_TRUE(form().Showallrecords1->isChecked());
    EXPECT_FALSE(form().TableDBF1->filtered());
    EXPECT_FALSE(form().TableDBF1->hasOnFilterRecord());
    EXPECT_EQ(GridRows(form()), kWords);
    // The search still records the inputs.
    EXPECT_EQ(folder.readFile("history1"), QByteArray("C*T\r\n"));
    // A title click only sorts.
    form().RxDBGrid1TitleBtnClick("Word");
    const QList<Row> rows = GridRows(form());
    ASSERT_EQ(rows.size(), kWords.size());
    EXPECT_EQ(rows.front().word, "ACT");
    // The order ignores case: "cut" comes before DOG, while a plain comparison of character codes
    // would put the lower-case word last.
    EXPECT_EQ(rows.back().word, "DOG");
    // Unchecking runs an ordinary search.
    form().Showallrecords1Click();
    EXPECT_FALSE(form().ShowAll);
    EXPECT_TRUE(form().TableDBF1->hasOnFilterRecord());
    EXPECT_EQ(form().TableDBF1->indexName(), "byWord");
    EXPECT_EQ(GridRows(form()).size(), 4);
}

// Triggering a checkable action already flips its check mark in Qt. If the handler flipped its
// state a second time, ShowAll would end where it began, which calling the handler directly could
// not reveal. Unchecking with empty inputs runs an empty search, hence the empty grid.
TEST_F(MainFormTest, ShowAllFromTheMenuTogglesOnce)
{
    form().Showallrecords1->trigger();
    EXPECT_TRUE(form().ShowAll);
    EXPECT_EQ(GridRows(form()).size(), kWords.size());
    form().Showallrecords1->trigger();
    EXPECT_FALSE(form().ShowAll);
    EXPECT_TRUE(GridRows(form()).isEmpty());
}

// The free filter works on top of the search: of the four C*T rows only the one whose description
// begins with "small" stays, whatever its case. It lasts until the next search, which clears it.
TEST_F(MainFormTest, FreeFilterNarrowsUntilTheNextSearch)
{
    search("C*T", "");
    {
        // The answerer has to exist before Filter1Click(), because that call returns only once the
        // dialog is closed. The inner block ends its life before the rest of the test.
        ModalAnswer input(
            QInputDialog::staticMetaObject,
            [](QWidget *w) {
                auto *dialog = static_cast<QInputDialog *>(w);
                EXPECT_EQ(dialog->windowTitle(), "Filter");
                EXPECT_EQ(dialog->labelText(), "Enter filter (like: word='A*' and description='A*')");
                EXPECT_EQ(dialog->textValue(), "");
                dialog->setTextValue("description='small*'");
                dialog->accept();
            },
            ModalAnswer::Every);
        form().Filter1Click();
        EXPECT_EQ(input.count(), 1);
    }
    EXPECT_EQ(form().TableDBF1->filter(), "description='small*'");
    EXPECT_EQ(GridRows(form()), (QList<Row>{{"CAT", "Small domestic animal"}}));
    // The next search removes it.
    form().DFWImageButton1Click();
    EXPECT_EQ(form().TableDBF1->filter(), "");
    EXPECT_EQ(GridRows(form()).size(), 4);
}

// Cancel means no filter at all, not a return to the previous one. The text typed before
// cancelling must be ignored as well: word='CAT' would leave 2 rows, the old filter 1, and no
// filter gives the 4 expected.
TEST_F(MainFormTest, FreeFilterCancelRemovesItAtOnce)
{
    search("C*T", "");
    form().TableDBF1->setFilter("word='COT'");
    ASSERT_EQ(GridRows(form()).size(), 1);
    ModalAnswer input(
        QInputDialog::staticMetaObject,
        [](QWidget *w) {
            static_cast<QInputDialog *>(w)->setTextValue("word='CAT'");
            static_cast<QInputDialog *>(w)->reject();
        },
        ModalAnswer::Every);
    form().Filter1Click();
    EXPECT_EQ(form().TableDBF1->filter(), "");
    EXPECT_EQ(GridRows(form()).size(), 4);
}

// A filter that cannot be parsed raises an error out of the handler, and the filter in force
// before it must survive, so the grid still shows the single COT row.
TEST_F(MainFormTest, RejectedFreeFilterKeepsThePreviousOne)
{
    search("C*T", "");
    form().TableDBF1->setFilter("word='COT'");
    ModalAnswer input(
        QInputDialog::staticMetaObject,
        [](QWidget *w) {
            static_cast<QInputDialog *>(w)->setTextValue("word='CAT' and and");
            static_cast<QInputDialog *>(w)->accept();
        },
        ModalAnswer::Every);
    EXPECT_THROW(form().Filter1Click(), EDatabaseError);
    EXPECT_EQ(form().TableDBF1->filter(), "word='COT'");
    EXPECT_EQ(GridRows(form()), (QList<Row>{{"COT", "Bed for a baby"}}));
}

// While Show all is on the table is not filtered, so a free filter may be set but hides none of
// the eight records. Unchecking runs a search, and that search clears the filter before it could
// narrow the four matches to COT.
TEST_F(MainFormTest, FreeFilterUnderShowAllShowsNoChangeAndUncheckingRemovesIt)
{
    form().Showallrecords1Click();
    form().TableDBF1->setFilter("word='COT'");
    EXPECT_EQ(GridRows(form()).size(), kWords.size());
    form().ComboBox1->setEditText("C*T");
    form().Showallrecords1Click();
    EXPECT_EQ(form().TableDBF1->filter(), "");
    EXPECT_EQ(GridRows(form()).size(), 4);
}

TEST_F(MainFormTest, EnterSearchesWithoutInsertingAndFocusEndsInTheGrid)
{
    // Keys are sent to the combo box's line edit, where typing really arrives, so the
    // upper-casing, the length display and Enter are tested together.
    QLineEdit *edit = form().ComboBox1->lineEdit();
    edit->setFocus();
    QTest::keyClicks(edit, "c*t");
    EXPECT_EQ(form().ComboBox1->currentText(), "C*T");
    EXPECT_EQ(Digits(form().CharLed1, form().CharLed2), "03");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(form().ComboBox1->currentText(), "C*T");
    // Exactly one item: the search adds the text to the history, and Enter must not make the combo
    // box add it a second time.
    EXPECT_EQ(form().ComboBox1->count(), 1);
    EXPECT_EQ(form().TableDBF1->indexName(), "byWord");
    EXPECT_EQ(GridRows(form()).size(), 4);
    EXPECT_EQ(form().focusWidget(), form().RxDBGrid1);

    // The same from the clue input, with the keypad's Enter.
    QLineEdit *clue = form().ComboBox2->lineEdit();
    clue->setFocus();
    QTest::keyClicks(clue, "animal");
    EXPECT_EQ(form().ComboBox2->currentText(), "ANIMAL");
    QTest::keyClick(clue, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(form().ComboBox2->currentText(), "ANIMAL");
    // The word input still holds C*T, so this search has both inputs filled and takes the combined
    // index, which cuts the four rows to one.
    EXPECT_EQ(form().TableDBF1->indexName(), "byWordDescription");
    EXPECT_EQ(GridRows(form()).size(), 1);
    EXPECT_EQ(form().focusWidget(), form().RxDBGrid1);
}

// The handler changes the key in place, and a null character means that the key is swallowed. The
// replacement is a single character, so ß must become the capital ẞ and not the pair SS.
TEST_F(MainFormTest, KeyPressUpperCasesAndTurnsEnterIntoNothing)
{
    struct Case {
        QChar typed;
        QChar expected;
    };
    for (const Case &c :
         {Case{u'a', u'A'}, Case{u'Z', u'Z'}, Case{u'*', u'*'}, Case{u'é', u'É'}, Case{u'ß', u'ẞ'}}) {
        QChar key = c.typed;
        form().ComboBox1KeyPress(key);
        EXPECT_EQ(key, c.expected) << QString(c.typed).toStdString();
    }
    // 13 is the carriage return that Enter produces.
    QChar enter(13);
    form().ComboBox1KeyPress(enter);
    EXPECT_TRUE(enter.isNull());
}

TEST_F(MainFormTest, LengthDisplaysFollowEveryChange)
{
    struct Case {
        QComboBox *box;
        QString text;
        QString word;
        QString clue;
    };
    TMainForm &f = form();
    const QString forty(40, QLatin1Char('W'));
    const QString eighty(80, QLatin1Char('c'));
    // The cases build on each other: each changes one box and the other keeps its text. After
    // forty letters in the word input, two blanks in the clue give 40 and 02, so blanks are
    // counted, and clearing the word at the end leaves the clue at 80.
    for (const Case &c : {Case{f.ComboBox1, "ABC", "03", "00"}, Case{f.ComboBox1, forty, "40", "00"},
                          Case{f.ComboBox2, "  ", "40", "02"}, Case{f.ComboBox2, eighty, "40", "80"},
                          Case{f.ComboBox1, "", "00", "80"}}) {
        c.box->setEditText(c.text);
        EXPECT_EQ(Digits(f.CharLed1, f.CharLed2), c.word) << c.text.toStdString();
        EXPECT_EQ(Digits(f.CharLed3, f.CharLed4), c.clue) << c.text.toStdString();
    }
    // The typing limit holds for typed text.
    f.ComboBox1->setEditText(forty);
    f.ComboBox1->lineEdit()->setFocus();
    // Puts the cursor behind the last letter with nothing selected. With a selection the typed
    // letters would replace text and stay within the limit, so the refusal would not be tested.
    f.ComboBox1->lineEdit()->end(false);
    QTest::keyClicks(f.ComboBox1->lineEdit(), "xy");
    EXPECT_EQ(f.ComboBox1->currentText(), forty);
}

TEST_F(MainFormTest, AutoCompleteTakesTheFirstItemInListOrder)
{
    // Written before the first call of form(), because the window loads its histories when it is
    // created. The mixed case shows that a completion takes the item's own spelling.
    folder.writeFile("history1", "cat\r\nCART\r\ncab\r\n");
    QLineEdit *edit = form().ComboBox1->lineEdit();
    edit->setFocus();
    // Completion ignores case and takes the first fitting item in the list, not the first by
    // alphabet: "c" gives "cat" although "cab" would sort earlier. The added part is selected, so
    // the next key replaces it: typing "a" over "at" completes to "cat" again, and "r" over "t"
    // moves on to CART.
    QTest::keyClick(edit, 'c');
    EXPECT_EQ(edit->text(), "cat");
    EXPECT_EQ(edit->selectedText(), "at");
    EXPECT_EQ(Digits(form().CharLed1, form().CharLed2), "03");
    QTest::keyClick(edit, 'a');
    EXPECT_EQ(edit->text(), "cat");
    EXPECT_EQ(edit->selectedText(), "t");
    QTest::keyClick(edit, 'r');
    EXPECT_EQ(edit->text(), "CART");
    EXPECT_EQ(edit->selectedText(), "T");
    QTest::keyClick(edit, 'x');
    // No item begins with CARX, so the typed X simply replaces the selected T and nothing is
    // added.
    EXPECT_EQ(edit->text(), "CARX");
    EXPECT_FALSE(edit->hasSelectedText());
    // Enter searches with the completed text.
    edit->setText("");
    QTest::keyClicks(edit, "CA");
    QTest::keyClick(edit, 'b');
    EXPECT_EQ(edit->text(), "cab");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(form().TableDBF1->indexName(), "byWord");
    // The completed "cab" is already in the list, so the search adds no fourth item.
    EXPECT_EQ(form().ComboBox1->count(), 3);
}

// The prepared answer 1 means yes and 2 means no. After a no the search result must also be
// untouched, not just the window still open.
TEST_F(MainFormTest, CloseAnsweredNoKeepsTheWindowAndYesClosesIt)
{
    search("C*T", "");
    questions.answer(2);
    form().DFWImageButton4Click();
    EXPECT_EQ(questions.questions(), QStringList{"Exit. Are you sure?"});
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(GridRows(form()).size(), 4);
    questions.answer(1);
    form().DFWImageButton4Click();
    EXPECT_EQ(questions.asked(), 2);
    EXPECT_FALSE(form().isVisible());
}

TEST_F(MainFormTest, EditorButtonRereadsTheTable)
{
    search("C*T", "");
    ASSERT_EQ(GridRows(form()).size(), 4);
    // The table is changed behind the window's back, as the editor would do it. The handler then
    // has to read it again and keep the index and the pattern: COT disappears and CUT joins the
    // result.
    DeleteWords(folder.file("kwirdel.db"), "COT");
    AppendRows(folder.file("kwirdel.db"), {{"CUT", "Reduce"}});
    form().DFWImageButton5Click();
    EXPECT_EQ(form().TableDBF1->indexName(), "byWord");
    // "cut" stands before the new "CUT" because the two are equal to the index, and equal words
    // stay in record order.
    EXPECT_EQ(GridRows(form()), (QList<Row>{{"CAT", "Small domestic animal"},
                                            {"CAT", "A jazz musician"},
                                            {"cut", "Wound made by a knife"},
                                            {"CUT", "Reduce"}}));
}

// The windows a button opens are the ones the window was handed, the about box centred over it.
TEST_F(MainFormTest, EditorAndAboutButtonsOpenTheWindowsItWasHanded)
{
    TMainForm &f = form();
    TEditorForm editor;
    editor.setProgramDir(folder.path());
    editor.setQuestionDialog(questions.form());
    TAboutForm about;
    f.setEditor(&editor);
    f.setAboutBox(&about);

    // Prepared in advance because the editor's close button asks its own question; a yes lets the
    // editor close and the handler return.
    questions.answer(1);
    bool editorShown = false;
    {
        ModalAnswer shown(TEditorForm::staticMetaObject, [&](QWidget *w) {
            // Compares addresses, so another editor window of the same class would not pass.
            editorShown = w == &editor;
            ClickButton(editor.DFWImageButton4);
        });
        f.DFWImageButton5Click();
        shown.expectAnswered();
    }
    EXPECT_TRUE(editorShown);
    EXPECT_EQ(questions.questions(), QStringList{"Exit. Are you sure?"}); // the editor's own question

    QRect aboutAt;
    {
        ModalAnswer shown(TAboutForm::staticMetaObject, [&](QWidget *w) {
            // The position is taken while the box is on screen. If a different about box appeared,
            // the rectangle would stay empty and the centring check below would fail.
            aboutAt = w == &about ? about.frameGeometry() : QRect();
            QTest::mouseClick(about.DFWSquareButton1, Qt::LeftButton, {}, QPoint(5, 5));
        });
        f.DFWImageButton3Click();
        shown.expectAnswered();
    }
    const QRect main = f.frameGeometry();
    // Half of the spare space goes on each side: under the 802 pixel wide window, a box 400 wide
    // would start (802 - 400) / 2 = 201 pixels from the left edge.
    EXPECT_EQ(aboutAt.topLeft(), QPoint(main.left() + (main.width() - aboutAt.width()) / 2,
                                        main.top() + (main.height() - aboutAt.height()) / 2));
}

// History ---------------------------------------------------------------------------------------

TEST_F(MainFormTest, FirstSearchCreatesBothHistoryFiles)
{
    // Text set by search() does not pass through the key handler, so it keeps its case in the
    // input and in the file.
    search("c*t", "small Animal");
    EXPECT_EQ(folder.readFile("history1"), QByteArray("c*t\r\n"));
    EXPECT_EQ(folder.readFile("history2"), QByteArray("small Animal\r\n"));
    EXPECT_EQ(form().ComboBox1->currentText(), "c*t");
    search("C*T ", "dog");
    // "C*T " adds nothing beside "c*t": case and the trailing blank do not make a new item. The
    // clue "dog" is new and goes to the end of its list.
    EXPECT_EQ(folder.readFile("history1"), QByteArray("c*t\r\n"));
    EXPECT_EQ(folder.readFile("history2"), QByteArray("small Animal\r\ndog\r\n"));
    EXPECT_EQ(form().ComboBox2->count(), 2);
}

// Neither an empty input nor one of blanks only becomes a history item, yet each search still
// writes both files. The blanks stay in the input as they were typed.
TEST_F(MainFormTest, EmptyInputsAddNothingButBothFilesAreWritten)
{
    search("", "");
    EXPECT_TRUE(folder.exists("history1"));
    EXPECT_EQ(folder.readFile("history1"), QByteArray());
    EXPECT_EQ(folder.readFile("history2"), QByteArray());
    search("  ", "");
    EXPECT_EQ(folder.readFile("history1"), QByteArray());
    EXPECT_EQ(form().ComboBox1->count(), 0);
    EXPECT_EQ(form().ComboBox1->currentText(), "  ");
}

TEST_F(MainFormTest, HistoryLoadedAtCreationWithEveryLineEnd)
{
    // A blank line in the middle is kept as an empty item, and the last line counts even without a
    // line end.
    folder.writeFile("history1", "CAT\nDOG\n\nEEL");
    // The explicit length is needed because of the zero byte: without it the QByteArray would end
    // there. The loader is expected to stop at that byte, so "junk" never becomes an item and is
    // gone after the next save.
    folder.writeFile("history2", QByteArray("clue one\rclue two\r\n\0junk\r\n", 25));
    TMainForm &f = form();
    QStringList words;
    for (int i = 0; i < f.ComboBox1->count(); ++i)
        words << f.ComboBox1->itemText(i);
    EXPECT_EQ(words, (QStringList{"CAT", "DOG", "", "EEL"}));
    EXPECT_EQ(f.ComboBox2->count(), 2);
    EXPECT_EQ(f.ComboBox1->currentText(), "");
    EXPECT_EQ(Digits(f.CharLed1, f.CharLed2), "00");
    // The next search writes them back with CR LF.
    search("dog", "");
    EXPECT_EQ(folder.readFile("history1"), QByteArray("CAT\r\nDOG\r\n\r\nEEL\r\n"));
    EXPECT_EQ(folder.readFile("history2"), QByteArray("clue one\r\nclue two\r\n"));
}

TEST_F(MainFormTest, OneBadHistoryFileDoesNotStopTheOther)
{
    // A folder with the name of the history file makes both reading and writing it fail. Each
    // history has to be handled on its own, so the second one is still loaded and saved.
    ASSERT_TRUE(QDir(folder.path()).mkdir("history1"));
    folder.writeFile("history2", "CLUE\r\n");
    EXPECT_EQ(form().ComboBox1->count(), 0);
    EXPECT_EQ(form().ComboBox2->count(), 1);
    search("C*T", "other");
    EXPECT_TRUE(QFileInfo(folder.file("history1")).isDir());
    EXPECT_EQ(folder.readFile("history2"), QByteArray("CLUE\r\nother\r\n"));
    // The list in memory keeps the new item.
    EXPECT_EQ(form().ComboBox1->count(), 1);
}

// The history has no upper limit below a thousand items and appends in search order. The numbered
// words are all different, since a repeated one would not be added.
TEST_F(MainFormTest, AThousandSearchesGiveAThousandItemsInOrder)
{
    QByteArray expected;
    for (int i = 0; i < 1000; ++i) {
        const QString word = QStringLiteral("W%1").arg(i);
        search(word, "");
        expected += word.toLatin1() + "\r\n";
    }
    EXPECT_EQ(form().ComboBox1->count(), 1000);
    EXPECT_EQ(form().ComboBox1->itemText(999), "W999");
    EXPECT_EQ(folder.readFile("history1"), expected);
}

// Start-up with each file situation ---------------------------------------------------------

TEST(MainFormStart, MissingSecondaryIndexFileRebuildsTheIndexes)
{
    ProgramFolder folder;
    folder.createTable(kWords);
    // Only the index file is missing here, so the constructor can rebuild it from the table. The
    // search further down then proves that the rebuilt indexes are usable, not merely present.
    ASSERT_TRUE(QFile::remove(folder.file("kwirdel.xg0")));
    TMainForm form(folder.path());
    EXPECT_TRUE(form.TableDBF1->active());
    EXPECT_TRUE(folder.exists("kwirdel.xg0"));
    EXPECT_TRUE(folder.exists("kwirdel.px"));
    EXPECT_EQ(form.DataSource1->rowCount(), 0);
    form.ComboBox1->setEditText("C*T");
    form.DFWImageButton1Click();
    EXPECT_EQ(form.DataSource1->rowCount(), 4);
}

// An index file without its table leaves the table closed with no message, and the history is
// still loaded. The next test has neither file and expects one error box and no history, so the
// presence of the index file decides between the two.
TEST(MainFormStart, MissingTableWithIndexFileIsSilent)
{
    ProgramFolder folder;
    folder.writeFile("kwirdel.xg0", "");
    folder.writeFile("history1", "CAT\r\n");
    ModalAnswer boxes(
        QMessageBox::staticMetaObject, [](QWidget *w) { static_cast<QMessageBox *>(w)->accept(); },
        ModalAnswer::Every);
    TMainForm form(folder.path());
    // Gives a message box that was only queued by the constructor the chance to appear before the
    // count is checked.
    QApplication::processEvents();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(form.TableDBF1->active());
    EXPECT_EQ(form.DataSource1->rowCount(), 0);
    EXPECT_EQ(form.ComboBox1->count(), 1);
}

TEST(MainFormStart, NoTableFilesShowsOneErrorAndSkipsTheHistories)
{
    ProgramFolder folder;
    folder.writeFile("history1", "CAT\r\n");
    // In place before the window is built, as the error box comes up inside the constructor.
    const MessageBoxes boxes;
    TMainForm form(folder.path());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_FALSE(boxes.texts().front().isEmpty());
    EXPECT_FALSE(form.TableDBF1->active());
    EXPECT_EQ(form.ComboBox1->count(), 0);
    // The window still works: a search shows nothing and raises nothing.
    form.ComboBox1->setEditText("C*T");
    EXPECT_NO_THROW(form.DFWImageButton1Click());
    EXPECT_EQ(form.DataSource1->rowCount(), 0);
}

// Create new database and pack ----------------------------------------------------------------

TEST_F(MainFormTest, CreateNewDatabaseAnsweredNoChangesNothing)
{
    search("C*T", "");
    // Set up although no box is expected: an unwanted message would be closed and counted rather
    // than block the test.
    ModalAnswer info(
        QMessageBox::staticMetaObject, [](QWidget *w) { static_cast<QMessageBox *>(w)->accept(); },
        ModalAnswer::Every);
    questions.answer(2);
    form().Createnewdatabase1Click();
    EXPECT_EQ(questions.questions(), QStringList{"Create... Are you sure?"});
    EXPECT_EQ(info.count(), 0);
    EXPECT_EQ(GridRows(form()).size(), 4);
}

TEST_F(MainFormTest, CreateNewDatabaseThenSearchAtOnce)
{
    search("C*T", "");
    QStringList shown;
    ModalAnswer info(
        QMessageBox::staticMetaObject,
        [&shown](QWidget *w) {
            auto *box = static_cast<QMessageBox *>(w);
            shown << box->windowTitle() + "|" + box->text();
            box->accept();
        },
        ModalAnswer::Every);
    questions.answer(1);
    form().Createnewdatabase1Click();
    EXPECT_EQ(shown, QStringList{"Create new database|New database is created."});
    EXPECT_TRUE(form().TableDBF1->active());
    EXPECT_TRUE(folder.exists("kwirdel.xg0"));
    // The grid must empty itself as soon as the table is replaced, without waiting for a new
    // search.
    EXPECT_TRUE(GridRows(form()).isEmpty());
    // CUT is stored before CAT, so getting CAT first shows that the new table's index is in use.
    AppendRows(folder.file("kwirdel.db"), {{"CUT", "Reduce"}, {"CAT", "Pet"}});
    search("C*T", "");
    EXPECT_EQ(GridRows(form()), (QList<Row>{{"CAT", "Pet"}, {"CUT", "Reduce"}}));
    search("", "pet");
    EXPECT_EQ(GridRows(form()), (QList<Row>{{"CAT", "Pet"}}));
}

TEST_F(MainFormTest, CreateNewDatabaseFailureIsReportedByItsText)
{
    // Creates the window while the table is still intact; otherwise start-up itself would run into
    // the folder put in the table's place.
    form();
    // A folder where the new table's file must go makes the creation fail.
    form().TableDBF1->close();
    ASSERT_TRUE(QFile::remove(folder.file("kwirdel.db")));
    ASSERT_TRUE(QDir(folder.path()).mkdir("kwirdel.db"));
    const MessageBoxes info;
    questions.answer(1);
    EXPECT_NO_THROW(form().Createnewdatabase1Click());
    EXPECT_EQ(info.texts(), QStringList{"New database is not created."});
}

TEST_F(MainFormTest, PackAfterDeletesKeepsTheSameGrid)
{
    // EEL and ELK lie outside C*T, so deleting and packing them away must leave the visible rows
    // exactly as they were.
    AppendRows(folder.file("kwirdel.db"), {{"EEL", "Fish"}, {"ELK", "Deer"}});
    search("C*T", "");
    const QList<Row> before = GridRows(form());
    DeleteWords(folder.file("kwirdel.db"), "EEL");
    DeleteWords(folder.file("kwirdel.db"), "ELK");
    const qint64 sizeBefore = QFileInfo(folder.file("kwirdel.db")).size();
    questions.answer(1);
    form().Pack1Click();
    EXPECT_EQ(questions.questions(), QStringList{"Pack... Are you sure?"});
    EXPECT_TRUE(form().TableDBF1->active());
    // The table stays open for exclusive use after packing. PackAnsweredNoDoesNothing checks the
    // opposite: after a no it was never reopened that way.
    EXPECT_TRUE(form().TableDBF1->exclusive());
    EXPECT_EQ(form().TableDBF1->indexName(), "byWord");
    EXPECT_EQ(GridRows(form()), before);
    // The file may keep its size, so only growth counts as a failure.
    EXPECT_LE(QFileInfo(folder.file("kwirdel.db")).size(), sizeBefore);
    // Each wait cursor set during the work must have been taken back; a depth above 0 would leave
    // the busy cursor on screen.
    EXPECT_EQ(WaitDepth(), 0);
}

TEST_F(MainFormTest, PackAnsweredNoDoesNothing)
{
    search("C*T", "");
    questions.answer(2);
    form().Pack1Click();
    EXPECT_TRUE(form().TableDBF1->active());
    EXPECT_FALSE(form().TableDBF1->exclusive());
    EXPECT_EQ(GridRows(form()).size(), 4);
}

TEST_F(MainFormTest, PackRefusedByAnotherHolderLeavesTheTableClosedAndTheCursorFree)
{
    search("C*T", "");
    // The window has to let go of the table first, or the other holder could not get it
    // exclusively and the assertion below would stop the test.
    form().TableDBF1->close();
    const ExclusiveHolder other(folder.file("kwirdel.db")); // another program
    ASSERT_TRUE(other.held());
    questions.answer(1);
    // The refusal must not escape the handler as an exception. The table is left closed, so the
    // grid is empty, and the wait cursor has to be restored on this path too.
    EXPECT_NO_THROW(form().Pack1Click());
    EXPECT_FALSE(form().TableDBF1->active());
    EXPECT_TRUE(GridRows(form()).isEmpty());
    EXPECT_EQ(WaitDepth(), 0);
}

} // namespace
