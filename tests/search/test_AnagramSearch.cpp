/*
 * Checks the anagram search on two levels that share one list of rows. The first tests attach a
 * word query to a table object through its hint and filter callbacks, and compare the records the
 * table then shows, or asks about, with results worked out separately from the same rows. The
 * later ones drive the whole main window through its menu action, entry boxes and button handlers,
 * and read the grid, the count label and the length display. Every test writes the rows into a
 * temporary folder of its own. The window tests also use a settings file that must be cleared
 * around each test.
 */
#include "support/WindowTestSupport.h"

#include "common/Matchers.h"
#include "common/TextUtils.h"
#include "controls/CellTips.h"
#include "controls/TCharLed.h"
#include "search/MainUnit.h"
#include "search/RecordFilter.h"
#include "settings/FormStorage.h"
#include "settings/ProfileFile.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"
#include "support/AnagramOracle.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

// The counts expected below come from these rows, so a new row can change them. Five words are
// made of the letters of TEALS: STEAL, STALE, SLATE, TALES and LEAST. Four descriptions contain
// "thief": those of STEAL, TALES, STEALS and ROBBER. Both conditions together leave STEAL and
// TALES.
const QList<Row> kRows = {
    {"STEAL", "To take as a thief does"},
    {"STALE", "No longer fresh"},
    {"SLATE", "Fine grey rock that splits easily into thin smooth plates, used on roofs"},
    {"TALES", "Stories, some told by a thief"},
    {"LEAST", "Smallest in amount"},
    {"STEALS", "Takes as a thief does"},
    {"ROBBER", "A thief who uses force"},
    {"ICE AGE", "Cold period"},
    {"ICE-AGE", "Cold period, hyphenated"},
    {"ÉTÉ", "Summer in French"},
    {"ETE", "Not summer"},
    {"été", "Summer, lower case"},
    {"МОД", "Cyrillic letters"},
    {"ДОМ", "House in Russian"},
    {"O'CLOCK", "By the clock"},
    {"LEVEL", "Flat"},
    {"LEVEE", "Embankment"},
    {"A", "The first letter"},
    {"-", "Only a hyphen"},
    {" TEAL ", "Blue-green duck, blanks around"},
    {"", "No word at all"},
};

// Every order, the hint attached as the window attaches it: what the table shows is what the
// oracle accepts, record for record.
TEST(AnagramSearch, TableAgreesWithSortedLettersInEveryOrder)
{
    ProgramFolder folder;
    folder.createTable(kRows);
    TTableDBF t;
    t.setTableName(folder.file("kwirdel.db"));
    t.open();
    WordQuery query;
    query.setAnagram(true);
    // Both callbacks hold the query by reference, so the words and clues set in the loops below
    // reach the table without attaching anything again.
    t.setOnFilterHint([&](const TTableDBF &table) { return query.hint(table); });
    t.setOnFilterRecord([&](TTableDBF &table, bool &accept) { accept = query.accept(table); });
    t.setFiltered(true);
    const int word = t.fieldIndex(WordTable::WordField);
    const int clue = t.fieldIndex(WordTable::DescriptionField);
    // With four clues and three orders, these 17 inputs give 204 combinations. They cover both
    // cases of a letter, stars alone and among letters, accents, Cyrillic, hyphens and blanks, and
    // input that is empty or only blanks.
    const QStringList inputs = {"TEALS", "teals",  "T*ALS",   "*****",   "ÉTÉ", "ete",
                                "дом",   "OCLOCK", "LEVEL",   "*",       "",    "   ",
                                "-",     "ICEAGE", "ICE AGE", "**E-AGE", "TEAL"};
    const QStringList clues = {"", "thief", "+summer", "cold"};
    for (const QString &index : {WordTable::ByWord, WordTable::ByDescription, WordTable::ByWordDescription}) {
        for (const QString &input : inputs) {
            for (const QString &c : clues) {
                query.setWord(input);
                query.setClue(c);
                // The query has just changed without any call on the table. Going through the
                // empty name makes the next line a real change of index on every pass, also when
                // the order is the same as in the pass before.
                t.setIndexName(QString());
                t.setIndexName(index);
                // A multiset ignores the order of the records, which differs between the indexes,
                // but still notices a record shown twice or left out. Texts are compared
                // untrimmed, blanks included.
                std::multiset<QString> shown;
                for (int row = 0; row < t.recordCount(); ++row)
                    shown.insert(t.rowFieldText(row, word) + QLatin1Char('|') + t.rowFieldText(row, clue));
                std::multiset<QString> expected;
                for (const Row &r : kRows) {
                    const bool w = AnagramOracle::Matches(input, r.word);
                    const bool d = MatchClue(c, r.description, true);
                    // The order decides which condition counts: the word alone, the clue alone, or
                    // both. For "TEALS" and "thief" that makes five, four and two records.
                    const bool want = index == WordTable::ByWord          ? w
                                      : index == WordTable::ByDescription ? d
                                                                          : w && d;
                    if (want)
                        expected.insert(r.word + QLatin1Char('|') + r.description);
                }
                EXPECT_EQ(shown, expected)
                    << qPrintable(index) << " '" << qPrintable(input) << "' '" << qPrintable(c) << "'";
            }
        }
    }
}

// The table asks the record filter only about records whose kept letter key fits.
TEST(AnagramSearch, FilterSeesOnlyRecordsTheKeyLetsThrough)
{
    ProgramFolder folder;
    folder.createTable(kRows);
    TTableDBF t;
    t.setTableName(folder.file("kwirdel.db"));
    t.open();
    WordQuery query;
    query.setAnagram(true);
    t.setOnFilterHint([&](const TTableDBF &table) { return query.hint(table); });
    QStringList asked;
    const int word = t.fieldIndex(WordTable::WordField);
    t.setOnFilterRecord([&](TTableDBF &table, bool &accept) {
        // Noted before the query decides, so records that pass the key and are then refused are in
        // the list too.
        asked << table.fieldText(word);
        accept = query.accept(table);
    });
    t.setFiltered(true);
    for (const QString &input : {QStringLiteral("TEALS"), QStringLiteral("É**"), QStringLiteral("*")}) {
        query.setWord(input);
        t.setIndexName(QString());
        // Cleared after the index is taken away and before it is set, so the list holds only what
        // is asked while the ByWord order is put in place.
        asked.clear();
        t.setIndexName(WordTable::ByWord);
        const quint64 required = AnagramMatcher(input).requiredKey();
        QStringList fitting;
        for (const Row &r : kRows) {
            if (AnagramKeyFits(AnagramKey(r.word), required))
                fitting << r.word;
        }
        // Records are asked about in table order and the fitting words come in the order of kRows,
        // so both are sorted first. Duplicates stay, which means a record asked about twice fails
        // the comparison.
        asked.sort();
        fitting.sort();
        EXPECT_EQ(asked, fitting) << qPrintable(input);
        // Without this, a key that fits every record would pass the test above. Each input, even
        // the lone star, must spare the filter at least one record.
        EXPECT_LT(asked.size(), kRows.size()) << qPrintable(input);
    }
}

TEST(AnagramSearch, OffLeavesThePatternTest)
{
    ProgramFolder folder;
    folder.createTable(kRows);
    TTableDBF t;
    t.setTableName(folder.file("kwirdel.db"));
    t.open();
    WordQuery query;
    t.setOnFilterHint([&](const TTableDBF &table) { return query.hint(table); });
    t.setOnFilterRecord([&](TTableDBF &table, bool &accept) { accept = query.accept(table); });
    t.setFiltered(true);
    query.setWord("TEALS");
    query.setAnagram(true);
    t.setIndexName(WordTable::ByWord);
    EXPECT_EQ(t.recordCount(), 5);
    query.setAnagram(false);
    EXPECT_EQ(query.wordLength(), 5);
    // The filter is set again after each change of the query, before the count is read. As a plain
    // pattern TEALS matches none of the rows, although its letters gave five a moment ago.
    t.setFiltered(true);
    EXPECT_EQ(t.recordCount(), 0);
    query.setWord("S*EAL");
    t.setFiltered(true);
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.rowFieldText(0, t.fieldIndex(WordTable::WordField)), "STEAL");
}

// Each test gets a fresh folder with the table and no stored settings, so the window starts with
// its defaults. The window itself is built only when a test first asks for it.
class AnagramWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.createTable(kRows);
        QFile::remove(storedSettings());
    }
    void TearDown() override
    {
        // The window goes first, while the folder and the question dialog still exist, and before
        // the settings file is removed, so nothing done during its destruction can leave a file
        // for the next test.
        form_.reset();
        QFile::remove(storedSettings());
    }

    // Asks a storage object with the window's section name where its file lies, so the tests need
    // not know the path.
    QString storedSettings()
    {
        TFormStorage probe(nullptr, QStringLiteral("TMainForm"), nullptr);
        return probe.fileName();
    }

    // Builds the window on the first call and returns the same one afterwards. After form_.reset()
    // the next call builds a new window over the same folder, which is how a test plays a restart
    // of the program.
    TMainForm &form()
    {
        if (!form_) {
            form_ = std::make_unique<TMainForm>(folder.path());
            form_->setQuestionDialog(questions.form());
            form_->show();
            QApplication::processEvents();
        }
        return *form_;
    }

    // Sets both entries every time, so an empty clue also clears the one left from the search
    // before. The button's handler is called directly and the result can be read on return.
    void search(const QString &word, const QString &clue)
    {
        form().ComboBox1->setEditText(word);
        form().ComboBox2->setEditText(clue);
        form().DFWImageButton1Click();
    }

    // Keeps the order of the grid's rows, so comparisons with this list check the sorting as well.
    QStringList words()
    {
        QStringList list;
        for (const Row &r : GridRows(form()))
            list << r.word;
        return list;
    }

    // Joins the two digits as shown, leading zero included: a length of six reads "06".
    QString wordDigits() { return QString(form().CharLed1->value()) + form().CharLed2->value(); }

    ProgramFolder folder;
    QuestionAnswers questions;
    // Declared last so that it is destroyed first, before the folder and the question dialog it
    // was given.
    std::unique_ptr<TMainForm> form_;
};

TEST_F(AnagramWindowTest, MenuEntryRightAfterShowAllAndOffAtStart)
{
    const QList<QAction *> actions = form().PopupMenu1->actions();
    const qsizetype showAll = actions.indexOf(form().Showallrecords1);
    ASSERT_GE(showAll, 0);
    // The entry after showAll is read next, so it must exist. indexOf gives -1 for an action that
    // is not in the menu, which the check before this one catches.
    ASSERT_LT(showAll + 1, actions.size());
    EXPECT_EQ(actions[showAll + 1], form().Anagramsearch1);
    EXPECT_EQ(form().Anagramsearch1->text(), "Anagram search");
    EXPECT_TRUE(form().Anagramsearch1->isCheckable());
    EXPECT_FALSE(form().Anagramsearch1->isChecked());
    EXPECT_EQ(form().Label1->text(), "Riddle word");
    // The count shows only once something was asked.
    EXPECT_EQ(form().FoundLabel->text(), "");
}

TEST_F(AnagramWindowTest, CaptionAndLengthFollowTheEntry)
{
    form().ComboBox1->setEditText("T-E A*");
    // As a pattern each character counts, hyphen and blank included: T, -, E, blank, A and * make
    // six.
    EXPECT_EQ(wordDigits(), "06");
    form().Anagramsearch1->trigger();
    EXPECT_TRUE(form().Anagramsearch1->isChecked());
    EXPECT_EQ(form().Label1->text(), "Anagram of");
    EXPECT_EQ(wordDigits(), "04"); // T, E, A and the star
    form().ComboBox1->setEditText("ICE-AGE ");
    // Only the six letters of ICE-AGE count here. With the anagram search off again, the hyphen
    // and the trailing blank bring it to eight.
    EXPECT_EQ(wordDigits(), "06");
    form().Anagramsearch1->trigger();
    EXPECT_EQ(form().Label1->text(), "Riddle word");
    EXPECT_EQ(wordDigits(), "08");
}

TEST_F(AnagramWindowTest, CombinesWithClueWordsAndCounts)
{
    form().Anagramsearch1->trigger();
    search("TEALS", "thief");
    EXPECT_EQ(GridRows(form()),
              (QList<Row>{{"STEAL", "To take as a thief does"}, {"TALES", "Stories, some told by a thief"}}));
    EXPECT_EQ(form().FoundLabel->text(), "2 found");
    search("teals", "+stor");
    EXPECT_EQ(words(), QStringList{"TALES"});
    EXPECT_EQ(form().FoundLabel->text(), "1 found");
    search("TEALS", "");
    EXPECT_EQ(words(), (QStringList{"LEAST", "SLATE", "STALE", "STEAL", "TALES"}));
    EXPECT_EQ(form().FoundLabel->text(), "5 found");
    search("ÉTÉ", "");
    // Case makes no difference but accents do: the lower case word is found and ETE is not.
    EXPECT_EQ(words(), (QStringList{"ÉTÉ", "été"}));
    search("QQQ", "");
    EXPECT_EQ(form().FoundLabel->text(), "nothing found");
    // The history keeps the input as typed.
    search("t-eals", "");
    EXPECT_EQ(form().ComboBox1->itemText(form().ComboBox1->count() - 1), "t-eals");
    EXPECT_TRUE(folder.readFile("history1").contains("t-eals\r\n"));
}

TEST_F(AnagramWindowTest, TitleClickShowAllAndFilterUpdateTheCount)
{
    form().Anagramsearch1->trigger();
    search("TEALS", "thief");
    // A click on a title searches by that column alone, so the clue still standing in its box no
    // longer limits the result.
    form().RxDBGrid1TitleBtnClick("Word");
    EXPECT_EQ(form().FoundLabel->text(), "5 found");
    form().RxDBGrid1TitleBtnClick("Description");
    EXPECT_EQ(form().FoundLabel->text(), "4 found"); // the clue alone
    form().Showallrecords1Click();
    EXPECT_EQ(form().FoundLabel->text(), QStringLiteral("%1 found").arg(kRows.size()));
    // The second call goes back to the search by word and clue together, hence two records again.
    form().Showallrecords1Click();
    EXPECT_EQ(form().FoundLabel->text(), "2 found");
    {
        // Must be in place before Filter1Click opens its modal dialog, since the test cannot go on
        // to answer it afterwards. The block ends its life once the dialog is done.
        ModalAnswer input(
            QInputDialog::staticMetaObject,
            [](QWidget *w) {
                auto *dialog = static_cast<QInputDialog *>(w);
                dialog->setTextValue("word='T*'");
                dialog->accept();
            },
            ModalAnswer::Every);
        form().Filter1Click();
    }
    // TALES is the only word in the rows that begins with T; " TEAL " begins with a blank.
    EXPECT_EQ(words(), QStringList{"TALES"});
    EXPECT_EQ(form().FoundLabel->text(), "1 found");
}

TEST_F(AnagramWindowTest, TogglingRereadsTheResultOnShow)
{
    search("TEALS", "");
    EXPECT_EQ(form().FoundLabel->text(), "nothing found");
    // No new search is started here: the action alone must apply the other test to the word
    // already entered, and switching back must empty the grid again.
    form().Anagramsearch1->trigger();
    EXPECT_EQ(words(), (QStringList{"LEAST", "SLATE", "STALE", "STEAL", "TALES"}));
    EXPECT_EQ(form().FoundLabel->text(), "5 found");
    form().Anagramsearch1->trigger();
    EXPECT_TRUE(GridRows(form()).isEmpty());
}

TEST_F(AnagramWindowTest, StateKeptWithTheStoredSettings)
{
    form().Anagramsearch1->trigger();
    form().FormClose();
    form_.reset();
    {
        const TProfileFile stored(storedSettings());
        EXPECT_EQ(stored.readString("TMainForm", "AnagramSearch"), "1");
    }
    // The placement file holds placement only.
    const QStringList placement = QDir(folder.path()).entryList({"*.ini"});
    // With no placement file the loop below would check nothing and still pass.
    EXPECT_FALSE(placement.isEmpty());
    for (const QString &name : placement)
        EXPECT_FALSE(folder.readFile(name).contains("AnagramSearch")) << qPrintable(name);

    EXPECT_TRUE(form().Anagramsearch1->isChecked());
    EXPECT_EQ(form().Label1->text(), "Anagram of");
    search("TEALS", "thief");
    EXPECT_EQ(words(), (QStringList{"STEAL", "TALES"}));

    // The second round shows that switching off is stored as "0" over the earlier "1", and that
    // the next window follows it.
    form().Anagramsearch1->trigger();
    form().FormClose();
    form_.reset();
    {
        const TProfileFile stored(storedSettings());
        EXPECT_EQ(stored.readString("TMainForm", "AnagramSearch"), "0");
    }
    EXPECT_FALSE(form().Anagramsearch1->isChecked());
    EXPECT_EQ(form().Label1->text(), "Riddle word");
}

TEST_F(AnagramWindowTest, CutCellShowsItsWholeTextAsTooltip)
{
    form().Showallrecords1Click();
    QTableView *grid = form().RxDBGrid1;
    grid->horizontalHeader()->resizeSection(0, 220);
    QApplication::processEvents();
    // "SLATE" fits its column; its description does not fit the rest of the grid.
    int slate = -1;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        if (grid->model()->index(row, 0).data().toString() == "SLATE")
            slate = row;
    }
    ASSERT_GE(slate, 0);
    // The row has to be inside the viewport, because the hover below aims at the middle of the
    // cell's visible rectangle.
    grid->scrollTo(grid->model()->index(slate, 0));
    QApplication::processEvents();
    const QModelIndex word = grid->model()->index(slate, 0);
    const QModelIndex clue = grid->model()->index(slate, 1);
    EXPECT_EQ(CellTips::TipFor(grid, word), "");
    EXPECT_EQ(CellTips::TipFor(grid, clue),
              "Fine grey rock that splits easily into thin smooth plates, used on roofs");

    // Sends the grid the event a resting mouse would cause and returns the tip shown, or an empty
    // text if there is none. A tip may take a moment to disappear, so the old one is waited out
    // first; otherwise the hover over the word, which expects nothing, would still see the tip of
    // the clue.
    const auto hover = [&](const QModelIndex &index) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
        const QPoint at = grid->visualRect(index).center();
        QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(hover(clue), "Fine grey rock that splits easily into thin smooth plates, used on roofs");
    EXPECT_EQ(hover(word), "");
}

} // namespace
