/*
 * Tests one field of a record against an anagram query read once by the matcher, and turns the
 * matcher's letter limits into a pre-check that may pass a record matches() still refuses.
 */
#include "query/ExtendedAnagramPredicate.h"

#include "store/RecordView.h"

ExtendedAnagramPredicate::ExtendedAnagramPredicate(int field, QStringView query, bool ignoreAccents)
    : field_(field), fold_(ignoreAccents), matcher_(query, ignoreAccents)
{
}

bool ExtendedAnagramPredicate::matches(const RecordView &record) const
{
    // A negative field matches nothing, and the record is then not read.
    return field_ >= 0 && matcher_.matches(record.text(field_));
}

FilterHint ExtendedAnagramPredicate::precheck() const
{
    FilterHint h;
    if (fold_ || field_ < 0)
        return h;
    h.add(LettersCheck{.field = field_, .min = matcher_.minLetters(), .max = matcher_.maxLetters()});
    // The low 26 bits stand for A to Z. With no letter required and all 26 allowed this check
    // could refuse nothing, so only the letter count is left.
    if (matcher_.requiredLetterBits() != 0 || matcher_.allowedLetterBits() != 0x3FFFFFFu)
        h.add(AnagramCheck{.field = field_,
                           .key = matcher_.requiredLetterBits() & 0x3FFFFFFu,
                           .count = false,
                           .allowed = matcher_.allowedLetterBits()});
    return h;
}

bool ExtendedAnagramPredicate::Active(const QuestionModes &m)
{
    return m.anagram;
}

bool ExtendedAnagramPredicate::Takes(QStringView, const QuestionModes &)
{
    return true;
}

QString ExtendedAnagramPredicate::Tip(const QuestionModes &)
{
    return QStringLiteral("Letters in any order: * or ? any letter, @ a vowel, # a consonant, "
                          "[ABC] one of these, (ABC) letters that may be used, % any more letters");
}

QString ExtendedAnagramPredicate::Hint(const QuestionModes &)
{
    return QStringLiteral("*? any  @ vowel  # consonant  [AB]  (ABC) may use  % more");
}
