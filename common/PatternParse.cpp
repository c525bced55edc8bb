/*
 * Turns a bracketed set such as [a-dx] into letter ranges, and throws EPatternError at the first
 * thing it cannot read. ReadSet finds the closing bracket first, then walks the characters
 * between; SetLetter folds each member and lets through just those that give one letter. Both
 * index into the text as typed, so a message can give the place the user sees.
 */
#include "common/PatternParse.h"

#include "common/LetterFold.h"

namespace PatternParse {

QString Quoted(QStringView text)
{
    return QLatin1Char('\'') + ShownText(text) + QLatin1Char('\'');
}

namespace {

// The one letter c stands for in a set; throws when it is no letter or folds to two.
char16_t SetLetter(QStringView text, qsizetype i, bool ignoreAccents, const QString &subject)
{
    char16_t f[MaxFoldedLetters];
    const int k = FoldLetter(text[i].unicode(), ignoreAccents, f);
    if (k == 0)
        throw EPatternError(subject, Quoted(text.sliced(i, 1)) + QStringLiteral(" is not a letter in a set"),
                            i + 1);
    if (k > 1)
        throw EPatternError(subject,
                            Quoted(text.sliced(i, 1)) + (k == 2
                                                             ? QStringLiteral(" is two letters in a set")
                                                             : QStringLiteral(" is three letters in a set")),
                            i + 1);
    return f[0];
}

} // namespace

// text[at] must be the '['; the first ']' after it closes the set. "[a-dx]" read at 0 appends a-d
// and x-x and returns 6. negated is set afresh, while ranges keeps what was already appended even
// when a later member throws.
qsizetype ReadSet(QStringView text, qsizetype at, bool ignoreAccents, const QString &subject,
                  std::vector<Range> &ranges, bool &negated)
{
    const qsizetype open = at;
    qsizetype close = at + 1;
    while (close < text.size() && text[close] != u']')
        ++close;
    if (close == text.size())
        throw EPatternError(subject, QStringLiteral("'[' is not closed"), open + 1);
    qsizetype i = open + 1;
    negated = i < close && (text[i] == u'^' || text[i] == u'!');
    if (negated)
        ++i;
    const size_t before = ranges.size();
    while (i < close) {
        const char16_t c = text[i].unicode();
        // Blanks may stand between members but not inside a range: "[a -d]" reads a, skips the
        // blank and throws at 4.
        if (c == u' ') {
            ++i;
            continue;
        }
        if (c == u'-')
            throw EPatternError(subject, QStringLiteral("'-' has no letter before it in a set"), i + 1);
        const char16_t from = SetLetter(text, i, ignoreAccents, subject);
        if (i + 1 < close && text[i + 1] == u'-') {
            if (i + 2 >= close)
                throw EPatternError(subject, QStringLiteral("'-' has no letter after it in a set"), i + 2);
            const char16_t to = SetLetter(text, i + 2, ignoreAccents, subject);
            if (to < from)
                throw EPatternError(
                    subject, Quoted(text.sliced(i, 3)) + QStringLiteral(" is a range backwards"), i + 1);
            ranges.push_back(Range{from, to});
            i += 3;
        } else {
            ranges.push_back(Range{from, from});
            ++i;
        }
    }
    // The vector may hold ranges of earlier sets, so an empty set shows by lack of growth: "[]"
    // and "[^]" both end here.
    if (ranges.size() == before)
        throw EPatternError(subject,
                            Quoted(text.sliced(open, close - open + 1)) + QStringLiteral(" is an empty set"),
                            open + 1);
    return close + 1;
}

} // namespace PatternParse
