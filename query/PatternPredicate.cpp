#include "query/PatternPredicate.h"

#include "common/LetterFold.h"
#include "common/TextUtils.h"
#include "store/RecordView.h"

namespace {

QString Prepared(QStringView pattern, bool fold)
{
    return fold ? FoldAccents(pattern) : pattern.toString();
}

} // namespace

PatternPredicate::PatternPredicate(int field, QStringView pattern, bool ignoreAccents)
    : field_(field), fold_(ignoreAccents), matcher_(Prepared(pattern, ignoreAccents))
{
    head_ = TextHead(TrimText(pattern.toString()));
    for (int i = 0; i < 4; ++i) {
        const quint32 byte = 0xFFu << (8 * i);
        // A wildcard fixes nothing; a 0 byte is past the pattern or unknown.
        if ((head_ & byte) == quint32(u'*') << (8 * i))
            head_ &= ~byte;
        else if ((head_ & byte) != 0)
            headMask_ |= byte;
    }
}

bool PatternPredicate::matches(const RecordView &record) const
{
    if (field_ < 0)
        return false;
    if (fold_) {
        folded_ = FoldAccents(record.text(field_));
        return matcher_.matches(folded_);
    }
    // Only values as long as the pattern can match: most records end here.
    if (record.length(field_) != matcher_.length())
        return false;
    // Then the pattern's first characters against the value's; the full match has the last word.
    if (headMask_ != 0 && HeadRulesOut(record.head(field_), head_, headMask_))
        return false;
    return matcher_.matches(record.text(field_));
}

FilterHint PatternPredicate::precheck() const
{
    FilterHint h;
    if (fold_ || field_ < 0)
        return h;
    h.add(LengthCheck{.field = field_, .length = matcher_.length()});
    h.add(HeadCheck{.field = field_, .head = head_, .mask = headMask_});
    h.decides = matcher_.onlyWildcards();
    return h;
}

bool PatternPredicate::Active(const QuestionModes &m)
{
    return !m.anagram && !m.extended;
}

bool PatternPredicate::Takes(QStringView, const QuestionModes &)
{
    return true;
}

QString PatternPredicate::Tip(const QuestionModes &)
{
    return QStringLiteral("The word: * stands for one character, and the length must match");
}

QString PatternPredicate::Hint(const QuestionModes &)
{
    return QString();
}
