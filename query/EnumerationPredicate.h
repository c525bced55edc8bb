#pragma once

#include "query/Query.h"
#include "query/QuestionModes.h"

#include <QString>
#include <QStringView>

#include <vector>

// An enumeration, as crossword clues give one: "(6)" one word of six letters, "(3,5)" a word of
// three letters, a blank and one of five, "(3-5)" three letters, a hyphen and five, and so on.
// A stored word is read in runs between its blanks and hyphens (several in a row stand for one,
// a hyphen among them for a hyphen); its letters are counted as the extended pattern counts them,
// and its other characters (apostrophes, dots) are ignored.
class EnumerationPredicate : public QueryPredicate {
public:
    static constexpr QuestionInput Input = QuestionInput::Word;
    static bool Active(const QuestionModes &m);
    // A text whose first character but blanks is "(" and whose next is a digit, a separator, ")"
    // or nothing: it is an enumeration, or a malformed one.
    static bool Takes(QStringView text, const QuestionModes &m);
    static QString Tip(const QuestionModes &m);
    static QString Hint(const QuestionModes &m);

    // Throws EPatternError for an enumeration that cannot be read.
    EnumerationPredicate(int field, QStringView text, bool ignoreAccents);
    bool matches(const RecordView &record) const override;
    FilterHint precheck() const override;

    // Whether the word's runs have these lengths with these separators between them.
    bool matchesWord(QStringView word) const;

private:
    int field_;
    bool fold_;
    std::vector<int> lengths_;
    std::vector<char16_t> separators_; // ' ' or '-', one fewer than the lengths
    int letters_ = 0;
};
