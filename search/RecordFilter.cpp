#include "search/RecordFilter.h"

#include "common/Matchers.h"
#include "common/TextUtils.h"
#include "query/Query.h"
#include "query/QuestionKinds.h"
#include "store/WordTable.h"

#include <optional>

struct WordQuery::Impl {
    QString word;
    QString clue;
    bool anagram = false;
    bool extended = false;
    bool ignoreAccents = false;
    bool prechecks = true;
    // The query built for the index name last seen; any change of a text or mode drops it. A
    // name sharing its characters with the kept copy skips the compare.
    QString queryOf;
    std::shared_ptr<const Query> built;
    const TTableDBF *fieldsOf = nullptr;
    int wordField = -1;
    int descriptionField = -1;
    mutable std::optional<AnagramMatcher> letters; // for the length display

    void changed() { built.reset(); }

    void resolve(const TTableDBF &table)
    {
        if (fieldsOf == &table && wordField >= 0 && descriptionField >= 0)
            return;
        wordField = table.fieldIndex(WordTable::WordField);
        descriptionField = table.fieldIndex(WordTable::DescriptionField);
        fieldsOf = &table;
        built.reset();
    }

    PredicatePtr wordPredicate() const
    {
        return MakePredicate(WordKind(word, anagram, extended, ignoreAccents), wordField, word,
                             ignoreAccents);
    }
    PredicatePtr cluePredicate() const
    {
        return MakePredicate(ClueKind(extended), descriptionField, clue, ignoreAccents);
    }

    const std::shared_ptr<const Query> &queryFor(const TTableDBF &table)
    {
        resolve(table);
        // Exact names, case included: any other index name asks nothing and accepts nothing.
        const QString &index = table.indexName();
        if (built && index.constData() == queryOf.constData() && index.size() == queryOf.size())
            return built;
        std::vector<PredicatePtr> predicates;
        if (index == WordTable::ByWord || index == WordTable::ByWordDescription)
            predicates.push_back(wordPredicate());
        if (index == WordTable::ByDescription || index == WordTable::ByWordDescription)
            predicates.push_back(cluePredicate());
        built = std::make_shared<const Query>(index, std::move(predicates), prechecks);
        queryOf = index;
        return built;
    }
};

WordQuery::WordQuery() : d(std::make_unique<Impl>()) {}
WordQuery::~WordQuery() = default;

void WordQuery::setWord(const QString &pattern)
{
    if (pattern == d->word)
        return;
    d->word = pattern;
    d->letters.reset();
    d->changed();
}

void WordQuery::setClue(const QString &clue)
{
    if (clue == d->clue)
        return;
    d->clue = clue;
    d->changed();
}

const QString &WordQuery::word() const
{
    return d->word;
}

const QString &WordQuery::clue() const
{
    return d->clue;
}

void WordQuery::setAnagram(bool anagram)
{
    if (anagram != d->anagram)
        d->changed();
    d->anagram = anagram;
}

bool WordQuery::anagram() const
{
    return d->anagram;
}

void WordQuery::setExtended(bool extended)
{
    if (extended != d->extended)
        d->changed();
    d->extended = extended;
}

bool WordQuery::extended() const
{
    return d->extended;
}

void WordQuery::setIgnoreAccents(bool ignore)
{
    if (ignore != d->ignoreAccents)
        d->changed();
    d->ignoreAccents = ignore;
}

bool WordQuery::ignoreAccents() const
{
    return d->ignoreAccents;
}

void WordQuery::setPrechecks(bool on)
{
    if (on != d->prechecks)
        d->changed();
    d->prechecks = on;
}

bool WordQuery::prechecks() const
{
    return d->prechecks;
}

int WordQuery::wordLength() const
{
    if (!d->anagram)
        return int(ComposedText(d->word).size());
    if (!d->letters)
        d->letters.emplace(ComposedText(d->word));
    return d->letters->letterCount();
}

void WordQuery::check() const
{
    // An empty text asks nothing, so only a filled one can be unreadable.
    if (!d->word.isEmpty())
        d->wordPredicate();
    if (!d->clue.isEmpty())
        d->cluePredicate();
}

std::shared_ptr<const Query> WordQuery::query(const TTableDBF &table)
{
    return d->queryFor(table);
}

void WordQuery::resetFields()
{
    d->fieldsOf = nullptr;
}

TTableDBF::TFilterHint WordQuery::hint(const TTableDBF &table)
{
    return d->queryFor(table)->precheck();
}

bool WordQuery::accept(const TTableDBF &table)
{
    return d->queryFor(table)->matches(table);
}
