#include "search/SearchSession.h"

#include "query/QuestionKinds.h"

#include "store/TTableDBF.h"
#include "store/WordTable.h"

SearchSession::SearchSession(TTableDBF &table) : table_(table) {}

void SearchSession::attach()
{
    table_.setOnFilterRecord([this](TTableDBF &t, bool &accept) { accept = query_.accept(t); });
    if (!table_.hasOnFilterHint())
        table_.setOnFilterHint([this](const TTableDBF &t) { return query_.hint(t); });
}

void SearchSession::setModes(bool anagram, bool extended, bool ignoreAccents)
{
    if (anagram == query_.anagram() && extended == query_.extended() &&
        ignoreAccents == query_.ignoreAccents())
        return;
    query_.setAnagram(anagram);
    query_.setExtended(extended);
    query_.setIgnoreAccents(ignoreAccents);
    // A result on show is the same question read the new way.
    if (table_.active() && table_.filtered() && table_.hasOnFilterRecord() && !table_.indexName().isEmpty())
        table_.setFiltered(true);
}

void SearchSession::search(const std::function<void()> &recordHistory)
{
    if (!table_.hasOnFilterHint())
        table_.setOnFilterHint([this](const TTableDBF &t) { return query_.hint(t); });
    // Every change makes the table re-read a million records, so a step that changes nothing is
    // left out; the last step always re-applies, so the grid shows the new result from its top.
    if (!table_.filter().isEmpty())
        table_.setFilter(QString());
    if (recordHistory)
        recordHistory();
    QString index;
    if (!showAll_) {
        try {
            query_.check();
        } catch (...) {
            clearFailedSearch();
            throw;
        }
        // Untrimmed: a text of blanks counts as filled.
        const bool word = !query_.word().isEmpty();
        const bool clue = !query_.clue().isEmpty();
        if (word && clue)
            index = WordTable::ByWordDescription;
        else if (clue)
            index = WordTable::ByDescription;
        else if (word)
            index = WordTable::ByWord;
    }
    const bool filtered = !showAll_;
    if (table_.indexName() != index) {
        try {
            table_.setIndexName(index);
        } catch (const EQuestionStopped &) {
            throw; // the last result stays on show
        } catch (...) {
            clearFailedSearch();
            throw;
        }
        if (table_.filtered() != filtered)
            table_.setFiltered(filtered);
    } else {
        table_.setFiltered(filtered);
    }
}

void SearchSession::clearFailedSearch()
{
    // As if the search had emptied the index name before choosing the new one: with filtering on,
    // the record filter accepts nothing under the empty name, so no row of the last question
    // stays on screen.
    try {
        if (!table_.indexName().isEmpty())
            table_.setIndexName(QString());
        if (!table_.filtered())
            table_.setFiltered(true);
    } catch (const std::exception &) {
        // the search's own error is the one to show
    }
}

void SearchSession::orderBy(const QString &fieldName)
{
    if (!table_.hasOnFilterHint())
        table_.setOnFilterHint([this](const TTableDBF &t) { return query_.hint(t); });
    if (fieldName == WordTable::WordField)
        table_.setIndexName(WordTable::ByWord);
    else if (fieldName == WordTable::DescriptionField)
        table_.setIndexName(WordTable::ByDescription);
}

void SearchSession::setShowAll(bool all)
{
    showAll_ = all;
    if (all) {
        table_.setOnFilterRecord({});
        table_.setIndexName(QString());
    } else {
        table_.setOnFilterRecord([this](TTableDBF &t, bool &accept) { accept = query_.accept(t); });
    }
}

QString SearchSession::wordCaption() const
{
    if (query_.anagram())
        return QStringLiteral("Anagram of");
    return query_.extended() ? QStringLiteral("Pattern") : QStringLiteral("Riddle word");
}

QString SearchSession::modeHint() const
{
    // The caption names the mode; the band gives its signs only, short enough for one line.
    const QuestionModes m = modes();
    QString line = InputHint(QuestionInput::Word, m);
    const QString clue = InputHint(QuestionInput::Clue, m);
    if (!clue.isEmpty())
        line += (line.isEmpty() ? QString() : QStringLiteral("   ")) + clue;
    if (query_.ignoreAccents())
        line += line.isEmpty() ? QStringLiteral("Accents ignored: É = E, ß = SS, Æ = AE")
                               : QStringLiteral("   É = E");
    return line;
}

QString SearchSession::wordTip() const
{
    return InputTip(QuestionInput::Word, modes());
}

QString SearchSession::clueTip() const
{
    return InputTip(QuestionInput::Clue, modes());
}

QuestionModes SearchSession::modes() const
{
    return {query_.anagram(), query_.extended(), query_.ignoreAccents()};
}
