#pragma once

#include "store/TTableDBF.h"

#include <QString>

#include <memory>

// The main window's record filter: which test runs is keyed on the table's index name, and the
// queries are the inputs' texts as they stand. Matching state is rebuilt only when a text
// changes, and field positions are looked up once per table layout.
class WordQuery {
public:
    WordQuery();
    ~WordQuery();
    WordQuery(const WordQuery &) = delete;
    WordQuery &operator=(const WordQuery &) = delete;

    void setWord(const QString &pattern);
    void setClue(const QString &clue);
    const QString &word() const;
    const QString &clue() const;
    // While on, the word text is a bag of letters (AnagramMatcher) instead of a pattern.
    void setAnagram(bool anagram);
    bool anagram() const;
    // What the length display shows: the word text's characters, or its letters as an anagram.
    int wordLength() const;

    // Forget the field positions (the table was reopened or recreated).
    void resetFields();
    // The record filter for the table's current record.
    bool accept(const TTableDBF &table);
    // What accept() needs of a record at least, for the table's current index.
    TTableDBF::TFilterHint hint(const TTableDBF &table);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
