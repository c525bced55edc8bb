/*
 * Reads an enumeration such as "(3,5)" into lengths and separators, then compares stored words
 * with them run by run. Takes looks only at the opening characters, so a malformed enumeration
 * still reaches the constructor, which throws an error giving the position. The constructor leaves
 * one separator fewer than lengths, and matchesWord indexes both lists relying on that. The total
 * of the lengths feeds precheck.
 */
#include "query/EnumerationPredicate.h"

#include "common/LetterFold.h"
#include "common/PatternError.h"
#include "store/RecordView.h"

#include <algorithm>

namespace {

const QString subject = QStringLiteral("Pattern");

// A word of more letters than this fits no field.
constexpr int maxLength = 255;

bool IsBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

QString Quote(QStringView text)
{
    return QLatin1Char('\'') + text.toString() + QLatin1Char('\'');
}

} // namespace

bool EnumerationPredicate::Active(const QuestionModes &m)
{
    return m.extended && !m.anagram;
}

bool EnumerationPredicate::Takes(QStringView text, const QuestionModes &)
{
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i == text.size() || text[i] != u'(')
        return false;
    ++i;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i == text.size() || text[i].isDigit() || text[i] == u',' || text[i] == u'-' || text[i] == u')';
}

QString EnumerationPredicate::Tip(const QuestionModes &)
{
    return QStringLiteral("(6) a word of six letters, (3,5) two words, (3-5) joined by a hyphen");
}

QString EnumerationPredicate::Hint(const QuestionModes &)
{
    return QStringLiteral("(3,5) lengths");
}

EnumerationPredicate::EnumerationPredicate(int field, QStringView text, bool ignoreAccents)
    : field_(field), fold_(ignoreAccents)
{
    // Throws on every call, so the code after a failed test can rely on that test. Positions are
    // reported counting from 1.
    const auto fail = [](const QString &what, qsizetype at) { throw EPatternError(subject, what, at + 1); };
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // Taken to be the "(" that Takes found; it isn't tested again here.
    const qsizetype open = i++;
    bool wantLength = true;   // a length comes next
    qsizetype separator = -1; // where the last one stands
    qsizetype close = -1;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsBlank(c))
            continue;
        if (c == u')') {
            if (lengths_.empty())
                fail(Quote(text.sliced(open, i - open + 1)) + QStringLiteral(" holds no length"), open);
            // With a length stored, wanting another means a separator was read, so separator is a
            // valid index here.
            if (wantLength)
                fail(Quote(text.sliced(separator, 1)) + QStringLiteral(" needs a length after it"),
                     separator);
            close = i;
            break;
        }
        if (c == u',' || c == u'-') {
            if (wantLength)
                fail(Quote(QStringView(&c, 1)) + QStringLiteral(" needs a length before it"), i);
            separators_.push_back(c == u',' ? u' ' : u'-');
            separator = i;
            wantLength = true;
            continue;
        }
        // isDigit also accepts digits of other scripts, which Takes lets through; they are refused
        // here.
        if (!c.isDigit() || c.unicode() > u'9')
            fail(Quote(QStringView(&c, 1)) + QStringLiteral(" is not a length"), i);
        if (!wantLength)
            fail(QStringLiteral("',' or '-' must stand between two lengths"), i);
        const qsizetype start = i;
        int n = 0;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() <= u'9') {
            // Capped at 256, one past the limit, so a long row of digits can't overflow and is
            // still refused below.
            n = std::min(n * 10 + (text[i].unicode() - u'0'), maxLength + 1);
            ++i;
        }
        // Steps back to the last digit, because the loop's own increment moves on.
        --i;
        if (n == 0)
            fail(Quote(text.sliced(start, i - start + 1)) + QStringLiteral(" is no length of a word"), start);
        letters_ += n;
        if (n > maxLength || letters_ > maxLength)
            fail(QStringLiteral("more than %1 letters").arg(maxLength), start);
        lengths_.push_back(n);
        wantLength = false;
    }
    // "(3," is reported at its comma, while "(3" and "(" fall through to the unclosed bracket.
    if (close < 0 && wantLength && separator >= 0)
        fail(Quote(text.sliced(separator, 1)) + QStringLiteral(" needs a length after it"), separator);
    if (close < 0)
        fail(QStringLiteral("'(' is not closed"), open);
    for (qsizetype j = close + 1; j < text.size(); ++j) {
        if (!IsBlank(text[j]))
            fail(Quote(text.sliced(j, 1)) + QStringLiteral(" stands after the enumeration"), j);
    }
}

// For "(3,5)" and "ice cream", the blank closes a run of 3 and sets run to 1, the "c" confirms the
// blank as separator, and the end finds 5 letters in the last run.
bool EnumerationPredicate::matchesWord(QStringView word) const
{
    size_t run = 0;    // the run being counted
    int letters = 0;   // in it
    bool inGap = true; // between runs, or before the first
    char16_t gap = 0;  // the separator of the gap: ' ', or '-' once one is in it
    char16_t f[MaxFoldedLetters];
    for (const QChar ch : word) {
        const char16_t c = ch.unicode();
        if (c == u' ' || c == u'-') {
            if (!inGap) {
                if (run >= lengths_.size() || letters != lengths_[run])
                    return false;
                ++run;
                letters = 0;
                inGap = true;
                gap = c;
            } else if (c == u'-') {
                // A hyphen outranks blanks on either side, so "a - b" has the gap of "a-b".
                gap = u'-';
            }
            continue;
        }
        // The separator is compared only once another run begins, so blanks or hyphens at either
        // end of the word don't count.
        if (inGap && run > 0) {
            if (run >= lengths_.size() || gap != separators_[run - 1])
                return false;
        }
        inGap = false;
        letters += FoldLetter(c, fold_, f);
    }
    // The last run was already checked when its gap began; run > 0 refuses a word with no runs.
    if (inGap)
        return run == lengths_.size() && run > 0;
    return run + 1 == lengths_.size() && letters == lengths_[run];
}

bool EnumerationPredicate::matches(const RecordView &record) const
{
    return field_ >= 0 && matchesWord(record.text(field_));
}

FilterHint EnumerationPredicate::precheck() const
{
    FilterHint h;
    // The letters lane counts characters that are letters, one each: ß counts two when folded.
    if (fold_ || field_ < 0)
        return h;
    // The sum is necessary but not sufficient: "(3,5)" and "(4,4)" both ask for 8 letters, so
    // matches still has to compare the runs.
    h.add(LettersCheck{.field = field_, .min = letters_, .max = letters_});
    return h;
}
