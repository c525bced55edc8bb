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
    if (field_ < 0 || (matcher_.requiredSignature() == 0 && matcher_.requiredDetail() == 0 &&
                       matcher_.requiredAlternatives().empty()))
        return h;
    h.signatureField = field_;
    h.required = matcher_.requiredSignature();
    h.detailRequired = matcher_.requiredDetail();
    h.wholeRequired = matcher_.requiredWhole();
    for (const auto &group : matcher_.requiredAlternatives()) {
        std::vector<FilterHint::ClueOption> options;
        for (const ExtendedClueMatcher::SignatureOption &o : group)
            options.push_back(FilterHint::ClueOption{o.required, o.detail, o.whole});
        h.anyOf.push_back(std::move(options));
    }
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
