/*
 * Sets a table's font together with its row height, either directly or from the font dialog, where
 * cancelling keeps the old font.
 */
#include "controls/GridFont.h"

#include <QFontDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

void SetGridFont(QTableView *grid, const QFont &font)
{
    grid->setFont(font);
    // The font's height plus 4 pixels of room: a height of 16 gives rows of 20.
    grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
}

void ChooseGridFont(QTableView *grid, QWidget *parent)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, grid->font(), parent);
    if (ok)
        SetGridFont(grid, font);
    grid->viewport()->update();
}
