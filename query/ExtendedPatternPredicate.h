#pragma once

#include "common/ExtendedPattern.h"
#include "query/Query.h"
#include "query/QuestionModes.h"

// The extended word pattern over a word's letters (ExtendedPatternMatcher). The raw length of a
// stored word is not its number of letters, so its pre-check reads the letters lane instead: the
// number of letters and the first one. With accents ignored a letter may stand for two, so
// nothing is checked before the test.
class ExtendedPatternPredicate : public QueryPredicate {
public:
    static constexpr QuestionInput Input = QuestionInput::Word;
    static bool Active(const QuestionModes &m);
    static bool Takes(QStringView text, const QuestionModes &m);
    static QString Tip(const QuestionModes &m);
    static QString Hint(const QuestionModes &m);

    // Throws EPatternError for a pattern that cannot be read.
    ExtendedPatternPredicate(int field, QStringView pattern, bool ignoreAccents);
    bool matches(const RecordView &record) const override;
    FilterHint precheck() const override;

private:
    int field_;
    bool fold_;
    ExtendedPatternMatcher matcher_;
};
