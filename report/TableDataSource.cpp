/*
 * Feeds a report row by row from a query result, looking up each field name once and keeping its
 * column index. Made over a table, it holds an empty result until first() runs, which also drops
 * the kept indexes, since they belong to the previous result. Stepping moves only the row number
 * here; the table's own position changes in finish() alone.
 */
#include "report/TableDataSource.h"

#include "store/QueryResult.h"
#include "store/TTableDBF.h"

TTableDataSource::TTableDataSource(TTableDBF *table) : table_(table), result_(QueryResult::Empty()) {}

TTableDataSource::TTableDataSource(std::shared_ptr<const QueryResult> result)
    : result_(result ? std::move(result) : QueryResult::Empty())
{
}

bool TTableDataSource::active() const
{
    if (table_ != nullptr)
        return table_->active();
    return result_->store() != nullptr;
}

void TTableDataSource::first()
{
    row_ = 0;
    if (table_ != nullptr) {
        result_ = table_->active() ? table_->result() : QueryResult::Empty();
        fields_.clear();
    }
}

void TTableDataSource::next()
{
    // Stops at the row count, so further calls past the end leave eof() true.
    if (row_ < result_->count())
        ++row_;
}

bool TTableDataSource::eof() const
{
    return row_ >= result_->count();
}

QString TTableDataSource::fieldText(const QString &field) const
{
    auto found = fields_.constFind(field);
    if (found == fields_.cend()) {
        const int index = result_->fieldIndex(field);
        if (index < 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(field));
        found = fields_.insert(field, index);
    }
    return result_->fieldText(row_, *found);
}

void TTableDataSource::finish()
{
    if (table_ != nullptr && table_->active() && !table_->isEmpty())
        table_->last();
}
