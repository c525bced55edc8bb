#pragma once

#include "common/Matchers.h"
#include "query/Query.h"

// The letters of the word in any order, "*" any one letter (AnagramMatcher), checked first on
// the kept letter keys.
class AnagramPredicate : public QueryPredicate {
public:
    AnagramPredicate(int field, QStringView letters);
    bool matches(const RecordView &record) const override;
    FilterHint precheck() const override;

private:
    int field_;
    AnagramMatcher matcher_;
};
