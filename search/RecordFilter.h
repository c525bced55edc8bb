#pragma once

#include "query/Question.h"
#include "store/TTableDBF.h"

#include <QString>

#include <array>
#include <memory>

class Query;

// The inputs' texts and the window's modes, and the queries they make: for an order the search
// command or a title click chose, and for the table's index name as the main window's record
// filter event picks its test. A query is built again only when a text or a mode changes, and
// field positions are looked up once per table layout.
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
    // While on, the word text is a bag of letters instead of a pattern.
    void setAnagram(bool anagram);
    bool anagram() const;
    // While on, the word and clue texts are read in the extended languages.
    void setExtended(bool extended);
    bool extended() const;
    // While on, letters compare by their base letters.
    void setIgnoreAccents(bool ignore);
    bool ignoreAccents() const;
    // While off, the table checks nothing before the tests (for comparing the two).
    void setPrechecks(bool on);
    bool prechecks() const;
    // What the length display shows: the word text's characters, or its letters as an anagram.
    int wordLength() const;

    // Throws EPatternError when the word or clue text cannot be read in the current modes.
    void check() const;
    // The query asking for the order over the table's fields; throws EPatternError as check() does.
    std::shared_ptr<const Query> query(const TTableDBF &table, Question::Order order);
    // The query the table's current index asks.
    std::shared_ptr<const Query> query(const TTableDBF &table);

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
