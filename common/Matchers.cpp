#include "common/Matchers.h"

#include "common/LetterFold.h"

#include "common/TextUtils.h"

#include <algorithm>
#include <cstring>

using namespace TextChars;

namespace {

constexpr quint64 hashSeed = 14695981039346656037ull;
constexpr quint64 mixer = 0x9E3779B97F4A7C15ull;

inline quint64 HashStep(quint64 h, char16_t c)
{
    return (h ^ c) * 1099511628211ull;
}

// A letter's bit among 32: one a letter A-Z, six shared by everything else. Clue signatures keep
// a word's first letter so, and anagram keys each letter.
inline quint64 LetterBit(char16_t upper)
{
    return upper >= u'A' && upper <= u'Z' ? quint64(1) << (upper - u'A') : quint64(1) << (26 + upper % 6);
}

// Signature layout: bits 0-31 the first character of a clean word (LetterBit), bits 32-47 its
// first two characters, bits 48-63 its first four. With bits of the four in both lists a prefix
// question lets through few records that lack its words; a whole-word question loses little by
// them, as few words share their first four letters.

inline quint64 PairBit(char16_t a, char16_t b)
{
    return quint64(1) << (32 + (((quint64(a) << 16 | b) * mixer) >> 60));
}

inline quint64 FourBit(quint64 hashOfFour)
{
    return quint64(1) << (48 + ((hashOfFour * mixer) >> 60));
}

// Detail layout: bits 0-31 the first three characters of a clean word, bits 32-63 its first four
// (two bits of them). Four letters tell a prefix question far more than three, which many common
// words share (AND, ANY for +ANIM).
constexpr quint64 detailMixer = 0xD6E8FEB86659FD93ull;

inline quint64 TripleBit(quint64 hashOfThree)
{
    return quint64(1) << ((hashOfThree * detailMixer) >> 59);
}

inline quint64 QuadBits(quint64 hashOfFour)
{
    const quint64 h = hashOfFour * detailMixer;
    return quint64(1) << (32 + (h >> 59)) | quint64(1) << (32 + ((h >> 54) & 31));
}

// Whole-word layout: one bit of 64 a clean word, from all its characters.
inline quint64 WholeBit(quint64 hashOfWord)
{
    return quint64(1) << ((hashOfWord * mixer) >> 58);
}

// The signature and detail bits of a clean word's first `length` characters (at most four are
// read). A record's word and a question's word both go through here: a question word's bits are
// the ones every word that starts with it holds.
struct WordStartBits {
    quint64 signature = 0;
    quint64 detail = 0;
};
inline WordStartBits BitsOfWordStart(const char16_t *c, qsizetype length)
{
    WordStartBits bits;
    if (length < 1)
        return bits;
    bits.signature = LetterBit(c[0]);
    if (length >= 2)
        bits.signature |= PairBit(c[0], c[1]);
    if (length >= 3) {
        const quint64 three = HashStep(HashStep(HashStep(hashSeed, c[0]), c[1]), c[2]);
        bits.detail = TripleBit(three);
        if (length >= 4) {
            const quint64 four = HashStep(three, c[3]);
            bits.signature |= FourBit(four);
            bits.detail |= QuadBits(four);
        }
    }
    return bits;
}

// The clean form of each ASCII character: upper-cased, or the mark for punctuation that is dropped.
// Outside ASCII nothing is dropped and the mapping is Upper.
constexpr char16_t droppedMark = 0xFFFF;
constexpr std::array<char16_t, 128> asciiClean = [] {
    std::array<char16_t, 128> table{};
    for (char16_t c = 0; c < 128; ++c)
        table[c] = IsDropped(c) ? droppedMark : (c >= u'a' && c <= u'z' ? char16_t(c - 0x20) : c);
    return table;
}();

// Gives the next character of the clean form of [p, e): upper-cased, punctuation skipped.
inline bool NextClean(const char16_t *&p, const char16_t *e, char16_t &c)
{
    while (p < e) {
        const char16_t raw = *p++;
        if (raw >= 128) {
            c = Upper(raw);
            return true;
        }
        if (asciiClean[raw] != droppedMark) {
            c = asciiClean[raw];
            return true;
        }
    }
    return false;
}

// The hash of the clean form of the word [b, e) as the query's words are hashed; `length` gets
// its number of clean characters.
inline quint64 CleanWordHash(const char16_t *b, const char16_t *e, qsizetype &length)
{
    quint64 hash = hashSeed;
    length = 0;
    char16_t c;
    for (const char16_t *p = b; NextClean(p, e, c); ++length)
        hash = HashStep(hash, c);
    return hash;
}

// True when the clean form of [p, e) begins with w[0..n); p is left after the compared part.
inline bool CleanStartsWith(const char16_t *&p, const char16_t *e, const char16_t *w, qsizetype n)
{
    char16_t c;
    for (qsizetype i = 0; i < n; ++i) {
        if (!NextClean(p, e, c) || c != w[i])
            return false;
    }
    return true;
}

inline bool CleanEquals(const char16_t *p, const char16_t *e, const char16_t *w, qsizetype n)
{
    char16_t c;
    return CleanStartsWith(p, e, w, n) && !NextClean(p, e, c);
}

inline bool CleanContains(const char16_t *b, const char16_t *e, const char16_t *w, qsizetype n)
{
    for (const char16_t *s = b; s < e; ++s) {
        if (Upper(*s) != w[0])
            continue;
        const char16_t *p = s;
        if (CleanStartsWith(p, e, w, n))
            return true;
    }
    return false;
}

} // namespace

PatternMatcher::PatternMatcher(QStringView pattern) : m_length(pattern.size())
{
    const QStringView p = TrimText(pattern);
    // A trimmed pattern longer than the mask matches nothing, as in MatchPattern.
    if (p.isEmpty() || p.size() > maskSize)
        return;
    m_canMatch = true;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const char16_t c = Upper(p[i].unicode());
        if (c == u'*')
            continue;
        m_chars[m_count] = c;
        m_pos[m_count] = quint8(i);
        m_lastPos = int(i);
        ++m_count;
    }
}

bool PatternMatcher::matches(QStringView value) const
{
    if (value.size() != m_length || !m_canMatch)
        return false;
    const char16_t *b = value.utf16();
    const char16_t *e = b + value.size();
    while (b < e && IsTrimmed(*b))
        ++b;
    while (e > b && IsTrimmed(e[-1]))
        --e;
    // A pattern character past the end of the trimmed value fails the match.
    if (b == e || m_lastPos >= e - b)
        return false;
    for (int k = 0; k < m_count; ++k) {
        if (Upper(b[m_pos[k]]) != m_chars[k])
            return false;
    }
    return true;
}

ClueMatcher::ClueMatcher(QStringView query, bool wholeWords)
{
    QString q = TrimText(query).toString();
    if (q.isEmpty())
        return;
    Mode mode = wholeWords ? Mode::Whole : Mode::Substring;
    if (q.front() == QLatin1Char('+')) {
        q = TrimText(QStringView(q).sliced(1)).toString();
        mode = Mode::Prefix;
    }

    const int count = std::min(WordCount(q), MaxClueWords);
    const QString upper = UpperText(q);
    bool emptyOrRepeated = false;
    for (int i = 1; i <= count; ++i) {
        const QString word = CleanWord(TrimText(ExtractWords(i, 1, upper)));
        if (word.isEmpty()) {
            emptyOrRepeated = true;
            continue;
        }
        const bool seen = std::any_of(m_words.begin(), m_words.end(), [&](const Word &w) {
            return QStringView(m_pool).sliced(w.offset, w.length) == word;
        });
        if (seen) {
            emptyOrRepeated = true;
            continue;
        }
        quint64 hash = hashSeed;
        for (const QChar c : word)
            hash = HashStep(hash, c.unicode());
        m_words.push_back(Word{m_pool.size(), word.size(), hash});
        m_pool += word;
    }

    if (mode == Mode::Substring) {
        m_mode = m_words.empty() ? Mode::Never : Mode::Substring;
        return;
    }
    // Every query word must be found, and the found words are distinct and never empty.
    if (emptyOrRepeated) {
        m_words.clear();
        return;
    }
    if (count == 0) {
        m_mode = Mode::AnyNonBlank;
        return;
    }
    m_mode = mode;
    for (const Word &w : m_words) {
        if (mode == Mode::Whole)
            m_requiredWhole |= WholeBit(w.hash);
        const WordStartBits bits = BitsOfWordStart(chars(w), w.length);
        m_required |= bits.signature;
        m_requiredDetail |= bits.detail;
    }
}

const char16_t *ClueMatcher::chars(const Word &w) const
{
    return reinterpret_cast<const char16_t *>(m_pool.constData()) + w.offset;
}

bool ClueMatcher::matches(QStringView value) const
{
    if (m_mode == Mode::Never)
        return false;
    const QStringView v = TrimText(value);
    if (v.isEmpty())
        return false;
    switch (m_mode) {
    case Mode::Whole:
        return matchesWhole(v);
    case Mode::Prefix:
        return matchesPrefix(v);
    case Mode::Substring:
        return matchesSubstring(v);
    case Mode::AnyNonBlank:
        return true;
    case Mode::Never:
        break;
    }
    return false;
}

bool ClueMatcher::matchesWhole(QStringView value) const
{
    std::array<bool, MaxClueWords> found{};
    size_t remaining = m_words.size();
    return ForEachWord(value, [&](const char16_t *b, const char16_t *e) {
        qsizetype length = 0;
        const quint64 hash = CleanWordHash(b, e, length);
        if (length == 0)
            return false;
        for (size_t j = 0; j < m_words.size(); ++j) {
            const Word &w = m_words[j];
            if (!found[j] && w.hash == hash && w.length == length && CleanEquals(b, e, chars(w), w.length)) {
                found[j] = true;
                if (--remaining == 0)
                    return true;
            }
        }
        return false;
    });
}

bool ClueMatcher::matchesPrefix(QStringView value) const
{
    std::array<bool, MaxClueWords> found{};
    size_t remaining = m_words.size();
    return ForEachWord(value, [&](const char16_t *b, const char16_t *e) {
        const char16_t *p = b;
        char16_t first;
        if (!NextClean(p, e, first))
            return false;
        for (size_t j = 0; j < m_words.size(); ++j) {
            const Word &w = m_words[j];
            const char16_t *c = chars(w);
            if (found[j] || c[0] != first)
                continue;
            const char16_t *rest = p;
            if (CleanStartsWith(rest, e, c + 1, w.length - 1)) {
                found[j] = true;
                if (--remaining == 0)
                    return true;
            }
        }
        return false;
    });
}

bool ClueMatcher::matchesSubstring(QStringView value) const
{
    return ForEachWord(value, [&](const char16_t *b, const char16_t *e) {
        return std::any_of(m_words.begin(), m_words.end(),
                           [&](const Word &w) { return CleanContains(b, e, chars(w), w.length); });
    });
}

namespace {

// Calls f(bits) with the BitsOfWordStart of each clean word of the first 80 words of a value.
template <typename F> void ForEachWordStart(QStringView value, F &&f)
{
    ForEachWord(TrimText(value), [&](const char16_t *b, const char16_t *e) {
        char16_t start[4];
        qsizetype length = 0;
        for (const char16_t *p = b; length < 4 && NextClean(p, e, start[length]); ++length) {
        }
        f(BitsOfWordStart(start, length));
        return false;
    });
}

} // namespace

quint64 ClueSignature(QStringView value)
{
    quint64 signature = 0;
    ForEachWordStart(value, [&](const WordStartBits &bits) { signature |= bits.signature; });
    return signature;
}

quint64 ClueDetailSignature(QStringView value)
{
    quint64 detail = 0;
    ForEachWordStart(value, [&](const WordStartBits &bits) { detail |= bits.detail; });
    return detail;
}

quint64 ClueWholeSignature(QStringView value)
{
    quint64 whole = 0;
    ForEachWord(TrimText(value), [&](const char16_t *b, const char16_t *e) {
        qsizetype length = 0;
        const quint64 hash = CleanWordHash(b, e, length);
        if (length != 0)
            whole |= WholeBit(hash);
        return false;
    });
    return whole;
}

namespace {

// The letter each ASCII character counts as for anagrams, or 0 when it does not count: letters
// only, as the extended anagram test counts them.
constexpr std::array<char16_t, 128> asciiLetter = [] {
    std::array<char16_t, 128> table{};
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        table[c] = table[c + 0x20] = c;
    return table;
}();

// The letter a character counts as for anagrams (upper-cased), or 0 for any other character.
inline char16_t AnagramLetter(char16_t raw)
{
    if (raw < 128)
        return asciiLetter[raw];
    char16_t f[MaxFoldedLetters];
    return FoldLetter(raw, false, f) > 0 ? f[0] : 0;
}

} // namespace

AnagramMatcher::AnagramMatcher(QStringView query)
{
    m_asciiSlot.fill(noSlot);
    int count = 0;
    for (const QChar ch : query) {
        const char16_t raw = ch.unicode();
        if (raw == u'*' || raw == u'?') {
            ++m_wild;
            ++count;
            continue;
        }
        const char16_t c = AnagramLetter(raw);
        if (c == 0)
            continue;
        ++count;
        if (count > MaxLetters)
            continue;
        m_key |= LetterBit(c);
        quint8 slot = slotOf(c);
        if (slot == noSlot) {
            slot = quint8(m_slots++);
            if (c < 128) {
                m_asciiSlot[c] = slot;
            } else {
                Other *const begin = m_other.data();
                Other *const end = begin + m_others;
                Other *at =
                    std::lower_bound(begin, end, c, [](const Other &o, char16_t l) { return o.letter < l; });
                std::move_backward(at, end, end + 1);
                *at = Other{c, slot};
                ++m_others;
            }
        }
        ++m_counts[slot];
    }
    m_count = count;
    m_key |= quint64(std::min(count, MaxLetters)) << 32;
}

quint8 AnagramMatcher::slotOf(char16_t letter) const
{
    if (letter < 128)
        return m_asciiSlot[letter];
    const Other *const begin = m_other.data();
    const Other *const end = begin + m_others;
    const Other *at =
        std::lower_bound(begin, end, letter, [](const Other &o, char16_t l) { return o.letter < l; });
    return at != end && at->letter == letter ? at->slot : noSlot;
}

bool AnagramMatcher::matches(QStringView value) const
{
    if (m_count == 0 || m_count > MaxLetters || value.size() < m_count)
        return false;
    std::array<quint8, MaxLetters> left;
    std::memcpy(left.data(), m_counts.data(), size_t(m_slots));
    int wild = m_wild;
    int seen = 0;
    for (const QChar ch : value) {
        // Some letters beyond ASCII upper-case into it (U+017F gives S).
        const char16_t c = AnagramLetter(ch.unicode());
        if (c == 0)
            continue;
        if (++seen > m_count)
            return false;
        const quint8 slot = slotOf(c);
        if (slot != noSlot && left[slot] != 0)
            --left[slot];
        else if (wild != 0)
            --wild;
        else
            return false;
    }
    return seen == m_count;
}

quint64 AnagramKey(QStringView value)
{
    quint64 letters = 0;
    int count = 0;
    for (const QChar ch : value) {
        const char16_t c = AnagramLetter(ch.unicode());
        if (c == 0)
            continue;
        letters |= LetterBit(c);
        ++count;
    }
    return letters | quint64(std::min(count, AnagramMatcher::MaxLetters)) << 32;
}
