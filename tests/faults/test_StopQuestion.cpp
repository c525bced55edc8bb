// A question that runs long can be stopped, and what was on show before stays on show.

#include "support/WindowTestSupport.h"

#include "common/Errors.h"
#include "search/BusyStop.h"
#include "search/MainUnit.h"
#include "store/QueryResult.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Pads the number to four digits so that the words sort as their numbers do: i = 7 gives CAT0007
// with "Clue 7". A count of 0 gives an empty list.
QList<Row> ManyRows(int count)
{
    QList<Row> rows;
    for (int i = 0; i < count; ++i)
        rows.append(
            {QStringLiteral("CAT%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Clue %1").arg(i)});
    return rows;
}

// Reads by row number and does not step with next(), as the cursor's place is itself compared
// later.
QStringList Words(const TTableDBF &table)
{
    QStringList words;
    const std::shared_ptr<const QueryResult> r = table.result();
    for (int row = 0; row < r->count(); ++row)
        words << table.rowFieldText(row, table.fieldIndex(WordTable::WordField));
    return words;
}

TEST(StopQuestion, AStoppedPassLeavesTheRowsAndTheOrderAsTheyWere)
{
    ProgramFolder folder(ManyRows(400));
    TTableDBF table;
    table.setTableName(folder.tablePath());
    table.open();
    // The filter below captures this by reference, so a later assignment changes what it accepts
    // without attaching a new handler.
    QString pattern = QStringLiteral("CAT001");
    table.setOnFilterRecord([&](TTableDBF &t, bool &accept) {
        accept = t.fieldText(t.fieldIndex(WordTable::WordField)).startsWith(pattern);
    });
    table.setIndexName(WordTable::ByWord);
    table.setFiltered(true);
    // One step on, so that a cursor sent back to the first row would show in recNo().
    table.next();
    const QStringList before = Words(table);
    // CAT001 begins CAT0010 to CAT0019, ten of the 400 words.
    ASSERT_EQ(before.size(), 10);
    const int rowBefore = table.recNo();

    int polls = 0;
    // The first ask answers no and the second yes, so the stop falls on a pass already under way.
    table.setOnPassPoll([&] { return ++polls >= 2; });
    // Now every word fits, so rows taken over from a stopped pass would differ from the ten kept
    // in `before`.
    pattern = QStringLiteral("CAT");
    const struct {
        const char *what;
        std::function<void()> change;
    } changes[] = {
        {"order", [&] { table.setIndexName(WordTable::ByDescription); }},
        {"filtering", [&] { table.setFiltered(true); }},
        {"free filter", [&] { table.setFilter(QStringLiteral("word='CAT*'")); }},
        {"question",
         [&] {
             table.setQuestion(WordTable::ByWordDescription, [](TTableDBF &, bool &accept) { accept = true; },
                               {});
         }},
    };
    for (const auto &c : changes) {
        // Without this the count would still stand at 2 or more, and the next change would be
        // stopped at its first ask.
        polls = 0;
        EXPECT_THROW(c.change(), EQuestionStopped) << c.what;
        EXPECT_EQ(Words(table), before) << c.what;
        EXPECT_EQ(table.recNo(), rowBefore) << c.what;
        EXPECT_EQ(table.indexName(), WordTable::ByWord) << c.what;
        EXPECT_TRUE(table.filter().isEmpty()) << c.what;
        EXPECT_TRUE(table.hasOnFilterRecord()) << c.what;
    }

    // Nothing is left stopped: the same change goes through once no stop is asked for.
    table.setOnPassPoll({});
    table.setIndexName(WordTable::ByDescription);
    // The pattern is still CAT, which all 400 words begin with.
    EXPECT_EQ(table.recordCount(), 400);
}

class StopWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table has to be in the folder before the form is made on it. Its words run from
        // CAT0000 to CAT2999.
        folder.createTable(ManyRows(3000));
        form = std::make_unique<TMainForm>(folder.path());
        form->show();
        QApplication::processEvents();
    }

    // The window's own pass, made slow enough that a question takes many seconds: the table asks
    // whether to stop once every 64 records, and each ask waits a while first.
    void slowDown()
    {
        // 3000 records make about 46 asks of 120 ms, some five and a half seconds, so a timer set
        // for 900 ms fires well inside the pass.
        form->TableDBF1->setOnPassPoll([this] {
            visited += 64;
            QThread::msleep(120);
            return form->BusyStop1->poll();
        });
    }
    void speedUp()
    {
        form->TableDBF1->setOnPassPoll([this] { return form->BusyStop1->poll(); });
    }

    ProgramFolder folder;
    // Declared after the folder, so it is destroyed first, while the folder still exists.
    std::unique_ptr<TMainForm> form;
    int visited = 0;
};

TEST_F(StopWindowTest, EscStopsASearchAndTheLastResultStays)
{
    form->ComboBox1->setEditText(QStringLiteral("CAT0001"));
    form->DFWImageButton1Click();
    const QList<Row> shown = GridRows(*form);
    ASSERT_EQ(shown.size(), 1);
    const QString found = form->FoundLabel->text();

    slowDown();
    form->ComboBox1->setEditText(QStringLiteral("CAT****"));
    bool indicatorShown = false;
    // Typing meanwhile reaches no input; Esc, wherever it is pressed, stops the question.
    QTimer::singleShot(150, form.get(), [this] { QTest::keyClick(form->ComboBox1->lineEdit(), Qt::Key_X); });
    // Set before the click, because the click does not return until the question ends; the timer
    // has to fire from within it.
    QTimer::singleShot(900, form.get(), [&] {
        indicatorShown = form->BusyStop1->indicator() != nullptr;
        QTest::keyClick(form->ComboBox1->lineEdit(), Qt::Key_Escape);
    });
    EXPECT_THROW(form->DFWImageButton1Click(), EQuestionStopped);
    EXPECT_TRUE(indicatorShown);
    EXPECT_LT(visited, 3000);
    EXPECT_EQ(GridRows(*form), shown);
    EXPECT_EQ(form->FoundLabel->text(), found);
    // The X typed during the pass would have made this CAT****X.
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("CAT****"));
    EXPECT_EQ(form->BusyStop1->indicator(), nullptr);

    // The next question runs whole.
    speedUp();
    // The input still holds CAT****, so this is the stopped question asked again, and all 3000
    // words fit it.
    form->DFWImageButton1Click();
    EXPECT_EQ(GridRows(*form).size(), 3000);
}

TEST_F(StopWindowTest, TheStopButtonStopsATitleClick)
{
    form->ComboBox1->setEditText(QStringLiteral("CAT00*1"));
    form->DFWImageButton1Click();
    const QList<Row> shown = GridRows(*form);
    // The star stands for one character: CAT0001, CAT0011 and so on to CAT0091.
    ASSERT_EQ(shown.size(), 10);

    slowDown();
    QTimer::singleShot(900, form.get(), [this] {
        QWidget *indicator = form->BusyStop1->indicator();
        // A failure here leaves only the lambda; the button is then not clicked, and the expected
        // throw below fails too.
        ASSERT_NE(indicator, nullptr);
        QTest::mouseClick(form->BusyStop1->stopButton(), Qt::LeftButton);
    });
    EXPECT_THROW(form->RxDBGrid1TitleBtnClick(WordTable::DescriptionField), EQuestionStopped);
    EXPECT_LT(visited, 3000);
    EXPECT_EQ(GridRows(*form), shown);
    EXPECT_EQ(form->TableDBF1->indexName(), WordTable::ByWord);
}

} // namespace
