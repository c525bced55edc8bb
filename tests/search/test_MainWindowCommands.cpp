/*
 * Runs the commands of the main search window and checks what the user would notice: the exit
 * question, message boxes, the grid's rows, the clipboard and the table file. The window tests
 * share a fixture that fills the table with five records; where a command asks something, the
 * answer is set beforehand. Objects that catch message boxes must likewise exist before the
 * command runs. The last test does without the window and tries the copy text on a model over an
 * open table.
 */
#include "support/CoreTestSupport.h"
#include "support/WindowTestSupport.h"

#include "app/WindowServices.h"
#include "common/DataFolder.h"
#include "common/TextUtils.h"
#include "controls/RecordCopy.h"
#include "search/MainUnit.h"
#include "store/TDataSource.h"
#include "store/TTableDBF.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

namespace {

// The pattern C*T finds CAT, COT and CUT, whose stored order is also the alphabetical one. ACT is
// the last record, at row 4.
const QList<Row> kWords = {
    {"CAT", "Small domestic animal"}, {"COT", "Bed for a baby"},  {"CUT", "Wound made by a knife"},
    {"DOG", "Domestic animal"},       {"ACT", "Deed, performed"},
};

class MainWindowCommands : public MainWindowTest {
protected:
    MainWindowCommands() : MainWindowTest(kWords) {}
};

// A close asked by the window manager (Alt+F4) reaches the platform window, which hands it on to
// the widget as a spontaneous close event.
TEST_F(MainWindowCommands, CloseFromTheWindowManagerAsksTheExitQuestion)
{
    TMainForm &f = form();
    search("C*T");
    ASSERT_NE(f.windowHandle(), nullptr);
    // Answer 2 keeps the window open and answer 1 lets it go. The refusal comes twice to show that
    // a new request after a refused one asks again.
    const struct {
        int answer;
        bool staysOpen;
    } cases[] = {{2, true}, {2, true}, {1, false}};
    int asked = 0;
    for (const auto &c : cases) {
        questions.answer(c.answer);
        QCloseEvent request;
        // The event goes to the QWindow and not to the form, so it takes the path of a request
        // from outside; that is why the window handle must not be null.
        QCoreApplication::sendEvent(f.windowHandle(), &request);
        QApplication::processEvents();
        ++asked;
        EXPECT_EQ(questions.asked(), asked);
        EXPECT_EQ(questions.questions().value(asked - 1), QStringLiteral("Exit. Are you sure?"));
        EXPECT_EQ(f.isVisible(), c.staysOpen) << "answer " << c.answer;
    }
    // A refused close leaves the result as it was; the accepted one saved the placement.
    EXPECT_TRUE(
        folder.exists(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".ini"));
}

TEST_F(MainWindowCommands, CloseButtonAsksOnceOnly)
{
    questions.answer(1);
    form().DFWImageButton4Click();
    EXPECT_EQ(questions.asked(), 1);
    EXPECT_FALSE(form().isVisible());
}

// While it lives the process runs as an ordinary user when it is the superuser, for whom the
// permission bits of a folder would not count; an ordinary user stays as it is.
class OrdinaryUser {
public:
    // The group ids change before the user ids: once the effective user is no longer 0, the
    // process may not take on a new group. If the first call fails the second is not tried, and
    // switched_ stays false.
    OrdinaryUser()
    {
        if (geteuid() != 0)
            return;
        // The saved ids stay the superuser's, so the destructor can come back.
        switched_ = setresgid(65534, 65534, 0) == 0 && setresuid(65534, 65534, 0) == 0;
    }
    ~OrdinaryUser()
    {
        // The user ids come back first, so that the group ids are set by the superuser again. An
        // object that switched nothing undoes nothing.
        if (switched_) {
            [[maybe_unused]] const int u = setresuid(0, 0, 0);
            [[maybe_unused]] const int g = setresgid(0, 0, 0);
        }
    }
    // False when a superuser could not be switched; the permission bits would then prove nothing.
    bool usable() const { return switched_ || geteuid() != 0; }

private:
    bool switched_ = false;
};

TEST_F(MainWindowCommands, PackOnATableThatCannotBeWrittenSaysWhy)
{
    search("C*T");
    const QList<Row> before = GridRows(form());
    ASSERT_EQ(before.size(), 3);
    const QByteArray stored = folder.readFile("kwirdel.db");
    // In a run by the superuser the bits are changed before the switch and restored after the
    // inner block, because the user switched to does not own the folder and could not change them.
    SetWritable(folder.path(), false);
    QStringList texts;
    {
        // Declared ahead of the boxes and so destroyed after them; the texts are copied out while
        // the boxes still exist.
        const OrdinaryUser user;
        ASSERT_TRUE(user.usable());
        const MessageBoxes boxes;
        questions.answer(1);
        form().Pack1Click();
        texts = boxes.texts();
        EXPECT_EQ(GridRows(form()), before);
        EXPECT_EQ(WaitDepth(), 0);
    }
    SetWritable(folder.path(), true);
    ASSERT_EQ(texts.size(), 1);
    const QString path = QFileInfo(folder.file("kwirdel.db")).canonicalFilePath();
    EXPECT_TRUE(texts.front().startsWith("Table cannot be written: " + path)) << texts.front().toStdString();
    EXPECT_TRUE(texts.front().contains("its folder cannot be written")) << texts.front().toStdString();
    EXPECT_EQ(folder.readFile("kwirdel.db"), stored);
}

TEST_F(MainWindowCommands, PackThatWorksSaysNothing)
{
    search("C*T");
    const MessageBoxes boxes;
    questions.answer(1);
    form().Pack1Click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(GridRows(form()).size(), 3);
}

// Help ------------------------------------------------------------------------------------------

TEST_F(MainWindowCommands, HelpWithoutItsPageSaysWhichFileIsMissing)
{
    const QString page = FindProgramFile(ExecutableDir(), HelpFileName);
    ASSERT_FALSE(QFileInfo::exists(page)) << "the test program has no help page beside it";
    const MessageBoxes boxes;
    form().DFWImageButton2Click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().front().contains(page)) << boxes.texts().front().toStdString();
}

// Copy word -------------------------------------------------------------------------------------

TEST_F(MainWindowCommands, GridKeysAndMenuCopyTheCurrentRecordsWord)
{
    search("C*T");
    QTableView *grid = form().RxDBGrid1;
    const QList<Row> rows = GridRows(form());
    ASSERT_EQ(rows.size(), 3);
    ASSERT_NE(form().GridCopy, nullptr);
    QStringList entries;
    for (const QAction *action : form().GridCopy->menu()->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Copy word", "Copy word and clue"}));

    // The row number serves both the grid and the list of rows: Ctrl+C on row 1 gives COT,
    // Ctrl+Shift+C on row 0 gives CAT, a tab and its clue.
    const struct {
        const char *how;
        int row;
        int column; // the cell that is current: the clue column copies the word all the same
        std::function<void()> act;
        bool withClue;
    } cases[] = {
        {"Ctrl+C", 1, 1, [&] { QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier); }, false},
        {"Ctrl+C", 2, 0, [&] { QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier); }, false},
        {"Ctrl+Shift+C", 0, 1,
         [&] { QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier); }, true},
        {"menu Copy word", 2, 1, [&] { form().GridCopy->copyWordAction()->trigger(); }, false},
        {"menu Copy word and clue", 1, 0, [&] { form().GridCopy->copyRecordAction()->trigger(); }, true},
    };
    for (const auto &c : cases) {
        grid->setFocus();
        grid->setCurrentIndex(form().DataSource1->index(c.row, c.column));
        // A known text goes in first, so a command that copies nothing cannot pass on what an
        // earlier case left.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        c.act();
        const Row &row = rows.at(c.row);
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  c.withClue ? row.word + "\t" + row.description : row.word)
            << c.how;
    }
}

TEST_F(MainWindowCommands, CopyWithoutACurrentRecordLeavesTheClipboard)
{
    search("X*X");
    ASSERT_TRUE(GridRows(form()).isEmpty());
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    form().RxDBGrid1->setFocus();
    QTest::keyClick(form().RxDBGrid1, Qt::Key_C, Qt::ControlModifier);
    // The key and the direct call both meet an empty grid; the result false says that nothing was
    // copied.
    EXPECT_FALSE(form().GridCopy->copy(false));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST_F(MainWindowCommands, CtrlCInTheWordInputStillCopiesItsSelection)
{
    search("C*T");
    // With a record current in the grid, the clipboard would hold CAT if the grid took the key
    // meant for the input.
    form().RxDBGrid1->setCurrentIndex(form().DataSource1->index(0, 0));
    QLineEdit *edit = form().ComboBox1->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("C*T"));
}

TEST(RecordCopyText, WordOrWordTabClue)
{
    ProgramFolder folder(kWords);
    TTableDBF table;
    table.setTableName(folder.tablePath());
    table.open();
    const TDataSource model(&table, {QStringLiteral("Word"), QStringLiteral("Description")});
    // Five records give rows 0 to 4, so 5 is just past the end and -1 is no row at all; both yield
    // an empty text. The columns 0 and 1 passed below are the word and the clue, in the order the
    // model lists them.
    const struct {
        int row;
        bool withClue;
        const char *expected;
    } cases[] = {
        {0, false, "CAT"},
        {0, true, "CAT\tSmall domestic animal"},
        {4, true, "ACT\tDeed, performed"},
        {5, false, ""},
        {-1, true, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RecordCopyText(model, c.row, 0, 1, c.withClue), QString::fromUtf8(c.expected)) << c.row;
}

} // namespace
