#pragma once

#include "query/QuestionKinds.h"

#include <QString>

#include <memory>

class Query;

// What the user asked of the word table: the inputs' texts as typed, the modes, and the order the
// search command or a title click chose, which also says which inputs take part (a title click on
// Word after a search with both inputs asks the pattern alone).
struct Question {
    enum class Order { Records, Word, Clue, WordAndClue };

    QString word;
    QString clue;
    QuestionModes modes;
    Order order = Order::Records;
    bool prechecks = true; // off only to compare the passes with and without them
};

// The word table's index for an order; empty for the records' own.
QString IndexOf(Question::Order order);
// The order an index name asks (exact names, case included); Records for any other.
Question::Order OrderOf(QStringView indexName);

// The query that asks the question of a table whose word and clue are the fields given (-1 when it
// has none): the word's predicate when the order reads the word, the clue's when it reads the
// clue. The records' own order asks nothing and accepts nothing. Throws EPatternError for a text
// that cannot be read in the modes.
std::shared_ptr<const Query> BuildQuery(const Question &question, int wordField, int clueField);

// Throws EPatternError when a filled input cannot be read in the question's modes.
void CheckQuestion(const Question &question);
