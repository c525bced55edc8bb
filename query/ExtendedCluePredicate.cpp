/*
 * Tests one field of a record against a clue query read once by the matcher, and passes on the
 * signature bits the matcher demands so that records lacking them can be ruled out first.
 */
#include "query/ExtendedCluePredicate.h"

#include "store/RecordView.h"

ExtendedCluePredicate::ExtendedCluePredicate(int field, QStringView query, bool ignoreAccents)
    : field_(field), matcher_(query, ignoreAccents)
{
}

bool ExtendedCluePredicate::matches(const RecordView &record) const
{
    return field_ >= 0 && matcher_.matches(record.text(field_));
}

FilterHint ExtendedCluePredicate::precheck() const
{
    FilterHint h;
    // With no bits and no alternatives demanded an empty hint is returned, which rules out
    // nothing. Unlike the word predicates, ignored accents do not empty it here.
    if (field_ < 0 || (matcher_.requiredSignature() == 0 && matcher_.requiredDetail() == 0 &&
                       matcher_.requiredAlternatives().empty()))
        return h;
    h.add(ClueBitsCheck{.field = field_,
                        .signature = matcher_.requiredSignature(),
                        .detail = matcher_.requiredDetail(),
                        .whole = matcher_.requiredWhole()});
    ClueOptionsCheck options{.field = field_, .groups = {}};
    // Each group keeps its options together, since a record needs only one of them: A|B must not
    // become a demand for both.
    for (const auto &group : matcher_.requiredAlternatives()) {
        std::vector<ClueOptionsCheck::Option> alternatives;
        for (const ExtendedClueMatcher::SignatureOption &o : group)
            alternatives.push_back({o.required, o.detail, o.whole});
        options.groups.push_back(std::move(alternatives));
    }
    if (!options.groups.empty())
        h.add(std::move(options));
    return h;
}

bool ExtendedCluePredicate::Active(const QuestionModes &m)
{
    return m.extended;
}

bool ExtendedCluePredicate::Takes(QStringView, const QuestionModes &)
{
    return true;
}

QString ExtendedCluePredicate::Tip(const QuestionModes &)
{
    return QStringLiteral("Whole words in any order, +WORD a word's beginning, -WORD not this word, "
                          "\"TWO WORDS\" next to each other, A|B either word");
}

QString ExtendedCluePredicate::Hint(const QuestionModes &)
{
    return QStringLiteral("clue: -not \"a b\" a|b");
}
