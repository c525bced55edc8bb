#include "report/TableDataSource.h"

#include "store/TTableDBF.h"

TTableDataSource::TTableDataSource(TTableDBF *table) : table_(table) {}

bool TTableDataSource::active() const
{
    return table_ != nullptr && table_->active();
}

void TTableDataSource::first()
{
    row_ = 0;
    rows_ = active() ? table_->recordCount() : 0;
}

void TTableDataSource::next()
{
    if (row_ < rows_)
        ++row_;
}

bool TTableDataSource::eof() const
{
    return row_ >= rows_;
}

QString TTableDataSource::fieldText(const QString &field) const
{
    auto found = fields_.constFind(field);
    if (found == fields_.cend()) {
        const int index = table_->fieldIndex(field);
        if (index < 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(field));
        found = fields_.insert(field, index);
    }
    return table_->rowFieldText(row_, *found);
}

void TTableDataSource::finish()
{
    if (active() && !table_->isEmpty())
        table_->last();
}
