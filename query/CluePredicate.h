#pragma once

#include "common/Matchers.h"
#include "query/Query.h"
#include "query/QuestionModes.h"

#include <QString>

// The clue words: whole words in any order, "+" for a word's beginning (MatchClue with whole
// words). With accents ignored both sides are compared folded and the kept signatures, made from
// the clues as stored, prove nothing.
class CluePredicate : public QueryPredicate {
public:
    static constexpr QuestionInput Input = QuestionInput::Clue;
    static bool Active(const QuestionModes &m);
    static bool Takes(QStringView text, const QuestionModes &m);
    static QString Tip(const QuestionModes &m);
    static QString Hint(const QuestionModes &m);

    CluePredicate(int field, QStringView query, bool ignoreAccents);
    bool matches(const RecordView &record) const override;
    FilterHint precheck() const override;

private:
    int field_;
    bool fold_;
    ClueMatcher matcher_;
    mutable QString folded_;
};
