#include "search/RecordFilter.h"

#include "common/Matchers.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"

#include <optional>

struct WordQuery::Impl {
    QString word;
    QString clue;
    // Prepared on first use after a change of the text.
    std::optional<PatternMatcher> pattern;
    std::optional<ClueMatcher> clueWords;
    const TTableDBF *fieldsOf = nullptr;
    int wordField = -1;
    int descriptionField = -1;

    void resolve(const TTableDBF &table)
    {
        if (fieldsOf == &table && wordField >= 0 && descriptionField >= 0)
            return;
        wordField = table.fieldIndex(WordTable::WordField);
        descriptionField = table.fieldIndex(WordTable::DescriptionField);
        fieldsOf = &table;
    }
    bool wordFits(const TTableDBF &table)
    {
        if (wordField < 0)
            return false;
        if (!pattern)
            pattern.emplace(word);
        return pattern->matches(table.fieldText(wordField));
    }
    bool clueFits(const TTableDBF &table)
    {
        if (descriptionField < 0)
            return false;
        if (!clueWords)
            clueWords.emplace(clue, true);
        // The kept signature rules out most records without looking at their text.
        const quint64 required = clueWords->requiredSignature();
        if ((table.fieldSignature(descriptionField) & required) != required)
            return false;
        return clueWords->matches(table.fieldText(descriptionField));
    }
};

WordQuery::WordQuery() : d(std::make_unique<Impl>()) {}
WordQuery::~WordQuery() = default;

void WordQuery::setWord(const QString &pattern)
{
    if (pattern == d->word)
        return;
    d->word = pattern;
    d->pattern.reset();
}

void WordQuery::setClue(const QString &clue)
{
    if (clue == d->clue)
        return;
    d->clue = clue;
    d->clueWords.reset();
}

const QString &WordQuery::word() const
{
    return d->word;
}

const QString &WordQuery::clue() const
{
    return d->clue;
}

void WordQuery::resetFields()
{
    d->fieldsOf = nullptr;
}

bool WordQuery::accept(const TTableDBF &table)
{
    // Exact names, case included: any other index name accepts nothing.
    const QString &index = table.indexName();
    if (index.isEmpty())
        return false;
    d->resolve(table);
    if (index == WordTable::ByWord)
        return d->wordFits(table);
    if (index == WordTable::ByDescription)
        return d->clueFits(table);
    if (index == WordTable::ByWordDescription)
        return d->wordFits(table) && d->clueFits(table);
    return false;
}
