#pragma once

#include "common/ExtendedAnagram.h"
#include "query/Query.h"
#include "query/QuestionModes.h"

// The anagram family over a word's letters (ExtendedAnagramMatcher): sets, vowels, optional
// letters, "%". Checked first on the letters lane (how many) and the kept letter keys (which of
// A-Z every match holds); with accents ignored the stored letters prove nothing.
class ExtendedAnagramPredicate : public QueryPredicate {
public:
    static constexpr QuestionInput Input = QuestionInput::Word;
    static bool Active(const QuestionModes &m);
    static bool Takes(QStringView text, const QuestionModes &m);
    static QString Tip(const QuestionModes &m);
    static QString Hint(const QuestionModes &m);

    // Throws EPatternError for a query that cannot be read.
    ExtendedAnagramPredicate(int field, QStringView query, bool ignoreAccents);
    bool matches(const RecordView &record) const override;
    FilterHint precheck() const override;

private:
    int field_;
    bool fold_;
    ExtendedAnagramMatcher matcher_;
};
