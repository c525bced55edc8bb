#pragma once

#include "common/ExtendedClue.h"
#include "query/Query.h"
#include "query/QuestionModes.h"

// The extended clue words (ExtendedClueMatcher): exclusions, phrases, alternatives. The kept
// signatures check what every match must hold, as the matcher tells it.
class ExtendedCluePredicate : public QueryPredicate {
public:
    static constexpr QuestionInput Input = QuestionInput::Clue;
    static bool Active(const QuestionModes &m);
    static bool Takes(QStringView text, const QuestionModes &m);
    static QString Tip(const QuestionModes &m);
    static QString Hint(const QuestionModes &m);

    // Throws EPatternError for a query that cannot be read.
    ExtendedCluePredicate(int field, QStringView query, bool ignoreAccents);
    bool matches(const RecordView &record) const override;
    FilterHint precheck() const override;

private:
    int field_;
    ExtendedClueMatcher matcher_;
};
