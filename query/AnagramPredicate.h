#pragma once

#include "common/Matchers.h"
#include "query/Query.h"
#include "query/QuestionModes.h"

// The letters of the word in any order, "*" any one letter (AnagramMatcher), checked first on
// the kept letter keys.
class AnagramPredicate : public QueryPredicate {
public:
    static constexpr QuestionInput Input = QuestionInput::Word;
    static bool Active(const QuestionModes &m);
    static bool Takes(QStringView text, const QuestionModes &m);
    static QString Tip(const QuestionModes &m);
    static QString Hint(const QuestionModes &m);

    AnagramPredicate(int field, QStringView letters, bool ignoreAccents = false);
    bool matches(const RecordView &record) const override;
    FilterHint precheck() const override;

private:
    int field_;
    AnagramMatcher matcher_;
};
