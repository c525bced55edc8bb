/*
 * Answers for a fixed list of record slots by looking each one up in the shared store; a row or
 * field out of range gives an empty text or -1.
 */
#include "store/QueryResult.h"

#include "store/RecordStore.h"

QueryResult::QueryResult(std::shared_ptr<const RecordStore> store, std::vector<quint32> rowSlots)
    : store_(std::move(store)), rowSlots_(std::move(rowSlots))
{
}

const std::shared_ptr<const QueryResult> &QueryResult::Empty()
{
    static const std::shared_ptr<const QueryResult> empty = std::make_shared<const QueryResult>();
    return empty;
}

int QueryResult::fieldCount() const
{
    // The shared empty result has no store.
    return store_ ? store_->fieldCount() : 0;
}

int QueryResult::fieldIndex(const QString &name) const
{
    for (int f = 0; f < fieldCount(); ++f) {
        if (store_->fields().at(f).name.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    return -1;
}

QString QueryResult::fieldText(int row, int field) const
{
    if (row < 0 || row >= count() || field < 0 || field >= fieldCount())
        return QString();
    const quint32 slot = rowSlots_[size_t(row)];
    // The key is not among the stored texts, so it is written out from the ids.
    if (field == store_->keyField())
        return QString::number(store_->ids()[slot]);
    return store_->text(slot, field).toString();
}

qint64 QueryResult::id(int row) const
{
    if (row < 0 || row >= count())
        return -1;
    return store_->ids()[rowSlots_[size_t(row)]];
}
