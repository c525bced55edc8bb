#pragma once

#include "common/Matchers.h"
#include "query/Query.h"
#include "query/QuestionModes.h"

#include <QString>

// The word pattern: "*" any one character, the length as typed (MatchPattern). With accents
// ignored both sides are compared folded, and the kept lengths and heads, made from the texts as
// stored, prove nothing.
class PatternPredicate : public QueryPredicate {
public:
    static constexpr QuestionInput Input = QuestionInput::Word;
    static bool Active(const QuestionModes &m);
    static bool Takes(QStringView text, const QuestionModes &m);
    static QString Tip(const QuestionModes &m);
    static QString Hint(const QuestionModes &m);

    PatternPredicate(int field, QStringView pattern, bool ignoreAccents);
    bool matches(const RecordView &record) const override;
    FilterHint precheck() const override;

private:
    int field_;
    bool fold_;
    PatternMatcher matcher_;
    quint32 head_ = 0; // the pattern's fixed characters among its first four
    quint32 headMask_ = 0;
    mutable QString folded_;
};
