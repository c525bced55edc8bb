/*
 * Serves the open table's rows to a Qt view as a read-only grid, one column for each entry of the
 * field list. The table's viewChanged signal resets the model, which recounts the rows and drops
 * the cached field numbers; cells are then read from the table as the view asks for them.
 */
#include "search/WordGridModel.h"

#include "store/TTableDBF.h"

TWordGridModel::TWordGridModel(TTableDBF *table, QStringList fields, QObject *parent)
    : QAbstractTableModel(parent), table_(table), fields_(std::move(fields))
{
    connect(table_, &TTableDBF::viewChanged, this, &TWordGridModel::tableChanged);
    tableChanged();
}

void TWordGridModel::tableChanged()
{
    beginResetModel();
    fieldIndexes_.clear();
    // The count is kept until the next viewChanged; a closed table counts as 0 rows.
    rows_ = table_->active() ? table_->recordCount() : 0;
    endResetModel();
}

int TWordGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int TWordGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(fields_.size());
}

int TWordGridModel::columnField(int column) const
{
    // Field numbers are looked up for all columns at the first cell read after a reset. data()
    // calls this only while the table is active; column must lie within fields_.
    if (fieldIndexes_.empty()) {
        for (const QString &name : fields_)
            fieldIndexes_.push_back(table_->fieldIndex(name));
    }
    return fieldIndexes_[size_t(column)];
}

QVariant TWordGridModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_ || !table_->active())
        return {};
    const int field = columnField(index.column());
    // A negative field number gives an empty cell.
    if (field < 0)
        return {};
    return table_->rowFieldText(index.row(), field);
}

QVariant TWordGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= fields_.size())
        return {};
    return fields_[section];
}

Qt::ItemFlags TWordGridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QString TWordGridModel::fieldName(int column) const
{
    return column >= 0 && column < fields_.size() ? fields_[column] : QString();
}
