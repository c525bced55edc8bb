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

QString UpperText(QStringView text);
bool MatchPattern(QStringView pattern, QStringView value);
bool MatchPrefix(QStringView prefix, QStringView text);
QString ZeroPad(int number, unsigned char width);

int WordCount(QStringView text);
int WordPos(int start, int n, QStringView text);
QString ExtractWords(int first, int count, QStringView text);
QString CleanWord(QStringView word);
bool MatchClue(QStringView query, QStringView value, bool wholeWords);

// Trimming removes U+0000..U+0020 from both ends and nothing else.
QStringView TrimText(QStringView text);

// Building blocks shared with the prepared matchers (common/Matchers.h).
namespace TextChars {

constexpr char16_t Blank = u' ';
// Clue matching looks at no more than this many words of a query or a value.
constexpr int MaxClueWords = 80;

// Simple one-to-one upper-casing of one character; the length of a text never changes.
inline char16_t Upper(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? char16_t(c - 0x20) : c;
    const char32_t u = QChar::toUpper(char32_t(c));
    return u <= 0xFFFF ? char16_t(u) : c;
}

inline bool IsTrimmed(char16_t c)
{
    return c <= 0x20;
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
