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
};

// A set of bits drawn from the clean words of a value (a record's description): a cheap necessary
// condition for ClueMatcher::matches, meant to be computed once per record and kept.
quint64 ClueSignature(QStringView value);
// Finer bits of the same words (their first three characters, and each whole word), for skipping
// the values that share a common word's first letters without holding the query's words.
quint64 ClueDetailSignature(QStringView value);
