/*
 * Checks that hovering over a table cell shows its text as a tip only when the column cuts that
 * text off. A visible table holds a short, a long and an empty text, and hover reports the tip
 * that a help event brings up. Column widths are derived from the measured text, so the tests
 * don't depend on the widths of the font in use.
 */
#include "controls/CellTips.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

class CellTipsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setColumnCount(1);
        model.appendRow(new QStandardItem(QStringLiteral("CAT")));
        model.appendRow(
            new QStandardItem(QStringLiteral("A domestic animal kept for company and for catching mice")));
        model.appendRow(new QStandardItem(QString()));
        grid.setModel(&model);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(23);
        grid.setFont(font);
        grid.resize(400, 200);
        new CellTips(&grid);
        grid.show();
        // Lets the layout finish, because hover takes its point from the cell's visible rectangle.
        QApplication::processEvents();
    }

    QString hover(int row)
    {
        QToolTip::hideText();
        // A tip may linger after hideText, and a leftover would be taken for the new one.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
        const QModelIndex index = model.index(row, 0);
        const QPoint at = grid.visualRect(index).center();
        QHelpEvent help(QEvent::ToolTip, at, grid.viewport()->mapToGlobal(at));
        // Sent straight to the viewport, so no mouse movement or wake-up delay is involved.
        QApplication::sendEvent(grid.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    QStandardItemModel model;
    // Declared after the model, so it is destroyed first and never outlives its data.
    QTableView grid;
};

TEST_F(CellTipsTest, OnlyCutTextGetsATip)
{
    const int needed = QFontMetrics(grid.font()).horizontalAdvance(model.index(1, 0).data().toString());
    grid.setColumnWidth(0, needed / 2);
    EXPECT_FALSE(CellTips::TextFits(&grid, model.index(1, 0)));
    EXPECT_TRUE(CellTips::TextFits(&grid, model.index(0, 0)));
    EXPECT_TRUE(CellTips::TextFits(&grid, model.index(2, 0)));
    EXPECT_EQ(hover(1), model.index(1, 0).data().toString());
    EXPECT_EQ(hover(0), "");
    EXPECT_EQ(hover(2), "");
}

TEST_F(CellTipsTest, FollowsTheColumnWidthAndTheFont)
{
    const QModelIndex long_ = model.index(1, 0);
    const int needed = QFontMetrics(grid.font()).horizontalAdvance(long_.data().toString());
    // Wide enough with room for the margins: no tip; a few pixels short of the text: a tip.
    grid.setColumnWidth(0, needed + 40);
    EXPECT_TRUE(CellTips::TextFits(&grid, long_));
    grid.setColumnWidth(0, needed - 2);
    EXPECT_FALSE(CellTips::TextFits(&grid, long_));
    // A smaller font makes it fit again.
    QFont small = grid.font();
    small.setPixelSize(11);
    grid.setFont(small);
    EXPECT_TRUE(CellTips::TextFits(&grid, long_));
    EXPECT_EQ(hover(1), "");
}

} // namespace
