/*
 * Puts a record to a list of predicates, all of which must accept it, and gathers their cheap
 * pre-checks into one hint.
 */
#include "query/Query.h"

#include "store/RecordView.h"
#include "store/TTableDBF.h"

#include <utility>
#include <variant>

Query::Query(QString order, std::vector<PredicatePtr> predicates, bool prechecks)
    : order_(std::move(order)), predicates_(std::move(predicates)), prechecks_(prechecks)
{
}

bool Query::matches(const RecordView &record) const
{
    // Without this the loop below would find nothing to refuse and accept every record.
    if (predicates_.empty())
        return false;
    // The first refusal ends the test, so later predicates never read that record.
    for (const PredicatePtr &p : predicates_) {
        if (!p->matches(record))
            return false;
    }
    return true;
}

bool Query::matches(const TTableDBF &table) const
{
    return !predicates_.empty() && matches(table.currentRecord());
}

FilterHint Query::precheck() const
{
    FilterHint hint;
    if (!prechecks_)
        return hint;
    // A predicate decides for the query only where it is the whole test.
    if (predicates_.size() == 1)
        return predicates_.front()->precheck();
    for (const PredicatePtr &p : predicates_)
        MergePrecheck(hint, p->precheck());
    return hint;
}

void MergePrecheck(FilterHint &into, const FilterHint &more)
{
    // The visit gives add the check's own type, which a variant hides.
    for (const LaneCheck &check : more.checks)
        std::visit([&](const auto &c) { into.add(c); }, check);
}
