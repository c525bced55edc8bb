#pragma once

#include "store/FilterHint.h"
#include "store/RecordQuestion.h"

#include <QString>

#include <memory>
#include <vector>

class RecordView;
class TTableDBF;

// One kind of question about a record: an exact test over the record's texts, and a cheap
// pre-check over what the table keeps per record that never rules out a record the test accepts.
class QueryPredicate {
public:
    virtual ~QueryPredicate() = default;
    virtual bool matches(const RecordView &record) const = 0;
    // The lanes this kind can check before its test; the empty hint checks nothing.
    virtual FilterHint precheck() const { return {}; }
};

using PredicatePtr = std::shared_ptr<const QueryPredicate>;

// A question as the table runs it: an order (an index name) and the predicates a record must all
// pass. A query that holds no predicate accepts nothing, as the record filter of an index without
// a test does. Immutable once built, so a result made from it stays what it was.
class Query : public RecordQuestion {
public:
    Query(QString order, std::vector<PredicatePtr> predicates, bool prechecks = true);

    const QString &order() const { return order_; }
    bool matches(const RecordView &record) const;
    bool accepts(const RecordView &record) const override { return matches(record); }
    bool acceptsNothing() const override { return predicates_.empty(); }
    // The table's current record (see TTableDBF::currentRecord).
    bool matches(const TTableDBF &table) const;
    // The predicates' pre-checks together; a lane asked for by two of them keeps the first's,
    // since leaving a check out never loses a record. Empty while pre-checks are off.
    FilterHint precheck() const override;
    bool prechecks() const { return prechecks_; }

private:
    QString order_;
    std::vector<PredicatePtr> predicates_;
    bool prechecks_ = true;
};

// Adds `more`'s lanes to `into` where `into` has none of that kind; `decides` stays as it is.
void MergePrecheck(FilterHint &into, const FilterHint &more);
