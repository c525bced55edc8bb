#pragma once

#include "common/PatternParse.h"

#include <QString>
#include <QStringView>

#include <vector>

// The extended anagram query, compared with a stored word's letters (common/LetterFold.h):
//   letters   each used exactly once          * or ?  one any letter
//   @         one vowel    #  one consonant   [ABC], [A-F], [^ABC]  one letter of a set
//   (TEALS)   letters that may be used, each at most once
//   %         any number of further letters
// Blanks and the punctuation clue cleaning drops (hyphens, apostrophes, dots, ...) are skipped, as
// the plain anagram test skips them. A word without letters never fits,
// and neither does anything for a query without letters, wildcards or %.
class ExtendedAnagramMatcher {
public:
    // Throws EPatternError for a query that cannot be read.
    ExtendedAnagramMatcher(QStringView query, bool ignoreAccents);

    // Allocates nothing unless the word has more than 256 letters.
    bool matches(QStringView storedWord) const;

    // The fewest and most letters a matching word has; maxLetters() is -1 when % occurs.
    int minLetters() const { return m_min; }
    int maxLetters() const { return m_max; }
    // Bit n is set when letter 'A'+n occurs in every match (A-Z only), the word's letters taken as
    // WordLetterBits gives them for the same ignoreAccents. With accents counted, bits 0-25 of
    // AnagramKey hold them as well; with accents ignored they do not (É stands for E then).
    quint32 requiredLetterBits() const { return m_requiredBits; }
    // Bit n is clear when no match holds letter 'A'+n, the same way; all 26 set when any may.
    quint32 allowedLetterBits() const { return m_allowedBits; }

    static constexpr int MaxLetters = 255;

private:
    enum class Kind : quint8 { Vowel, Consonant, Set };
    struct Slot {
        Kind kind;
        int first; // ranges of a set, into m_ranges
        int count;
        bool negated;
    };
    struct Count {
        char16_t letter;
        quint8 required;
        quint8 optional;
    };

    bool slotAccepts(const Slot &s, char16_t c) const;
    bool matchesLetters(char16_t *w, int n) const;

    bool m_ignoreAccents = false;
    bool m_canMatch = false;
    bool m_gap = false;
    int m_wild = 0;
    int m_required = 0;
    int m_min = 0;
    int m_max = 0;
    quint32 m_requiredBits = 0;
    quint32 m_allowedBits = 0x3FFFFFFu;
    std::vector<Count> m_counts; // sorted by letter
    std::vector<Slot> m_slots;
    std::vector<PatternParse::Range> m_ranges;
};

// Whether the query holds more than letters, "*", "?" and the characters both matchers skip: one of
// @ # [ ] ( ) %, or a character this matcher refuses (a digit, "$"). Without them, and with accents
// counted, AnagramMatcher gives the same answers faster.
bool UsesExtendedAnagramSyntax(QStringView query);

// Bit n set when letter 'A'+n is among the word's letters as ExtendedAnagramMatcher sees them.
quint32 WordLetterBits(QStringView word, bool ignoreAccents);
