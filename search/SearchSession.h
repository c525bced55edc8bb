#pragma once

#include "search/RecordFilter.h"

#include <QString>

#include <functional>

class TTableDBF;
struct QuestionModes;

// What the search window asks, without its widgets: the inputs' texts, the modes, the order of
// the rows and the steps of the search command, over the window's table. The window binds its
// controls to it; tests ask it directly.
class SearchSession {
public:
    explicit SearchSession(TTableDBF &table);

    WordQuery &query() { return query_; }
    const WordQuery &query() const { return query_; }
    TTableDBF &table() { return table_; }

    // The inputs' texts. The table's next pass (a free filter, an edit) judges records by them as
    // they stand, as the record filter does, but only a search, a title click or a mode asks again.
    void setWord(const QString &text);
    void setClue(const QString &text);
    // The modes; a change re-reads a result on show as the new question, without a search.
    void setModes(bool anagram, bool extended, bool ignoreAccents);
    bool showAll() const { return showAll_; }

    // The search command: no free filter, the history written (the window's part, called as the
    // step comes), then the question in the order the filled inputs ask, handed to the table. A
    // text that cannot be read leaves the grid empty and throws EPatternError after the history is
    // written.
    void search(const std::function<void()> &recordHistory = {});
    // A title click: the question asked again in the field's order, of that order's input alone;
    // while every record shows, the rows are only sorted.
    void orderBy(const QString &fieldName);
    // "Show all records": every record in the records' own order, or the questions again; a search
    // follows it.
    void setShowAll(bool all);
    // Before the table opens: a question in the records' own order, which shows nothing, as the
    // window starts.
    void askNothing();
    // Attaches the record filter event and its pre-check to the table, as the main window's event
    // asks them; a search hands its question down in their place.
    void attach();

    // What the window shows of the modes.
    QString wordCaption() const;
    QString modeHint() const;
    QString wordTip() const;
    QString clueTip() const;

private:
    // Hands the table the question for the order; the last result stays when it is stopped, and
    // the grid is left empty when it cannot be read.
    void ask(Question::Order order);
    void clearFailedSearch();
    // The question on show, read with the texts as they stand, for the table's next pass.
    void keepQuestionCurrent();
    QuestionModes modes() const;

    TTableDBF &table_;
    WordQuery query_;
    bool showAll_ = false;
};
