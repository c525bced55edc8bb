#include "search/RecordFilter.h"

#include "common/TextUtils.h"
#include "store/TTableDBF.h"

namespace {
const QString kByWord = QStringLiteral("byWord");
const QString kByDescription = QStringLiteral("byDescription");
const QString kByWordDescription = QStringLiteral("byWordDescription");
} // namespace

struct WordQuery::Impl {
    QString word;
    QString clue;
    const TTableDBF *fieldsOf = nullptr;
    int wordField = -1;
    int descriptionField = -1;

    void resolve(const TTableDBF &table)
    {
        if (fieldsOf == &table && wordField >= 0 && descriptionField >= 0)
            return;
        wordField = table.fieldIndex(QStringLiteral("Word"));
        descriptionField = table.fieldIndex(QStringLiteral("Description"));
        fieldsOf = &table;
    }
    bool wordFits(const TTableDBF &table) const
    {
        return wordField >= 0 && MatchPattern(word, table.fieldText(wordField));
    }
    bool clueFits(const TTableDBF &table) const
    {
        return descriptionField >= 0 && MatchClue(clue, table.fieldText(descriptionField), true);
    }
};

WordQuery::WordQuery() : d(std::make_unique<Impl>()) {}
WordQuery::~WordQuery() = default;

void WordQuery::setWord(const QString &pattern)
{
    d->word = pattern;
}

void WordQuery::setClue(const QString &clue)
{
    d->clue = clue;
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
    if (index == kByWord)
        return d->wordFits(table);
    if (index == kByDescription)
        return d->clueFits(table);
    if (index == kByWordDescription)
        return d->wordFits(table) && d->clueFits(table);
    return false;
}
