#include "store/TDataSource.h"

TDataSource::TDataSource(TTableDBF *table, const QStringList &fieldNames, QObject *parent)
    : QAbstractTableModel(parent), table_(table), names_(fieldNames)
{
    for (int i = 0; i < names_.size(); ++i)
        fields_.append(-1);
    if (table_) {
        connect(table_, &TTableDBF::viewChanged, this, &TDataSource::rebuild);
        connect(table_, &TTableDBF::currentChanged, this, &TDataSource::currentRowChanged);
    }
    rebuild();
}

void TDataSource::rebuild()
{
    beginResetModel();
    rows_ = table_ && table_->active() ? table_->recordCount() : 0;
    for (int i = 0; i < names_.size(); ++i)
        fields_[i] = table_ ? table_->fieldIndex(names_.at(i)) : -1;
    endResetModel();
    emit currentRowChanged(currentRow());
}

int TDataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int TDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(names_.size());
}

QVariant TDataSource::data(const QModelIndex &index, int role) const
{
    if (!table_ || !index.isValid() || index.row() >= rows_ || index.column() >= names_.size())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const int field = fields_.at(index.column());
    return field < 0 ? QVariant() : QVariant(table_->rowFieldText(index.row(), field));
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
