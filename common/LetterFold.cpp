/*
 * Turns characters into the upper-cased letters that searches compare, optionally folding accented
 * letters to base letters. A table built on first use holds both forms and a vowel flag for each
 * character below tableEnd. FoldLetter() reads it for single characters, and WriteLetters(),
 * AppendLetters() and FoldAccents() run whole texts through FoldLetter(), with a shortcut for
 * ASCII in WriteLetters().
 */
#include "common/LetterFold.h"

#include "common/TextUtils.h"

#include <array>

namespace {

// Below this every character has a prepared entry; Latin, Greek and Cyrillic with their extensions
// lie below it. Above it a letter is only upper-cased: scripts there carry no accents to fold.
constexpr char16_t tableEnd = 0x2000;

// The default values describe a non-letter, so the table leaves such entries untouched.
struct Entry {
    quint8 count = 0; // 0 for a non-letter
    char16_t plain = 0;
    char16_t folded[2] = {0, 0};
    quint8 foldedCount = 0;
    bool vowel = false;
};

// Letters whose base letter no decomposition gives.
char16_t FoldSpecial(char16_t upper, char16_t &second)
{
    // Cleared first so that a one-letter result, or none at all, leaves no second letter behind.
    second = 0;
    switch (upper) {
    case u'ß':
    case 0x1E9E: // capital sharp s
        second = u'S';
        return u'S';
    case u'Æ':
        second = u'E';
        return u'A';
    case u'Œ':
        second = u'E';
        return u'O';
    case u'Þ':
        second = u'H';
        return u'T';
    case u'Ł':
        return u'L';
    case u'Ø':
        return u'O';
    case u'Đ':
    case u'Ð':
        return u'D';
    case u'Ħ':
        return u'H';
    case u'Ŧ':
        return u'T';
    case 0x0131: // dotless i
        return u'I';
    case 0x0138: // kra
        return u'K';
    default:
        return 0;
    }
}

struct Table {
    std::array<Entry, tableEnd> entries;

    Table()
    {
        for (char32_t c = 0; c < tableEnd; ++c) {
            Entry &e = entries[c];
            if (!QChar::isLetter(c))
                continue;
            const char16_t upper = TextChars::Upper(char16_t(c));
            e.count = 1;
            e.plain = upper;
            char16_t second = 0;
            char16_t base = FoldSpecial(upper, second);
            if (base == 0) {
                base = upper;
                // The canonical decomposition's first letter, when the rest are accents.
                const QString nfd = QString(QChar(upper)).normalized(QString::NormalizationForm_D);
                // É decomposes to E and an accent, so its base is E. A letter that does not
                // decompose has size 1 and keeps its upper-cased form.
                bool marksOnly = nfd.size() > 1 && nfd.at(0).isLetter();
                for (qsizetype i = 1; marksOnly && i < nfd.size(); ++i)
                    marksOnly = nfd.at(i).isMark();
                if (marksOnly) {
                    base = TextChars::Upper(nfd.at(0).unicode());
                    // The base may itself need the special list: Ǽ decomposes to Æ and an accent,
                    // and Æ then gives A and E.
                    const char16_t special = FoldSpecial(base, second);
                    if (special != 0)
                        base = special;
                } else if (upper == u'Ŀ') {
                    // Ŀ has only a compatibility decomposition, which form D does not apply.
                    base = u'L';
                }
            }
            e.folded[0] = base;
            e.folded[1] = second;
            e.foldedCount = second ? 2 : 1;
            // Judged by the first folded letter whether or not accents are ignored, so Æ and Œ
            // count as vowels and Þ does not. Greek and Cyrillic letters match none of these five
            // and count as consonants.
            e.vowel = base == u'A' || base == u'E' || base == u'I' || base == u'O' || base == u'U';
        }
    }
};

const Table &Letters()
{
    // A function-local static is built once, on the first call, even when several threads arrive
    // together.
    static const Table table;
    return table;
}

inline bool IsSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

} // namespace

// Takes a whole code point, so it also accepts letters beyond the basic plane, which FoldLetter()
// skips because it sees one UTF-16 unit at a time.
bool IsWordLetter(char32_t c)
{
    return QChar::isLetter(c);
}

int FoldLetter(char16_t c, bool ignoreAccents, char16_t out[2])
{
    if (c < tableEnd) {
        const Entry &e = Letters().entries[c];
        if (e.count == 0)
            return 0;
        if (!ignoreAccents) {
            out[0] = e.plain;
            return 1;
        }
        // Both places are written even when only one letter results; the second is then 0 and not
        // counted.
        out[0] = e.folded[0];
        out[1] = e.folded[1];
        return e.foldedCount;
    }
    // A lone half of a surrogate pair is no letter; the letters beyond the basic plane are skipped.
    if (IsSurrogate(c) || !QChar::isLetter(char32_t(c)))
        return 0;
    out[0] = TextChars::Upper(c);
    return 1;
}

qsizetype WriteLetters(QStringView word, bool ignoreAccents, char16_t *out, qsizetype capacity)
{
    // Most words are ASCII letters and blanks: those take no table.
    qsizetype n = 0;
    char16_t f[2];
    const char16_t *p = word.utf16();
    const char16_t *const end = p + word.size();
    for (; p < end; ++p) {
        const char16_t c = *p;
        if (c < 0x80) {
            // Clearing bit 0x20 upper-cases a letter: a (0x61) becomes A (0x41). No ASCII
            // character other than a letter lands in A to Z this way.
            const char16_t upper = c & ~char16_t(0x20);
            if (upper >= u'A' && upper <= u'Z') {
                if (n < capacity)
                    out[n] = upper;
                // Counting goes on past the capacity, so the caller learns the size a second call
                // needs.
                ++n;
            }
            continue;
        }
        const int k = FoldLetter(c, ignoreAccents, f);
        for (int i = 0; i < k; ++i, ++n) {
            if (n < capacity)
                out[n] = f[i];
        }
    }
    return n;
}

void AppendLetters(QStringView word, bool ignoreAccents, QString &out)
{
    char16_t f[2];
    for (const QChar ch : word) {
        const int k = FoldLetter(ch.unicode(), ignoreAccents, f);
        for (int i = 0; i < k; ++i)
            out.append(QChar(f[i]));
    }
}

QString FoldAccents(QStringView text)
{
    QString out;
    out.reserve(text.size());
    char16_t f[2];
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Drops combining accents, so an e followed by a separate accent gives the same e as a
        // precomposed é.
        if (ch.isMark())
            continue;
        const int k = FoldLetter(c, true, f);
        if (k == 0) {
            out.append(ch);
            continue;
        }
        // FoldLetter() gives upper case only, so the case is taken from the source character and
        // applied to each resulting letter: ß gives ss and Æ gives AE.
        const bool lower = ch.isLower();
        for (int i = 0; i < k; ++i)
            out.append(lower ? QChar(f[i]).toLower() : QChar(f[i]));
    }
    return out;
}

bool IsVowelLetter(char16_t upperLetter)
{
    // Letters from tableEnd on have no entry and count as consonants.
    if (upperLetter < tableEnd)
        return Letters().entries[upperLetter].vowel;
    return false;
}
