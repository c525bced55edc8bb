/*
 * Turns what the user asked into a Query: the order picks the index name and also which of the two
 * texts become predicates. Both BuildQuery and CheckQuestion make their predicates through the
 * same two helpers, so a text is read alike in both.
 */
#include "query/Question.h"

#include "query/Query.h"
#include "store/WordTable.h"

QString IndexOf(Question::Order order)
{
    switch (order) {
    case Question::Order::Word:
        return WordTable::ByWord;
    case Question::Order::Clue:
        return WordTable::ByDescription;
    case Question::Order::WordAndClue:
        return WordTable::ByWordDescription;
    case Question::Order::Records:
        break;
    }
    return QString();
}

Question::Order OrderOf(QStringView indexName)
{
    // Searching through IndexOf keeps the two mappings each other's inverse; Records needs no
    // turn, being the answer when nothing matches.
    for (const Question::Order o :
         {Question::Order::Word, Question::Order::Clue, Question::Order::WordAndClue}) {
        if (indexName == IndexOf(o))
            return o;
    }
    return Question::Order::Records;
}

namespace {

PredicatePtr WordPredicate(const Question &q, int field)
{
    const QuestionModes &m = q.modes;
    return MakePredicate(WordKind(q.word, m.anagram, m.extended, m.ignoreAccents), field, q.word,
                         m.ignoreAccents);
}

PredicatePtr CluePredicate(const Question &q, int field)
{
    return MakePredicate(ClueKind(q.modes.extended), field, q.clue, q.modes.ignoreAccents);
}

} // namespace

std::shared_ptr<const Query> BuildQuery(const Question &question, int wordField, int clueField)
{
    // WordAndClue meets both conditions below, and the word is then tested first. Records meets
    // neither, which leaves the list empty.
    const Question::Order o = question.order;
    std::vector<PredicatePtr> predicates;
    if (o == Question::Order::Word || o == Question::Order::WordAndClue)
        predicates.push_back(WordPredicate(question, wordField));
    if (o == Question::Order::Clue || o == Question::Order::WordAndClue)
        predicates.push_back(CluePredicate(question, clueField));
    return std::make_shared<const Query>(IndexOf(o), std::move(predicates), question.prechecks);
}

// Builds each predicate just for the exception it may throw, then drops it.
void CheckQuestion(const Question &question)
{
    // An empty text asks nothing, so only a filled one can be unreadable.
    if (!question.word.isEmpty())
        WordPredicate(question, -1);
    if (!question.clue.isEmpty())
        CluePredicate(question, -1);
}
