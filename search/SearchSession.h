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

    void setWord(const QString &text) { query_.setWord(text); }
    void setClue(const QString &text) { query_.setClue(text); }
    // The modes; a change re-reads a result on show as the new question, without a search.
    void setModes(bool anagram, bool extended, bool ignoreAccents);
    bool showAll() const { return showAll_; }

    // The search command: no free filter, the history written (the window's part, called as the
    // step comes), then the order the filled inputs ask and the record filter. A text that cannot
    // be read leaves the grid empty and throws EPatternError after the history is written.
    void search(const std::function<void()> &recordHistory = {});
    // A title click: the rows in the field's order, filtered by that order's test.
    void orderBy(const QString &fieldName);
    // "Show all records": the record filter off or on again; a search follows it.
    void setShowAll(bool all);
    // Attaches the record filter and its pre-check to the table (the window does it once).
    void attach();

    // What the window shows of the modes.
    QString wordCaption() const;
    QString modeHint() const;
    QString wordTip() const;
    QString clueTip() const;

private:
    void clearFailedSearch();
    QuestionModes modes() const;

    TTableDBF &table_;
    WordQuery query_;
    bool showAll_ = false;
};
