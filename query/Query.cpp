#include "query/Query.h"

#include "store/RecordView.h"
#include "store/TTableDBF.h"

#include <utility>

Query::Query(QString order, std::vector<PredicatePtr> predicates, bool prechecks)
    : order_(std::move(order)), predicates_(std::move(predicates)), prechecks_(prechecks)
{
}

bool Query::matches(const RecordView &record) const
{
    if (predicates_.empty())
        return false;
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
    if (into.signatureField < 0 && more.signatureField >= 0) {
        into.signatureField = more.signatureField;
        into.required = more.required;
        into.detailRequired = more.detailRequired;
        into.anyOf = more.anyOf;
        into.wholeRequired = more.wholeRequired;
    }
    if (into.lengthField < 0 && more.lengthField >= 0) {
        into.lengthField = more.lengthField;
        into.length = more.length;
    }
    if (into.headField < 0 && more.headField >= 0) {
        into.headField = more.headField;
        into.head = more.head;
        into.headMask = more.headMask;
    }
    if (into.anagramField < 0 && more.anagramField >= 0) {
        into.anagramField = more.anagramField;
        into.anagramKey = more.anagramKey;
        into.anagramCount = more.anagramCount;
        into.anagramAllowed = more.anagramAllowed;
    }
    if (into.lettersField < 0 && more.lettersField >= 0) {
        into.lettersField = more.lettersField;
        into.minLetters = more.minLetters;
        into.maxLetters = more.maxLetters;
        into.firstLetter = more.firstLetter;
        into.lastLetter = more.lastLetter;
        into.sameEnds = more.sameEnds;
    }
}
