/*
 * Matches a record whose field holds the query's letters in any order. One matcher, built in the
 * constructor, serves both matches and the letter key given to precheck; a negative field matches
 * nothing and adds no check.
 */
#include "query/AnagramPredicate.h"

#include "common/ExtendedAnagram.h"

#include "store/RecordView.h"

// The flag goes unread: Active is already false when accents are ignored.
AnagramPredicate::AnagramPredicate(int field, QStringView letters, bool) : field_(field), matcher_(letters) {}

bool AnagramPredicate::matches(const RecordView &record) const
{
    return field_ >= 0 && matcher_.matches(record.text(field_));
}

FilterHint AnagramPredicate::precheck() const
{
    FilterHint h;
    if (field_ < 0)
        return h;
    h.add(AnagramCheck{.field = field_, .key = matcher_.requiredKey()});
    return h;
}

bool AnagramPredicate::Active(const QuestionModes &m)
{
    return m.anagram && !m.ignoreAccents;
}

bool AnagramPredicate::Takes(QStringView text, const QuestionModes &)
{
    return !UsesExtendedAnagramSyntax(text);
}

QString AnagramPredicate::Tip(const QuestionModes &)
{
    return QString();
}

QString AnagramPredicate::Hint(const QuestionModes &)
{
    return QString();
}
