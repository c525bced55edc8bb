#include "query/QuestionKinds.h"

#include "common/ExtendedAnagram.h"
#include "common/TextUtils.h"

#include "query/AnagramPredicate.h"
#include "query/CluePredicate.h"
#include "query/ExtendedAnagramPredicate.h"
#include "query/ExtendedCluePredicate.h"
#include "query/ExtendedPatternPredicate.h"
#include "query/PatternPredicate.h"

#include <array>

namespace {

using Factory = PredicatePtr (*)(int field, QStringView text, bool ignoreAccents);

template <typename P> PredicatePtr Make(int field, QStringView text, bool ignoreAccents)
{
    return std::make_shared<const P>(field, text, ignoreAccents);
}

PredicatePtr MakeAnagram(int field, QStringView text, bool)
{
    return std::make_shared<const AnagramPredicate>(field, text);
}

// The registration: one line per kind, in the enumeration's order.
constexpr std::array<Factory, 6> kFactories = {
    &Make<PatternPredicate>, &Make<ExtendedPatternPredicate>, &MakeAnagram, &Make<ExtendedAnagramPredicate>,
    &Make<CluePredicate>,    &Make<ExtendedCluePredicate>,
};

} // namespace

QuestionKind WordKind(QStringView text, bool anagram, bool extended, bool ignoreAccents)
{
    if (anagram)
        return !ignoreAccents && !UsesExtendedAnagramSyntax(ComposedText(text.toString()))
                   ? QuestionKind::Anagram
                   : QuestionKind::ExtendedAnagram;
    return extended ? QuestionKind::ExtendedPattern : QuestionKind::Pattern;
}

QuestionKind ClueKind(bool extended)
{
    return extended ? QuestionKind::ExtendedClueWords : QuestionKind::ClueWords;
}

PredicatePtr MakePredicate(QuestionKind kind, int field, QStringView text, bool ignoreAccents)
{
    // Letters compare as the records hold them, however they were typed.
    return kFactories[size_t(kind)](field, ComposedText(text.toString()), ignoreAccents);
}
