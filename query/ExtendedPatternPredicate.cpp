/*
 * Tests one field of a record against a letter pattern read once by the matcher, and offers the
 * letter count and the outer letters the pattern fixes as a pre-check.
 */
#include "query/ExtendedPatternPredicate.h"

#include "store/RecordView.h"

ExtendedPatternPredicate::ExtendedPatternPredicate(int field, QStringView pattern, bool ignoreAccents)
    : field_(field), fold_(ignoreAccents), matcher_(pattern, ignoreAccents)
{
}

bool ExtendedPatternPredicate::matches(const RecordView &record) const
{
    return field_ >= 0 && matcher_.matches(record.text(field_));
}

FilterHint ExtendedPatternPredicate::precheck() const
{
    FilterHint h;
    if (fold_ || field_ < 0)
        return h;
    LettersCheck letters{.field = field_, .min = matcher_.minLetters(), .max = matcher_.maxLetters()};
    const QString head = matcher_.fixedHead();
    // The first letter is checked only when the pattern fixes it and its code is under 0x100;
    // otherwise letters.first keeps its default and the test is left to matches(). The last letter
    // follows the same rule.
    if (!head.isEmpty() && head[0].unicode() < 0x100)
        letters.first = head[0].unicode();
    const QString tail = matcher_.fixedTail();
    if (!tail.isEmpty() && tail.back().unicode() < 0x100)
        letters.last = tail.back().unicode();
    letters.sameEnds = matcher_.sameEnds();
    h.add(letters);
    return h;
}

bool ExtendedPatternPredicate::Active(const QuestionModes &m)
{
    // Anagram mode wins when both are on, so that a word query is not read as a pattern too.
    return m.extended && !m.anagram;
}

bool ExtendedPatternPredicate::Takes(QStringView, const QuestionModes &)
{
    return true;
}

QString ExtendedPatternPredicate::Tip(const QuestionModes &)
{
    return QStringLiteral("* or ? one letter, @ a vowel, # a consonant, [ABC] [A-F] [^ABC] one of a set, "
                          "1-9 the same letter wherever the digit is, % any number of letters; "
                          "blanks and punctuation in words are skipped");
}

QString ExtendedPatternPredicate::Hint(const QuestionModes &)
{
    return QStringLiteral("*? letter  @ vowel  # consonant  [A-F] [^A]  1-9 same  % any");
}
