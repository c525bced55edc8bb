/*
 * Keeps one table of question kinds and answers from it which kind reads a text, how its predicate
 * is made and what the inputs say about syntax. The choice and the making are separate steps:
 * WordKind or ClueKind walks the table for the first kind that fits, and MakePredicate then uses
 * the kind as an index into it.
 */
#include "query/QuestionKinds.h"

#include "common/TextUtils.h"

#include "query/AnagramPredicate.h"
#include "query/CluePredicate.h"
#include "query/EnumerationPredicate.h"
#include "query/ExtendedAnagramPredicate.h"
#include "query/ExtendedCluePredicate.h"
#include "query/ExtendedPatternPredicate.h"
#include "query/PatternPredicate.h"

#include <array>

namespace {

// A kind's entry, made from its predicate type: which input it reads, in which modes it may, and
// whether it takes a given text; how it is made; what it says of its syntax.
struct Kind {
    QuestionKind kind;
    QuestionInput input;
    bool (*active)(const QuestionModes &);
    bool (*takes)(QStringView text, const QuestionModes &);
    PredicatePtr (*make)(int field, QStringView text, bool ignoreAccents);
    QString (*tip)(const QuestionModes &);
    QString (*hint)(const QuestionModes &);
};

// Fills an entry from the static members of P, so a predicate type lacking one of them fails to
// compile here.
template <QuestionKind K, typename P> constexpr Kind Entry()
{
    return {K,
            P::Input,
            &P::Active,
            &P::Takes,
            [](int field, QStringView text, bool ignoreAccents) -> PredicatePtr {
                return std::make_shared<const P>(field, text, ignoreAccents);
            },
            &P::Tip,
            &P::Hint};
}

// The registration: one line a kind, in the order of QuestionKind.
constexpr std::array kKinds = {
    Entry<QuestionKind::Pattern, PatternPredicate>(),
    Entry<QuestionKind::Enumeration, EnumerationPredicate>(),
    Entry<QuestionKind::ExtendedPattern, ExtendedPatternPredicate>(),
    Entry<QuestionKind::Anagram, AnagramPredicate>(),
    Entry<QuestionKind::ExtendedAnagram, ExtendedAnagramPredicate>(),
    Entry<QuestionKind::ClueWords, CluePredicate>(),
    Entry<QuestionKind::ExtendedClueWords, ExtendedCluePredicate>(),
};

// The loop alone would miss an entry left off the end: with six of the seven kinds each still sits
// at its own index, but 6 differs from Count, which is 7.
constexpr bool InOrder()
{
    for (size_t i = 0; i < kKinds.size(); ++i) {
        if (kKinds[i].kind != QuestionKind(i))
            return false;
    }
    return kKinds.size() == size_t(QuestionKind::Count);
}
static_assert(InOrder(), "every kind of question is registered once, in the order of QuestionKind");

// The modes are asked before the text. When no kind takes the text, the input's plain kind is
// returned even if the modes rule it out, so the caller gets a valid index.
QuestionKind FirstTaking(QuestionInput input, QStringView text, const QuestionModes &modes)
{
    for (const Kind &k : kKinds) {
        if (k.input == input && k.active(modes) && k.takes(text, modes))
            return k.kind;
    }
    return input == QuestionInput::Word ? QuestionKind::Pattern : QuestionKind::ClueWords;
}

QString Joined(QuestionInput input, const QuestionModes &modes, QString (*Kind::*part)(const QuestionModes &),
               const QString &between)
{
    QString out;
    for (const Kind &k : kKinds) {
        // The text is not consulted, so several kinds of one input can each add their part.
        if (k.input != input || !k.active(modes))
            continue;
        const QString text = (k.*part)(modes);
        // Skipped before the separator is added, so a kind without a part leaves no stray one.
        if (text.isEmpty())
            continue;
        if (!out.isEmpty())
            out += between;
        out += text;
    }
    return out;
}

} // namespace

QuestionKind WordKind(QStringView text, bool anagram, bool extended, bool ignoreAccents)
{
    // Letters compare as the records hold them, however they were typed.
    const QString composed = ComposedText(text.toString());
    return FirstTaking(QuestionInput::Word, composed, {anagram, extended, ignoreAccents});
}

QuestionKind ClueKind(bool extended)
{
    return FirstTaking(QuestionInput::Clue, QStringView(), {false, extended, false});
}

PredicatePtr MakePredicate(QuestionKind kind, int field, QStringView text, bool ignoreAccents)
{
    // The composed text is a temporary that lives until make returns; a predicate must copy what
    // it keeps of the view.
    return kKinds[size_t(kind)].make(field, ComposedText(text.toString()), ignoreAccents);
}

QString InputTip(QuestionInput input, const QuestionModes &modes)
{
    return Joined(input, modes, &Kind::tip, QStringLiteral("; "));
}

QString InputHint(QuestionInput input, const QuestionModes &modes)
{
    return Joined(input, modes, &Kind::hint, QStringLiteral("  "));
}
