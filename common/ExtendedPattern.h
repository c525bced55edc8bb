#pragma once

#include "common/PatternParse.h"

#include <QString>
#include <QStringView>

#include <vector>

// The extended word pattern, compared with a stored word's letters (common/LetterFold.h):
//   * or ?   one letter          @  a vowel           #  a consonant
//   [ABC]    one of these        [A-F] a range        [^ABC] or [!ABC] none of these
//   1 to 9   letter variables: the same digit is the same letter, different digits different letters
//   %        any number of letters, none included
// Blanks and the punctuation clue cleaning drops (hyphens, apostrophes, dots, ...) are skipped, a
// letter must match, case ignored, and any other character ($, 0) is an error. At most 40 positions
// (% not counted). An empty pattern matches nothing; a word without letters fits only "%".
class ExtendedPatternMatcher {
public:
    // Throws EPatternError for a pattern that cannot be read.
    ExtendedPatternMatcher(QStringView pattern, bool ignoreAccents);

    // Allocates nothing unless the word has more than 256 letters or its search keeps more than a
    // few hundred states. The work is bounded by the states a word can reach: a segment between
    // gaps that binds a variable is tried once per binding, and a state that failed is not tried
    // again. `steps`, when given, gets the number of steps taken.
    bool matches(QStringView storedWord, int *steps = nullptr) const;

    // The fewest and most letters a matching word has; maxLetters() is -1 when % occurs.
    int minLetters() const { return m_min; }
    int maxLetters() const { return m_max; }
    // The letters every match starts with (upper-cased, folded when accents are ignored); may be empty.
    QString fixedHead() const { return m_head; }
    // The letters every match ends with, the same way; may be empty.
    QString fixedTail() const { return m_tail; }
    // Whether every match starts and ends with the same letter (one variable at both ends).
    bool sameEnds() const { return m_sameEnds; }

    static constexpr int MaxPositions = 40;

private:
    enum class Kind : quint8 { Letter, Any, Vowel, Consonant, Set, Variable, Gap };
    struct Element {
        Kind kind;
        quint8 index;    // the variable (0-8) or the set
        char16_t letter; // for Letter
    };
    struct Set {
        int first; // into m_ranges
        int count;
        bool negated;
    };
    // One run of elements between gaps.
    struct Segment {
        int first;
        int count;
        bool hasVariable;
    };

    struct Search;

    bool accepts(const Element &e, char16_t c) const;
    bool matchesLetters(const char16_t *w, int n, int *steps) const;
    bool placeFixed(const Element *e, int count, const char16_t *w, char16_t *bound) const;
    bool placeMiddle(int segment, Search &s, int at, const char16_t *bound) const;
    bool restFits(int segment, Search &s, int at, const char16_t *bound) const;
    bool lettersSuffice(int segment, Search &s, int at, const char16_t *bound) const;
    int findSegment(const Segment &s, const char16_t *w, int end, int from, const char16_t *bound) const;

    bool m_ignoreAccents = false;
    bool m_empty = true;
    bool m_hasGap = false;
    bool m_hasVariable = false;
    bool m_sameEnds = false;
    int m_min = 0;
    int m_max = 0;
    QString m_head;
    QString m_tail;
    std::vector<Element> m_elements; // without the gaps
    std::vector<Segment> m_segments; // with a gap between each two; only one when there is no gap
    // Per segment, bit v set when variable v occurs in it or in a later one before the last.
    std::vector<quint16> m_laterVariables;
    quint16 m_anchoredVariables = 0; // those in the first or the last segment
    std::vector<PatternParse::Range> m_ranges;
    std::vector<Set> m_sets;
};
