#pragma once

#include <QObject>

class QModelIndex;
class QTableView;

// Hovering a grid cell whose text the grid cuts short shows the whole text as its tooltip.
class CellTips : public QObject {
    Q_OBJECT
public:
    // Owned by the grid's viewport.
    explicit CellTips(QTableView *grid);

    // Whether the cell's display text fits its cell without being cut.
    static bool TextFits(const QTableView *grid, const QModelIndex &index);
    // The tooltip for the cell: its whole text when cut, else empty.
    static QString TipFor(const QTableView *grid, const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *grid_;
};
