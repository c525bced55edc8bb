#pragma once

class QFont;
class QTableView;
class QWidget;

// Gives a grid a font, with rows as high as that font needs.
void SetGridFont(QTableView *grid, const QFont &font);
// "Change font": the font dialog loaded with the grid's font; the grid takes the answer when
// confirmed and is repainted either way.
void ChooseGridFont(QTableView *grid, QWidget *parent);
