/*
 * Serves a grid's cells out of a shared QueryResult, translating each column to a field position
 * found once per result. Over a table, viewChanged leads to rebuild, which swaps the result and
 * the positions inside one model reset; over a fixed result they are set once in the constructor.
 */
#include "store/TDataSource.h"

#include "store/QueryResult.h"

TDataSource::TDataSource(TTableDBF *table, const QStringList &fieldNames, QObject *parent)
    : QAbstractTableModel(parent), table_(table), result_(QueryResult::Empty()), names_(fieldNames)
{
    if (table_) {
        connect(table_, &TTableDBF::viewChanged, this, &TDataSource::rebuild);
        connect(table_, &TTableDBF::currentChanged, this, &TDataSource::currentRowChanged);
    }
    rebuild();
}

TDataSource::TDataSource(std::shared_ptr<const QueryResult> result, const QStringList &fieldNames,
                         QObject *parent)
    : QAbstractTableModel(parent), result_(result ? std::move(result) : QueryResult::Empty()),
      names_(fieldNames)
{
    findFields();
}

void TDataSource::findFields()
{
    // Keeps one entry per name, -1 included, so a column number indexes names_ and fields_ alike.
    fields_.clear();
    for (const QString &name : names_)
        fields_.append(result_->fieldIndex(name));
}

void TDataSource::rebuild()
{
    beginResetModel();
    // A closed or destroyed table gives the empty result, so result_ is never null.
    result_ = table_ && table_->active() ? table_->result() : QueryResult::Empty();
    findFields();
    endResetModel();
    // A reset makes views forget their current row, so the cursor is announced after it.
    emit currentRowChanged(currentRow());
}

int TDataSource::rowCount(const QModelIndex &parent) const
{
    // Rows have no children: a valid parent has none.
    return parent.isValid() ? 0 : result_->count();
}

int TDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(names_.size());
}

QVariant TDataSource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= result_->count() || index.column() >= names_.size())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const int field = fields_.at(index.column());
    return field < 0 ? QVariant() : QVariant(result_->fieldText(index.row(), field));
}

QVariant TDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < names_.size())
        return names_.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

int TDataSource::currentRow() const
{
    return table_ && table_->active() ? table_->recNo() : -1;
}
