#include "search/SearchSession.h"

#include "common/PatternError.h"
#include "query/QuestionKinds.h"
#include "query/RunQuery.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"

SearchSession::SearchSession(TTableDBF &table) : table_(table) {}

void SearchSession::askNothing()
{
    table_.setQuestion(QString(), query_.query(table_, Question::Order::Records));
}

void SearchSession::attach()
{
    table_.setOnFilterRecord([this](TTableDBF &t, bool &accept) { accept = query_.accept(t); });
    if (!table_.hasOnFilterHint())
        table_.setOnFilterHint([this](const TTableDBF &t) { return query_.hint(t); });
}

void SearchSession::setWord(const QString &text)
{
    if (text == query_.word())
        return;
    query_.setWord(text);
    keepQuestionCurrent();
}

void SearchSession::setClue(const QString &text)
{
    if (text == query_.clue())
        return;
    query_.setClue(text);
    keepQuestionCurrent();
}

void SearchSession::keepQuestionCurrent()
{
    if (!table_.question())
        return;
    try {
        table_.replaceQuestion(query_.query(table_, OrderOf(table_.indexName())));
    } catch (const EPatternError &) {
        // half typed: the next search says what is wrong
    }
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
    const Question::Order shown = OrderOf(table_.indexName());
    if (table_.active() && table_.filtered() && table_.question() && shown != Question::Order::Records)
        ask(shown);
}

void SearchSession::search(const std::function<void()> &recordHistory)
{
    if (!table_.filter().isEmpty())
        table_.setFilter(QString());
    if (recordHistory)
        recordHistory();
    if (showAll_) {
        ShowEveryRecord(table_, QString());
        return;
    }
    try {
        query_.check();
    } catch (...) {
        clearFailedSearch();
        throw;
    }
    // Untrimmed: a text of blanks counts as filled.
    const bool word = !query_.word().isEmpty();
    const bool clue = !query_.clue().isEmpty();
    ask(word && clue ? Question::Order::WordAndClue
        : clue       ? Question::Order::Clue
        : word       ? Question::Order::Word
                     : Question::Order::Records);
}

void SearchSession::ask(Question::Order order)
{
    try {
        RunQuery(table_, query_.query(table_, order));
    } catch (const EQuestionStopped &) {
        throw; // the last result stays on show
    } catch (...) {
        clearFailedSearch();
        throw;
    }
}

void SearchSession::clearFailedSearch()
{
    // As if the search had asked nothing: a question in the records' own order accepts no record,
    // so no row of the last question stays on screen.
    try {
        RunQuery(table_, query_.query(table_, Question::Order::Records));
    } catch (const std::exception &) {
        // the search's own error is the one to show
    }
}

void SearchSession::orderBy(const QString &fieldName)
{
    Question::Order order = Question::Order::Records;
    if (fieldName == WordTable::WordField)
        order = Question::Order::Word;
    else if (fieldName == WordTable::DescriptionField)
        order = Question::Order::Clue;
    else
        return;
    // While every record shows, a click only sorts.
    if (showAll_ || !table_.filtered())
        table_.setIndexName(IndexOf(order));
    else
        ask(order);
}

void SearchSession::setShowAll(bool all)
{
    showAll_ = all;
    if (all) {
        ShowEveryRecord(table_, QString());
        table_.setOnFilterRecord({});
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
