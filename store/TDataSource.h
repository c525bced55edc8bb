#pragma once

#include "store/TTableDBF.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

#include <memory>

class QueryResult;

// The rows of a table object or of one result, for a grid: one column per field name given,
// each cell read from the result when the grid asks for it. Over a table it follows the table:
// rebuilt rows reset the model to the table's new result, a moved cursor is announced by
// currentRowChanged. Over a result it shows those rows, whatever the table does next.
class TDataSource : public QAbstractTableModel {
    Q_OBJECT
public:
    TDataSource(TTableDBF *table, const QStringList &fieldNames, QObject *parent = nullptr);
    TDataSource(std::shared_ptr<const QueryResult> result, const QStringList &fieldNames,
                QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    TTableDBF *table() const { return table_; }
    // The rows shown; never null.
    const std::shared_ptr<const QueryResult> &result() const { return result_; }
    const QStringList &fieldNames() const { return names_; }
    int currentRow() const; // -1 over a result

signals:
    void currentRowChanged(int row);

private:
    void rebuild();
    void findFields();

    QPointer<TTableDBF> table_;
    std::shared_ptr<const QueryResult> result_;
    QStringList names_;
    QList<int> fields_; // the result's field positions, -1 for a name it lacks
};
