/*
 * Turns the current question (texts, modes, precheck flag) into queries, built when first asked
 * for and kept in one slot per order. A setter that changes something empties the slots; the next
 * request looks up the field positions if needed and builds again. The record filter and its hint
 * take the same route, picking the slot by the table's index name, so for one index both come from
 * the same query.
 */
#include "search/RecordFilter.h"

#include "common/Matchers.h"
#include "common/TextUtils.h"
#include "query/Query.h"
#include "store/WordTable.h"

#include <optional>

struct WordQuery::Impl {
    Question question;
    // The queries built for each order since the last change of a text or a mode.
    std::array<std::shared_ptr<const Query>, 4> built;
    // The order the index name last seen asks: a name sharing its characters with the kept copy
    // skips the compare, record after record.
    QString orderOf;
    // A null index name can match the fresh orderOf at once; this starting value is then the
    // answer.
    Question::Order lastOrder = Question::Order::Records;
    // Compared by address only, so a table reopened at the same address needs resetFields().
    const TTableDBF *fieldsOf = nullptr;
    int wordField = -1;
    int descriptionField = -1;
    mutable std::optional<AnagramMatcher> letters; // for the length display

    void changed() { built = {}; }

    void resolve(const TTableDBF &table)
    {
        if (fieldsOf == &table && wordField >= 0 && descriptionField >= 0)
            return;
        wordField = table.fieldIndex(WordTable::WordField);
        descriptionField = table.fieldIndex(WordTable::DescriptionField);
        fieldsOf = &table;
        // Queries already built hold the old field positions.
        changed();
    }

    const std::shared_ptr<const Query> &queryFor(const TTableDBF &table, Question::Order order)
    {
        resolve(table);
        std::shared_ptr<const Query> &q = built[size_t(order)];
        if (!q) {
            // The order goes into a copy; the kept question serves all four slots.
            Question asked = question;
            asked.order = order;
            // If building throws, the slot stays null and the next call tries again.
            q = BuildQuery(asked, wordField, descriptionField);
        }
        return q;
    }

    Question::Order orderOfIndex(const QString &index)
    {
        // orderOf shares the characters it was copied from, so their buffer can't be reused while
        // it is held: same address and size mean same text. An equal name in another buffer only
        // costs one more OrderOf call.
        if (index.constData() != orderOf.constData() || index.size() != orderOf.size()) {
            lastOrder = OrderOf(index);
            orderOf = index;
        }
        return lastOrder;
    }
};

WordQuery::WordQuery() : d(std::make_unique<Impl>()) {}
WordQuery::~WordQuery() = default;

void WordQuery::setWord(const QString &pattern)
{
    if (pattern == d->question.word)
        return;
    d->question.word = pattern;
    // The letters come from the word alone, so a new clue or mode keeps them.
    d->letters.reset();
    d->changed();
}

void WordQuery::setClue(const QString &clue)
{
    if (clue == d->question.clue)
        return;
    d->question.clue = clue;
    d->changed();
}

const QString &WordQuery::word() const
{
    return d->question.word;
}

const QString &WordQuery::clue() const
{
    return d->question.clue;
}

void WordQuery::setAnagram(bool anagram)
{
    if (anagram != d->question.modes.anagram)
        d->changed();
    d->question.modes.anagram = anagram;
}

bool WordQuery::anagram() const
{
    return d->question.modes.anagram;
}

void WordQuery::setExtended(bool extended)
{
    if (extended != d->question.modes.extended)
        d->changed();
    d->question.modes.extended = extended;
}

bool WordQuery::extended() const
{
    return d->question.modes.extended;
}

void WordQuery::setIgnoreAccents(bool ignore)
{
    if (ignore != d->question.modes.ignoreAccents)
        d->changed();
    d->question.modes.ignoreAccents = ignore;
}

bool WordQuery::ignoreAccents() const
{
    return d->question.modes.ignoreAccents;
}

void WordQuery::setPrechecks(bool on)
{
    if (on != d->question.prechecks)
        d->changed();
    d->question.prechecks = on;
}

bool WordQuery::prechecks() const
{
    return d->question.prechecks;
}

int WordQuery::wordLength() const
{
    if (!anagram())
        return int(ComposedText(word()).size());
    // Built on first use in anagram mode, then kept until the word changes.
    if (!d->letters)
        d->letters.emplace(ComposedText(word()));
    return d->letters->letterCount();
}

void WordQuery::check() const
{
    CheckQuestion(d->question);
}

std::shared_ptr<const Query> WordQuery::query(const TTableDBF &table, Question::Order order)
{
    return d->queryFor(table, order);
}

std::shared_ptr<const Query> WordQuery::query(const TTableDBF &table)
{
    return d->queryFor(table, d->orderOfIndex(table.indexName()));
}

void WordQuery::resetFields()
{
    // Enough by itself: the next request finds no matching table, looks the fields up and drops
    // the built queries.
    d->fieldsOf = nullptr;
}

TTableDBF::TFilterHint WordQuery::hint(const TTableDBF &table)
{
    return d->queryFor(table, d->orderOfIndex(table.indexName()))->precheck();
}

bool WordQuery::accept(const TTableDBF &table)
{
    return d->queryFor(table, d->orderOfIndex(table.indexName()))->matches(table);
}
