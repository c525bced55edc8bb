/*
 * Puts a query to a table, or has it show every record, and returns the table's result.
 */
#include "query/RunQuery.h"

#include "query/Query.h"
#include "store/TTableDBF.h"

std::shared_ptr<const QueryResult> RunQuery(TTableDBF &table, std::shared_ptr<const Query> query)
{
    // Taken first, because the next line moves query away.
    const QString order = query->order();
    table.setQuestion(order, std::move(query));
    return table.result();
}

std::shared_ptr<const QueryResult> ShowEveryRecord(TTableDBF &table, const QString &order)
{
    table.showEveryRecord(order);
    return table.result();
}
