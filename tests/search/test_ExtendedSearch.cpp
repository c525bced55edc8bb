/*
 * Drives the search window through its anagram, extended and ignore-accents modes, then asks a
 * SearchSession the same kind of questions with no window at all. The fixture writes a fixed word
 * table, removes stored settings and builds the window on first use; tests set the two inputs, run
 * the search handler and compare the sorted words left in the grid. Modes are switched through the
 * menu actions, and a toggle rereads the result at once. Dropping the window and asking for it
 * again acts as a program restart.
 */
#include "support/WindowTestSupport.h"

#include "controls/TDFWImageButton.h"
#include "search/MainUnit.h"
#include "search/SearchSession.h"
#include "settings/FormStorage.h"
#include "settings/ProfileFile.h"
#include "store/TTableDBF.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Expected results list every match, so a new row can break distant tests: CUT, for instance,
// would join the answers to C%T. Several rows are near misses of each other, such as STEAL,
// STEALS, TALES and SLATED.
const QList<Row> kRows = {
    {"LEVEL", "Flat and even"},
    {"RADAR", "Detection by radio"},
    {"ABBA", "Father"},
    {"AAAA", "Screams"},
    {"ICE CREAM", "Frozen dessert"},
    {"ICE-CREAM", "Frozen, hyphenated"},
    {"CARPET", "Floor cover"},
    {"CAT", "Small pet"},
    {"STEAL", "To take as a thief does"},
    {"STEALS", "Takes as a thief does"},
    {"TALES", "Stories, some told by a thief"},
    {"SLATED", "Criticised"},
    {"ÉTÉ", "Summer in French"},
    {"STRAßE", "German street"},
    {"PIANIST", "Plays the piano"},
    {"CAFÉ", "Coffee house, café"},
    {"10000", "Ten thousand"},
};

class ExtendedWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.createTable(kRows);
        // A settings file left by an interrupted run would start the window with modes already
        // checked.
        QFile::remove(storedSettings());
    }
    void TearDown() override
    {
        // The window goes before the file, so that nothing it may still write while closing
        // outlives the test.
        form_.reset();
        QFile::remove(storedSettings());
    }

    static QString storedSettings()
    {
        // The storage itself is asked for its file name, so the tests follow it if the naming rule
        // changes.
        TFormStorage probe(nullptr, QStringLiteral("TMainForm"), nullptr);
        return probe.fileName();
    }

    // Builds the window on first call and reuses it afterwards. After form_.reset() the next call
    // makes a new window that reads the stored settings again, which the restart test relies on.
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

    void type(const QString &word, const QString &clue)
    {
        form().ComboBox1->setEditText(word);
        form().ComboBox2->setEditText(clue);
    }

    // Calls the click handler directly, so an exception from a failed search would reach the test;
    // the unreadable pattern test uses ClickButton to get the message box instead.
    QStringList search(const QString &word, const QString &clue)
    {
        type(word, clue);
        form().DFWImageButton1Click();
        return words();
    }

    // Sorted: which rows, not their order, is what these tests look at.
    QStringList words()
    {
        QStringList list;
        for (const Row &r : GridRows(form()))
            list << r.word;
        // Sorting goes by character code, so expected lists must be written that way: the space
        // puts ICE CREAM before ICE-CREAM.
        list.sort();
        return list;
    }

    ProgramFolder folder;
    QuestionAnswers questions;
    std::unique_ptr<TMainForm> form_;
};

TEST_F(ExtendedWindowTest, EntriesFollowAnagramSearchAndStartUnchecked)
{
    const QList<QAction *> actions = form().PopupMenu1->actions();
    const qsizetype anagram = actions.indexOf(form().Anagramsearch1);
    ASSERT_GE(anagram, 0);
    // Guards the two reads after the anagram entry, which would otherwise run past the end of the
    // list.
    ASSERT_LT(anagram + 2, actions.size());
    EXPECT_EQ(actions[anagram + 1], form().Extendedsearch1);
    EXPECT_EQ(actions[anagram + 2], form().Ignoreaccents1);
    for (QAction *a : {form().Extendedsearch1, form().Ignoreaccents1}) {
        EXPECT_TRUE(a->isCheckable()) << qPrintable(a->text());
        EXPECT_FALSE(a->isChecked()) << qPrintable(a->text());
    }
    EXPECT_EQ(form().Extendedsearch1->text(), "Extended search");
    EXPECT_EQ(form().Ignoreaccents1->text(), "Ignore accents");
    EXPECT_FALSE(form().ModeHint->isVisible());
}

// The caption, the hint band and the tooltips as the modes combine.
TEST_F(ExtendedWindowTest, CaptionHintAndTipsFollowTheModes)
{
    struct Case {
        bool anagram;
        bool extended;
        bool accents;
        QString caption;
        QString hintHas; // empty: the band is hidden
        QString wordTipHas;
        QString clueTipHas;
    };
    // The first case equals the start state, so its setChecked calls change nothing and it checks
    // the texts set at start-up. Anagram decides the caption even when extended is on too.
    const QList<Case> cases = {
        {false, false, false, "Riddle word", "", "length must match", "+"},
        {false, true, false, "Pattern", "1-9", "% any number", "-WORD"},
        {true, false, false, "Anagram of", "(ABC)", "(ABC) letters that may be used", "+"},
        {true, true, false, "Anagram of", "-not", "% any more", "\"TWO WORDS\""},
        {true, false, true, "Anagram of", "É = E", "(ABC)", "+"},
        {false, false, true, "Riddle word", "É = E", "length must match", "+"},
        {false, true, true, "Pattern", "É = E", "1-9", "A|B"},
    };
    for (const Case &c : cases) {
        form().Anagramsearch1->setChecked(c.anagram);
        form().Extendedsearch1->setChecked(c.extended);
        form().Ignoreaccents1->setChecked(c.accents);
        EXPECT_EQ(form().Label1->text(), c.caption);
        // isVisible is true only when the whole window is shown, which form() has seen to.
        EXPECT_EQ(form().ModeHint->isVisible(), !c.hintHas.isEmpty()) << qPrintable(c.caption);
        if (!c.hintHas.isEmpty()) {
            EXPECT_TRUE(form().ModeHint->text().contains(c.hintHas)) << qPrintable(form().ModeHint->text());
        }
        EXPECT_TRUE(form().ComboBox1->toolTip().contains(c.wordTipHas))
            << qPrintable(form().ComboBox1->toolTip());
        EXPECT_TRUE(form().ComboBox2->toolTip().contains(c.clueTipHas))
            << qPrintable(form().ComboBox2->toolTip());
        // One line: the band never wraps.
        EXPECT_FALSE(form().ModeHint->text().contains(QLatin1Char('\n')));
        // A text wider than the band would be cut off, so its width is measured in the band's own
        // font.
        EXPECT_LE(form().ModeHint->fontMetrics().horizontalAdvance(form().ModeHint->text()),
                  form().ModeHint->width());
    }
}

// One search in each mode, and what the count says of it.
TEST_F(ExtendedWindowTest, OneSearchPerMode)
{
    const MessageBoxes boxes;
    form().Extendedsearch1->trigger();
    // Equal digits stand for equal letters: LEVEL reads as L=1, E=2, V=3, and RADAR as R=1, A=2,
    // D=3.
    EXPECT_EQ(search("12321", ""), (QStringList{"LEVEL", "RADAR"}));
    // Different digits need different letters, so AAAA is not found.
    EXPECT_EQ(search("1221", ""), QStringList{"ABBA"});
    EXPECT_EQ(search("ICE%", ""), (QStringList{"ICE CREAM", "ICE-CREAM"}));
    EXPECT_EQ(search("%IST", ""), QStringList{"PIANIST"});
    EXPECT_EQ(search("C%T", ""), (QStringList{"CARPET", "CAT"}));
    // Three clues hold "thief"; the minus drops STEALS, whose clue begins with "Takes", but not
    // STEAL, which only has "take".
    EXPECT_EQ(search("", "thief -takes"), (QStringList{"STEAL", "TALES"}));
    // The quoted words must stand together: TALES has "by a thief" and falls out.
    EXPECT_EQ(search("", "\"as a thief\""), (QStringList{"STEAL", "STEALS"}));
    EXPECT_EQ(form().FoundLabel->text(), "2 found");
    EXPECT_EQ(search("", "father|screams"), (QStringList{"AAAA", "ABBA"}));

    form().Anagramsearch1->trigger();
    // The percent sign allows further letters beyond the five: STEALS adds an S and SLATED a D.
    EXPECT_EQ(search("TEALS%", ""), (QStringList{"SLATED", "STEAL", "STEALS", "TALES"}));
    // Letters in brackets may be used once each, so STEALS fails for want of a second S.
    EXPECT_EQ(search("(TEALS)", "thief"), (QStringList{"STEAL", "TALES"}));

    type("", "");
    // Both modes were on, so these two triggers switch them off and the third leaves only Ignore
    // accents on.
    form().Anagramsearch1->trigger();
    form().Extendedsearch1->trigger();
    form().Ignoreaccents1->trigger();
    EXPECT_EQ(search("ETE", ""), QStringList{"ÉTÉ"});
    // The sharp s counts as two letters here: seven typed letters find a word of six, although a
    // plain pattern must match in length.
    EXPECT_EQ(search("STRASSE", ""), QStringList{"STRAßE"});
    EXPECT_EQ(search("", "cafe"), QStringList{"CAFÉ"});
    form().Ignoreaccents1->trigger();
    EXPECT_TRUE(search("ETE", "").isEmpty());
    EXPECT_EQ(boxes.count(), 0);
}

// A toggle reads the result on show the new way without a search: the history stays as it was.
TEST_F(ExtendedWindowTest, TogglingRereadsTheResultWithoutWritingTheHistory)
{
    EXPECT_TRUE(search("C%T", "").isEmpty());
    // Read after the search, which may write the history itself; from here on only toggles follow,
    // and they must not change it.
    const QByteArray history = folder.readFile("history1");
    form().Extendedsearch1->trigger();
    EXPECT_EQ(words(), (QStringList{"CARPET", "CAT"}));
    EXPECT_EQ(form().FoundLabel->text(), "2 found");
    form().ComboBox1->setEditText("ETE");
    form().Extendedsearch1->trigger();
    EXPECT_TRUE(words().isEmpty());
    EXPECT_EQ(folder.readFile("history1"), history);
    // A text the new mode cannot read: its message, and no row of the old result stays. A quote
    // is punctuation to the plain clue words and opens a phrase to the extended ones.
    EXPECT_EQ(search("", "\"thief"), (QStringList{"STEAL", "STEALS", "TALES"}));
    const QByteArray asked = folder.readFile("history2");
    {
        const MessageBoxes boxes;
        form().Extendedsearch1->activate(QAction::Trigger);
        // Waiting keeps the test independent of whether the box appears before activate returns.
        ASSERT_TRUE(WaitUntil([&] { return boxes.count() == 1; }));
        EXPECT_TRUE(boxes.texts().front().startsWith("Clue not understood:"))
            << qPrintable(boxes.texts().front());
    }
    // The mode stays switched on even though the clue could not be read.
    EXPECT_EQ(form().Label1->text(), "Pattern");
    EXPECT_TRUE(words().isEmpty());
    EXPECT_EQ(folder.readFile("history2"), asked);
}

// Title clicks, show all and the free filter with an extended question, as with a plain one.
TEST_F(ExtendedWindowTest, TitleClickShowAllAndFilterKeepTheMode)
{
    form().Extendedsearch1->trigger();
    search("C%T", "pet");
    EXPECT_EQ(words(), QStringList{"CAT"});
    // The title click asks by word alone: the clue "pet" no longer counts, so CARPET comes back,
    // still matched by the extended pattern.
    form().RxDBGrid1TitleBtnClick("Word");
    EXPECT_EQ(words(), (QStringList{"CARPET", "CAT"}));
    form().Showallrecords1Click();
    EXPECT_EQ(form().FoundLabel->text(), QStringLiteral("%1 found").arg(kRows.size()));
    // The second call turns show all off and asks with both inputs again, which brings back CAT
    // alone.
    form().Showallrecords1Click();
    EXPECT_EQ(words(), QStringList{"CAT"});
}

// A pattern that cannot be read: its message, an empty grid, and the history written.
TEST_F(ExtendedWindowTest, UnreadablePatternLeavesTheGridEmptyAndWritesTheHistory)
{
    form().Extendedsearch1->trigger();
    // Fills the grid first, so that the empty grid below proves the old rows were removed.
    EXPECT_EQ(search("C%T", ""), (QStringList{"CARPET", "CAT"}));
    type("ABC[DE", "");
    const MessageBoxes boxes;
    ClickButton(form().DFWImageButton1);
    ASSERT_TRUE(WaitUntil([&] { return boxes.count() == 1; }));
    // Positions count from 1: the bracket is the fourth character of ABC[DE.
    EXPECT_EQ(boxes.texts().front(), "Pattern not understood: '[' is not closed at 4.");
    EXPECT_TRUE(words().isEmpty());
    EXPECT_TRUE(folder.readFile("history1").contains("ABC[DE\r\n"));
    // The same text is a plain pattern with the entry off.
    form().Extendedsearch1->trigger();
    EXPECT_TRUE(search("ABC[DE", "").isEmpty());
    // Still the one message from before: in plain mode the bracket raises no error.
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(ExtendedWindowTest, StateKeptAcrossARestart)
{
    form().Extendedsearch1->trigger();
    form().Ignoreaccents1->trigger();
    // FormClose comes before the reset, so the settings are stored by the time the file is read
    // below.
    form().FormClose();
    form_.reset();
    {
        const TProfileFile stored(storedSettings());
        EXPECT_EQ(stored.readString("TMainForm", "ExtendedSearch"), "1");
        EXPECT_EQ(stored.readString("TMainForm", "IgnoreAccents"), "1");
        EXPECT_EQ(stored.readString("TMainForm", "AnagramSearch"), "0");
    }
    EXPECT_TRUE(form().Extendedsearch1->isChecked());
    EXPECT_TRUE(form().Ignoreaccents1->isChecked());
    EXPECT_EQ(form().Label1->text(), "Pattern");
    EXPECT_TRUE(form().ModeHint->isVisible());
    // Needs both restored modes: the percent sign is extended syntax, and E matches É only with
    // accents ignored.
    EXPECT_EQ(search("ET%", ""), QStringList{"ÉTÉ"});
    // A second round with one mode off shows that a stored 1 is also turned back into 0.
    form().Ignoreaccents1->trigger();
    form().FormClose();
    form_.reset();
    {
        const TProfileFile stored(storedSettings());
        EXPECT_EQ(stored.readString("TMainForm", "ExtendedSearch"), "1");
        EXPECT_EQ(stored.readString("TMainForm", "IgnoreAccents"), "0");
    }
    EXPECT_FALSE(form().Ignoreaccents1->isChecked());
}

// The session asks without a window: the modes, the order and the steps of the search command.
TEST(SearchSession, AsksWithoutAWindow)
{
    ProgramFolder folder;
    folder.createTable(kRows);
    TTableDBF table;
    table.setTableName(folder.file("kwirdel.db"));
    table.setFiltered(true);
    table.open();
    SearchSession session(table);
    session.attach();
    int histories = 0;
    // Sets both inputs, searches and returns the rows the table then shows. The callback passed to
    // search only counts its calls here.
    const auto ask = [&](const QString &word, const QString &clue) {
        session.setWord(word);
        session.setClue(clue);
        session.search([&] { ++histories; });
        QStringList list;
        for (int row = 0; row < table.recordCount(); ++row)
            list << table.rowFieldText(row, table.fieldIndex("Word"));
        list.sort();
        return list;
    };
    session.setModes(false, true, false);
    EXPECT_EQ(session.wordCaption(), "Pattern");
    EXPECT_EQ(ask("#@#", ""), QStringList{"CAT"});
    // The order follows the question: word alone uses byWord, while word and clue together use
    // byWordDescription.
    EXPECT_EQ(table.indexName(), "byWord");
    EXPECT_EQ(ask("C%", "pet|cover"), (QStringList{"CARPET", "CAT"}));
    EXPECT_EQ(table.indexName(), "byWordDescription");
    // A range running backwards is refused, and with no window to show a message the exception
    // reaches the caller.
    EXPECT_THROW(ask("[Z-A]", ""), EKwirdelError);
    EXPECT_EQ(table.recordCount(), 0);
    // Three searches, three calls: the callback ran for the refused pattern too, so it comes
    // before the error is thrown.
    EXPECT_EQ(histories, 3);
    session.setModes(true, false, false);
    EXPECT_EQ(session.wordCaption(), "Anagram of");
    // S and T are required and E, A, L may be used, so CAT fails for lack of an S.
    EXPECT_EQ(ask("ST(EAL)", ""), (QStringList{"STEAL", "TALES"}));
}

} // namespace
