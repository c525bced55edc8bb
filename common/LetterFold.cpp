#include "common/LetterFold.h"

#include "common/TextUtils.h"

#include <array>

namespace {

// Below this every character has a prepared entry; Latin, Greek and Cyrillic with their extensions
// lie below it. Above it a letter is only upper-cased: scripts there carry no accents to fold.
constexpr char16_t tableEnd = 0x2000;

struct Entry {
    quint8 count = 0; // 0 for a non-letter
    char16_t plain = 0;
    char16_t folded[MaxFoldedLetters] = {0, 0, 0};
    quint8 foldedCount = 0;
    bool vowel = false;
    bool consonant = false;
};

// Letters whose base letters no canonical decomposition gives; the capitals (as Upper gives
// them) and the ligatures that have no capital. Empty for any other.
const char16_t *FoldSpecial(char16_t upper)
{
    switch (upper) {
    case 0x1E9E: // capital sharp s, the capital of ß
        return u"SS";
    case u'Æ':
        return u"AE";
    case u'Œ':
        return u"OE";
    case u'Þ':
        return u"TH";
    case u'Ł':
        return u"L";
    case u'Ø':
        return u"O";
    case u'Đ':
    case u'Ð':
        return u"D";
    case u'Ħ':
        return u"H";
    case u'Ŧ':
        return u"T";
    case 0x0131: // dotless i
        return u"I";
    case 0x0138: // kra
        return u"K";
    case u'Ŀ':
        return u"L";
    case 0x0132: // IJ
        return u"IJ";
    case 0x01C4: // DŽ, Dž, dž upper-case to it
        return u"DZ";
    case 0x01C7: // LJ
        return u"LJ";
    case 0x01CA: // NJ
        return u"NJ";
    case 0x01F1: // DZ
        return u"DZ";
    case 0xFB00:
        return u"FF";
    case 0xFB01:
        return u"FI";
    case 0xFB02:
        return u"FL";
    case 0xFB03:
        return u"FFI";
    case 0xFB04:
        return u"FFL";
    case 0xFB05: // long s t
    case 0xFB06:
        return u"ST";
    default:
        return u"";
    }
}

// The Latin ligatures beyond the table's end, the only letters there with base letters.
constexpr char16_t ligaturesFirst = 0xFB00;
constexpr char16_t ligaturesLast = 0xFB06;

bool IsBaseVowel(char16_t base)
{
    switch (base) {
    case u'A':
    case u'E':
    case u'I':
    case u'O':
    case u'U':
    // Greek
    case 0x0391:
    case 0x0395:
    case 0x0397:
    case 0x0399:
    case 0x039F:
    case 0x03A5:
    case 0x03A9:
    // Cyrillic: А Е И О У Ы Э Ю Я, and І Є of Ukrainian
    case 0x0410:
    case 0x0415:
    case 0x0418:
    case 0x041E:
    case 0x0423:
    case 0x042B:
    case 0x042D:
    case 0x042E:
    case 0x042F:
    case 0x0406:
    case 0x0404:
    // Ә Ө Ү Ұ of the Turkic languages written in Cyrillic
    case 0x04D8:
    case 0x04E8:
    case 0x04AE:
    case 0x04B0:
    // Ə Ɛ Ɔ Ɨ Ʉ Ʊ of the Latin alphabets of Africa and Azerbaijan
    case 0x018F:
    case 0x0190:
    case 0x0186:
    case 0x0197:
    case 0x0244:
    case 0x01B1:
        return true;
    default:
        return false;
    }
}

// Whether an upper-cased letter is a vowel of its script, its accents aside.
bool IsVowel(char16_t upper, char16_t base)
{
    // Й and Ў are the short forms of И and У: consonants, though their decomposition says И, У.
    if (upper == 0x0419 || upper == 0x040E)
        return false;
    return IsBaseVowel(base) || upper == u'Æ' || upper == u'Œ';
}

bool IsClassified(char16_t c)
{
    const QChar::Script script = QChar::script(char32_t(c));
    if (script != QChar::Script_Latin && script != QChar::Script_Greek && script != QChar::Script_Cyrillic)
        return false;
    // The hard and soft signs mark the letter before them.
    return c != 0x042A && c != 0x042C && !(c >= ligaturesFirst && c <= ligaturesLast);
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
            QString base = QString::fromUtf16(FoldSpecial(upper));
            if (base.isEmpty()) {
                base = QChar(upper);
                // The canonical decomposition's first letter, when the rest are accents.
                const QString nfd = QString(QChar(upper)).normalized(QString::NormalizationForm_D);
                bool marksOnly = nfd.size() > 1 && nfd.at(0).isLetter();
                for (qsizetype i = 1; marksOnly && i < nfd.size(); ++i)
                    marksOnly = nfd.at(i).isMark();
                if (marksOnly) {
                    const char16_t first = TextChars::Upper(nfd.at(0).unicode());
                    base = QString::fromUtf16(FoldSpecial(first));
                    if (base.isEmpty())
                        base = QChar(first);
                }
            }
            for (qsizetype i = 0; i < base.size(); ++i)
                e.folded[i] = base.at(i).unicode();
            e.foldedCount = quint8(base.size());
            const bool classified = IsClassified(upper);
            e.vowel = classified && IsVowel(upper, e.folded[0]);
            e.consonant = classified && !e.vowel;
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

int FoldLetter(char16_t c, bool ignoreAccents, char16_t out[MaxFoldedLetters])
{
    if (c < tableEnd) {
        const Entry &e = Letters().entries[c];
        if (e.count == 0)
            return 0;
        if (!ignoreAccents) {
            out[0] = e.plain;
            return 1;
        }
        for (int i = 0; i < e.foldedCount; ++i)
            out[i] = e.folded[i];
        return e.foldedCount;
    }
    if (ignoreAccents && c >= ligaturesFirst && c <= ligaturesLast) {
        const char16_t *letters = FoldSpecial(c);
        int k = 0;
        for (; letters[k] != 0; ++k)
            out[k] = letters[k];
        return k;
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
    char16_t f[MaxFoldedLetters];
    const char16_t *p = word.utf16();
    const char16_t *const end = p + word.size();
    for (; p < end; ++p) {
        const char16_t c = *p;
        if (c < 0x80) {
            const char16_t upper = c & ~char16_t(0x20);
            if (upper >= u'A' && upper <= u'Z') {
                if (n < capacity)
                    out[n] = upper;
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
    char16_t f[MaxFoldedLetters];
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
    char16_t f[MaxFoldedLetters];
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (ch.isMark())
            continue;
        const int k = FoldLetter(c, true, f);
        if (k == 0) {
            out.append(ch);
            continue;
        }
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

bool IsConsonantLetter(char16_t upperLetter)
{
    if (upperLetter < tableEnd)
        return Letters().entries[upperLetter].consonant;
    return !IsSurrogate(upperLetter) && QChar::isLetter(char32_t(upperLetter)) && IsClassified(upperLetter);
}
