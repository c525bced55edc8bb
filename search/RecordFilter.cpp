#include "search/RecordFilter.h"

#include "common/Matchers.h"
#include "common/TextUtils.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"

#include <optional>

struct WordQuery::Impl {
    QString word;
    QString clue;
    // Prepared on first use after a change of the text.
    std::optional<PatternMatcher> pattern;
    // The pattern's fixed characters among its first four, as fieldHead gives them.
    quint32 headChars = 0;
    quint32 headMask = 0;
    std::optional<ClueMatcher> clueWords;
    bool anagram = false;
    std::optional<AnagramMatcher> letters;
    const TTableDBF *fieldsOf = nullptr;
    // The test chosen for the index name last seen; a name sharing its text skips the compare.
    enum class Test { None, Word, Clue, Both };
    QString testOf;
    Test test = Test::None;
    int wordField = -1;
    int descriptionField = -1;

    // Chooses the test for the table's index; false when the index has none.
    bool select(const TTableDBF &table)
    {
        // Exact names, case included: any other index name accepts nothing.
        const QString &index = table.indexName();
        if (index.isEmpty())
            return false;
        // The same characters in memory are the same name: the kept copy holds them, so they
        // cannot have been freed and reused.
        if (index.constData() != testOf.constData() || index.size() != testOf.size()) {
            testOf = index;
            test = index == WordTable::ByWord              ? Test::Word
                   : index == WordTable::ByDescription     ? Test::Clue
                   : index == WordTable::ByWordDescription ? Test::Both
                                                           : Test::None;
        }
        return true;
    }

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
        if (anagram)
            return lettersFit(table);
        if (!pattern)
            prepareWord();
        // Only values as long as the pattern can match: most records end here.
        if (table.fieldLength(wordField) != pattern->length())
            return false;
        // Then the pattern's first characters against the value's, when the value starts with
        // no blank to trim; the full match below has the last word either way.
        if (headMask != 0 && TTableDBF::HeadRulesOut(table.fieldHead(wordField), headChars, headMask))
            return false;
        return pattern->matches(table.fieldView(wordField));
    }
    bool lettersFit(const TTableDBF &table)
    {
        if (!letters)
            letters.emplace(word);
        return letters->matches(table.fieldView(wordField));
    }
    void prepareWord()
    {
        pattern.emplace(word);
        headMask = 0;
        headChars = TTableDBF::HeadOf(TrimText(word));
        for (int i = 0; i < 4; ++i) {
            const quint32 byte = 0xFFu << (8 * i);
            // A wildcard fixes nothing; a 0 byte is past the pattern or unknown.
            if ((headChars & byte) == quint32(u'*') << (8 * i))
                headChars &= ~byte;
            else if ((headChars & byte) != 0)
                headMask |= byte;
        }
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
        return clueWords->matches(table.fieldView(descriptionField));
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
    d->letters.reset();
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

void WordQuery::setAnagram(bool anagram)
{
    d->anagram = anagram;
}

bool WordQuery::anagram() const
{
    return d->anagram;
}

int WordQuery::wordLength() const
{
    if (!d->anagram)
        return int(d->word.size());
    if (!d->letters)
        d->letters.emplace(d->word);
    return d->letters->letterCount();
}

void WordQuery::resetFields()
{
    d->fieldsOf = nullptr;
}

TTableDBF::TFilterHint WordQuery::hint(const TTableDBF &table)
{
    TTableDBF::TFilterHint h;
    if (!d->select(table))
        return h;
    d->resolve(table);
    if ((d->test == Impl::Test::Word || d->test == Impl::Test::Both) && d->wordField >= 0 && d->anagram) {
        if (!d->letters)
            d->letters.emplace(d->word);
        h.anagramField = d->wordField;
        h.anagramKey = d->letters->requiredKey();
    } else if ((d->test == Impl::Test::Word || d->test == Impl::Test::Both) && d->wordField >= 0) {
        if (!d->pattern)
            d->prepareWord();
        h.lengthField = d->wordField;
        h.length = d->pattern->length();
        h.headField = d->wordField;
        h.head = d->headChars;
        h.headMask = d->headMask;
    }
    if ((d->test == Impl::Test::Clue || d->test == Impl::Test::Both) && d->descriptionField >= 0) {
        if (!d->clueWords)
            d->clueWords.emplace(d->clue, true);
        h.signatureField = d->descriptionField;
        h.required = d->clueWords->requiredSignature();
        h.detailRequired = d->clueWords->requiredDetail();
    }
    return h;
}

bool WordQuery::accept(const TTableDBF &table)
{
    if (!d->select(table))
        return false;
    d->resolve(table);
    switch (d->test) {
    case Impl::Test::Word:
        return d->wordFits(table);
    case Impl::Test::Clue:
        return d->clueFits(table);
    case Impl::Test::Both:
        return d->wordFits(table) && d->clueFits(table);
    case Impl::Test::None:
        break;
    }
    return false;
}
