#pragma once

#include "store/TTableDBF.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

// The rows a table object shows, for a grid: one column per field name given, each cell read
// from the table when the grid asks for it. Follows the table: rebuilt rows reset the model, a
// moved cursor is announced by currentRowChanged.
class TDataSource : public QAbstractTableModel {
    Q_OBJECT
public:
    TDataSource(TTableDBF *table, const QStringList &fieldNames, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    TTableDBF *table() const { return table_; }
    const QStringList &fieldNames() const { return names_; }
    int currentRow() const;

signals:
    void currentRowChanged(int row);

private:
    void rebuild();

    QPointer<TTableDBF> table_;
    QStringList names_;
    QList<int> fields_; // the table's field positions, -1 for a name it lacks
    int rows_ = 0;
};
