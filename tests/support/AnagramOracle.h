#pragma once

#include "common/TextUtils.h"

#include <QString>

#include <algorithm>

// The plain anagram rule, written apart from the matcher: keep the letters (a character of the
// basic plane that Unicode calls a letter), upper-case, sort; a "*" or "?" of the query stands
// for any one letter.
namespace AnagramOracle {

inline QString SortedLetters(const QString &text, int *wild = nullptr)
{
    QString letters;
    for (const QChar c : text) {
        if (wild && (c == QLatin1Char('*') || c == QLatin1Char('?'))) {
            ++*wild;
            continue;
        }
        if (c.isLetter() && !c.isSurrogate())
            letters += UpperText(QString(c));
    }
    std::sort(letters.begin(), letters.end());
    return letters;
}

inline bool Matches(const QString &query, const QString &value)
{
    int wild = 0;
    const QString wanted = SortedLetters(query, &wild);
    const QString have = SortedLetters(value);
    return wanted.size() + wild > 0 && have.size() == wanted.size() + wild &&
           std::includes(have.begin(), have.end(), wanted.begin(), wanted.end());
}

} // namespace AnagramOracle
