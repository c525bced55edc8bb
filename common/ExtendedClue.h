#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// The extended clue query, over the clean words of a clue (upper-cased, punctuation dropped, the first
// 80 blank-separated words) as the plain clue test sees them:
//   WORD          the clue holds this whole word     +QUERY   (at the start) every word a prefix
//   -WORD         the clue does not hold it          -+WORD   no word of the clue starts with it
//   "TWO WORDS"   these words next to each other, in this order
//   WORD1|WORD2   either of them (binds tighter than the blank)
// With only the plain syntax it gives exactly what ClueMatcher(query, true) gives.
class ExtendedClueMatcher {
public:
    // Throws EPatternError for a query that cannot be read (an unclosed quote, an empty alternative).
    ExtendedClueMatcher(QStringView query, bool ignoreAccents);

    // Each clue word looks up the phrases it may end in a table, so the work grows with the clue's
    // words and the phrases they end, not with the number of terms and alternatives. `steps`,
    // when given, gets the number of lookups and phrase comparisons made.
    bool matches(QStringView clue, int *steps = nullptr) const;

    // Bits that ClueSignature / ClueDetailSignature / ClueWholeSignature of the raw clue hold for
    // every match; 0 when none is known, and always 0 with accents ignored.
    quint64 requiredSignature() const { return m_required; }
    quint64 requiredDetail() const { return m_requiredDetail; }
    quint64 requiredWhole() const { return m_requiredWhole; }
    // For each group of alternatives a match must hold one of, what each alternative requires of
    // the signatures as above. A group is left out when one of its alternatives requires nothing;
    // always empty with accents ignored.
    struct SignatureOption {
        quint64 required;
        quint64 detail;
        quint64 whole;
    };
    const std::vector<std::vector<SignatureOption>> &requiredAlternatives() const { return m_alternatives; }

private:
    struct Word {
        int offset; // into m_pool
        int length;
        bool prefix;
    };
    // A run of words that must follow each other; one word for a plain term.
    struct Phrase {
        int first; // into m_words
        int count;
    };
    struct Term {
        int first; // into m_phrases: the alternatives
        int count;
        bool negated;
    };
    struct CleanWords;

    // A phrase found by the word that ends it: the key of that word's letters (of its first
    // letters for a prefix), so that a clue word finds the phrases it may end at once, however
    // many the query names.
    struct Ending {
        quint64 key;
        int phrase;
        int term;
    };

    void addAlternatives(const Term &term, bool allPrefix);
    void indexEndings();
    bool phraseAt(const Phrase &p, const CleanWords &words, int at) const;

    bool m_never = true;
    bool m_anyNegated = false;
    bool m_ignoreAccents = false;
    QString m_pool;
    std::vector<Word> m_words;
    std::vector<Phrase> m_phrases;
    std::vector<Term> m_terms;
    std::vector<Ending> m_endings;    // sorted by key
    std::vector<int> m_prefixLengths; // of the prefix words that end a phrase, ascending
    quint64 m_required = 0;
    quint64 m_requiredDetail = 0;
    quint64 m_requiredWhole = 0;
    std::vector<std::vector<SignatureOption>> m_alternatives;
};
