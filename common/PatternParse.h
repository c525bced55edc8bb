#pragma once

#include "common/PatternError.h"
#include "common/TextUtils.h"

#include <QString>
#include <QStringView>

#include <vector>

// Reading the pieces the pattern and anagram languages share. Internal to common/.
namespace PatternParse {

struct Range {
    char16_t from;
    char16_t to;
};

// Characters of a word query that stand for nothing: blanks, and the punctuation clue cleaning drops
// but for the characters the two languages give a meaning.
inline bool IsSkipped(char16_t c)
{
    if (c <= 0x20)
        return true;
    switch (c) {
    case u'%':
    case u'*':
    case u'?':
    case u'@':
    case u'#':
    case u'[':
    case u']':
    case u'(':
    case u')':
        return false;
    default:
        return TextChars::IsDropped(c);
    }
}

// "'x'" for a message: the text as typed, a character that shows nothing written as its code.
QString Quoted(QStringView text);

// Reads a set from the '[' at text[at]: its ranges (letters as FoldLetter forms them) are appended to
// `ranges`; returns the index just past the ']'. Throws EPatternError naming `subject`.
qsizetype ReadSet(QStringView text, qsizetype at, bool ignoreAccents, const QString &subject,
                  std::vector<Range> &ranges, bool &negated);

inline bool InRanges(const Range *r, int count, char16_t c)
{
    for (int i = 0; i < count; ++i) {
        if (c >= r[i].from && c <= r[i].to)
            return true;
    }
    return false;
}

} // namespace PatternParse
