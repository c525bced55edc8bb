#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <vector>

// Prepared forms of MatchPattern and MatchClue for testing one query against many values: the query's
// work is done once, and matches() allocates nothing. Each gives exactly what its plain function gives.

class PatternMatcher {
public:
    explicit PatternMatcher(QStringView pattern);

    bool matches(QStringView value) const;
    // The only value length that can match (the pattern's length as passed, blanks included).
    qsizetype length() const { return m_length; }
    // Whether the pattern fixes no character: every value of its length matches unless it is all
    // blank.
    bool onlyWildcards() const { return m_canMatch && m_count == 0; }

private:
    static constexpr int maskSize = 255;

    qsizetype m_length = 0;
    bool m_canMatch = false;
    int m_count = 0;    // pattern characters (not "*") in the trimmed pattern
    int m_lastPos = -1; // position of the last of them, from 0
    std::array<char16_t, maskSize> m_chars{};
    std::array<quint8, maskSize> m_pos{};
};

class ClueMatcher {
public:
    ClueMatcher(QStringView query, bool wholeWords);

    bool matches(QStringView value) const;
    // Bits that ClueSignature(value) holds for every value that matches; 0 when no bit is known.
    quint64 requiredSignature() const { return m_required; }
    // Bits that ClueDetailSignature(value) holds for every value that matches; 0 when none is known.
    quint64 requiredDetail() const { return m_requiredDetail; }
    // Bits that ClueWholeSignature(value) holds for every value that matches; 0 unless the query
    // asks for whole words.
    quint64 requiredWhole() const { return m_requiredWhole; }

private:
    enum class Mode { Never, AnyNonBlank, Whole, Prefix, Substring };
    struct Word {
        qsizetype offset;
        qsizetype length;
        quint64 hash;
    };

    bool matchesWhole(QStringView value) const;
    bool matchesPrefix(QStringView value) const;
    bool matchesSubstring(QStringView value) const;
    const char16_t *chars(const Word &w) const;

    Mode m_mode = Mode::Never;
    QString m_pool;            // the distinct, non-empty clean query words, one after another
    std::vector<Word> m_words; // at most 80
    quint64 m_required = 0;
    quint64 m_requiredDetail = 0;
    quint64 m_requiredWhole = 0;
};

// Prepared anagram test: a value matches when its letters are a rearrangement of the query's, each
// "*" or "?" of the query standing for any one letter. Letters are what the extended searches take
// for letters (common/LetterFold.h), upper-cased one by one as the pattern test compares them:
// blanks, punctuation, digits and every other character are skipped. A query with no letters
// matches nothing. matches() allocates nothing.
class AnagramMatcher {
public:
    explicit AnagramMatcher(QStringView query);

    bool matches(QStringView value) const;
    // The letters of the query, "*" included: the number a matching value has.
    int letterCount() const { return m_count; }
    // What AnagramKey(value) must hold for every value that matches (see AnagramKeyFits).
    quint64 requiredKey() const { return m_key; }

    // Queries of more letters than this match nothing.
    static constexpr int MaxLetters = 255;

private:
    // Each distinct letter of the query has a slot holding its count, so a test copies only those.
    static constexpr quint8 noSlot = 0xFF;
    struct Other {
        char16_t letter;
        quint8 slot;
    };
    quint8 slotOf(char16_t letter) const;

    int m_count = 0;
    int m_wild = 0;
    quint64 m_key = 0;
    int m_slots = 0;
    std::array<quint8, MaxLetters> m_counts{};
    std::array<quint8, 128> m_asciiSlot{}; // by upper-cased ASCII letter
    int m_others = 0;                      // used entries of m_other, sorted by letter
    std::array<Other, MaxLetters> m_other{};
};

// The letters of a value as AnagramMatcher counts them: bits 0-31 the set of letters (A-Z one bit
// each, six bits shared by the rest), bits 32-39 their number up to 255. Meant to be kept per record.
quint64 AnagramKey(QStringView value);
// Whether a value whose AnagramKey is `key` can match the query whose requiredKey is `required`.
inline bool AnagramKeyFits(quint64 key, quint64 required)
{
    return (key >> 32) == (required >> 32) && (key & required & 0xFFFFFFFFu) == (required & 0xFFFFFFFFu);
}

// A set of bits drawn from the clean words of a value (a record's description): a cheap necessary
// condition for ClueMatcher::matches, meant to be computed once per record and kept.
quint64 ClueSignature(QStringView value);
// Finer bits of the same words (their first three characters, and their first four again), for
// skipping the values that share a common word's first letters without holding the query's words.
quint64 ClueDetailSignature(QStringView value);
// A bit for each clean word as a whole, which tells a word from the longer ones that begin with it
// (SHRUB from SHRUBS) where the bits of its first letters cannot.
quint64 ClueWholeSignature(QStringView value);
