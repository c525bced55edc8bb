/*
 * Answers tooltip events over a grid with the full text of a cell that is cut short. The filter
 * sits on the viewport, whose coordinates are the ones indexAt expects, and eventFilter passes the
 * cell found there to TipFor, which relies on the measuring in TextFits.
 */
#include "controls/CellTips.h"

#include "controls/Hints.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QStyle>
#include <QTableView>
#include <QToolTip>

CellTips::CellTips(QTableView *grid) : QObject(grid->viewport()), grid_(grid)
{
    grid->viewport()->installEventFilter(this);
}

bool CellTips::TextFits(const QTableView *grid, const QModelIndex &index)
{
    // Outside the cells there is nothing to cut, so TipFor gives no tip.
    if (!index.isValid())
        return true;
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return true;
    const QVariant fontData = index.data(Qt::FontRole);
    const QFont font = fontData.isValid() ? fontData.value<QFont>() : grid->font();
    // The item delegate keeps this margin on both sides of the text, and the grid line takes a pixel.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    // A 100-pixel cell with grid lines and a margin of 3 leaves 100 - 1 - 6 = 93 pixels for the
    // text.
    const int room = grid->visualRect(index).width() - (grid->showGrid() ? 1 : 0) - 2 * margin;
    return QFontMetrics(font).horizontalAdvance(text) <= room;
}

QString CellTips::TipFor(const QTableView *grid, const QModelIndex &index)
{
    return TextFits(grid, index) ? QString() : index.data(Qt::DisplayRole).toString();
}

bool CellTips::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || watched != grid_->viewport())
        return QObject::eventFilter(watched, event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = grid_->indexAt(help->pos());
    const QString tip = TipFor(grid_, index);
    if (tip.isEmpty()) {
        // Takes away a tip still showing from the previous cell.
        QToolTip::hideText();
        event->ignore();
    } else {
        // A whole clue takes longer to read than a button's hint.
        QToolTip::showText(help->globalPos(), tip, grid_->viewport(), grid_->visualRect(index),
                           HintHidePause + 40 * int(tip.size()));
    }
    // Handled in both cases, so the view's own tooltip handling does not run as well.
    return true;
}
