#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// Text matching, word functions and the small program-wide services that need no GUI.
// Texts are QString; a character is one QChar; positions count from 1.

// The folder of the program's files (table, histories, placement file) with exactly one trailing
// "/", whatever the current directory: the executable's folder unless start-up chose another
// (common/DataFolder.h) through SetAppDir.
QString AppDir();
void SetAppDir(const QString &dir);
// The executable's folder with exactly one trailing "/".
QString ExecutableDir();
// Runs every pending event, then returns.
void PumpMessages();

// Upper-cases each character one to one (TextChars::Upper); the result has the text's length.
[[nodiscard]] QString UpperText(QStringView text);

// "*" stands for exactly one character and the other characters compare upper-cased. The lengths
// must match as passed, so blanks at the ends count only in the length; an empty or blank pattern or
// value matches nothing, and so does a trimmed pattern of more than 255 characters.
[[nodiscard]] bool MatchPattern(QStringView pattern, QStringView value);

// True when text begins with prefix, upper-cased; an empty prefix or text is never a match.
[[nodiscard]] bool MatchPrefix(QStringView prefix, QStringView text);

// The decimal number with "0" in front up to width characters; a longer number is not cut.
[[nodiscard]] QString ZeroPad(int number, unsigned char width);

// Words are runs of characters other than the blank (U+0020); no other character separates them.
[[nodiscard]] int WordCount(QStringView text);

// Position (from 1) of the n-th word that begins at or after position start, 0 when there is none
// or start lies outside the text.
[[nodiscard]] int WordPos(int start, int n, QStringView text);

// count words from the first-th on, with the blanks between them as they stand and none at the end;
// empty when the text has no first-th word or count is below 1.
[[nodiscard]] QString ExtractWords(int first, int count, QStringView text);

// The word upper-cased, without the 27 punctuation characters of TextChars::IsDropped.
[[nodiscard]] QString CleanWord(QStringView word);

// Every cleaned query word must equal a cleaned word of the value (each prefixes one when the query
// starts with "+"); with wholeWords false one query word inside a value word is enough. Only the first
// 80 words of each take part. A query word that cleans to nothing, or a repeated one, is never found,
// so the match fails; a blank query or value matches nothing, a lone "+" any value that is not blank.
[[nodiscard]] bool MatchClue(QStringView query, QStringView value, bool wholeWords);

// Trimming removes U+0000..U+0020 from both ends and nothing else.
[[nodiscard]] QStringView TrimText(QStringView text);

// The text as a message can show it: a character that shows nothing by itself (a control
// character, a mark standing alone, a format character, a space other than the blank) is written
// as its code, U+007F.
[[nodiscard]] QString ShownText(QStringView text);

// The text in Unicode's composed form (NFC), the form records are kept in, so that an accent typed
// or pasted as a mark of its own (E and U+0301) is the letter it stands for (É).
[[nodiscard]] QString ComposedText(const QString &text);

// Building blocks shared with the prepared matchers (common/Matchers.h).
namespace TextChars {

constexpr char16_t Blank = u' ';
// Clue matching looks at no more than this many words of a query or a value.
constexpr int MaxClueWords = 80;

// Simple one-to-one upper-casing of one character; the length of a text never changes. ẞ is
// the capital of ß, which the simple mapping leaves as it is, so that STRAßE and STRAẞE compare
// equal with case ignored.
inline char16_t Upper(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? char16_t(c - 0x20) : c;
    if (c == u'ß')
        return u'\u1E9E';
    const char32_t u = QChar::toUpper(char32_t(c));
    return u <= 0xFFFF ? char16_t(u) : c;
}

inline bool IsTrimmed(char16_t c)
{
    return c <= 0x20;
}

// Calls f(begin, end) for each of the first 80 words of a trimmed text, each word trimmed by itself,
// until f returns true; returns whether it did.
template <typename F> bool ForEachWord(QStringView text, F &&f)
{
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    for (int n = 0; n < MaxClueWords; ++n) {
        while (p < end && *p == Blank)
            ++p;
        if (p == end)
            break;
        const char16_t *b = p;
        while (p < end && *p != Blank)
            ++p;
        const char16_t *e = p;
        while (b < e && IsTrimmed(*b))
            ++b;
        while (e > b && IsTrimmed(e[-1]))
            --e;
        if (f(b, e))
            return true;
    }
    return false;
}

// The punctuation that cleaning removes from a clue word: 33-35, 37-47, 58-64, 91-93, 95, 123, 125.
constexpr bool IsDropped(char16_t c)
{
    constexpr quint64 low = (quint64(0x7) << 33) | (quint64(0x7FF) << 37) | (quint64(0x3F) << 58);
    constexpr quint64 high = quint64(1) | (quint64(0x7) << (91 - 64)) | (quint64(1) << (95 - 64)) |
                             (quint64(1) << (123 - 64)) | (quint64(1) << (125 - 64));
    if (c < 64)
        return (low >> c) & 1;
    if (c < 128)
        return (high >> (c - 64)) & 1;
    return false;
}

} // namespace TextChars
