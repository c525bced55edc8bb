#pragma once

#include "common/TextUtils.h"

#include <QString>

#include <algorithm>

// The plain anagram rule, written apart from the matcher: drop U+0000..U+0020 and the 27
// characters clue cleaning drops, upper-case, sort; a "*" of the query stands for any one letter.
namespace AnagramOracle {

inline QString SortedLetters(const QString &text, int *wild = nullptr)
{
    static const QString dropped = QStringLiteral("!\"#%&'()*+,-./:;<=>?@[\\]_{}");
    QString letters;
    for (const QChar c : text) {
        if (wild && c == QLatin1Char('*')) {
            ++*wild;
            continue;
        }
        if (c.unicode() > 0x20 && !dropped.contains(c))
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
