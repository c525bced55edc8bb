#pragma once

#include "query/MergedResult.h"

#include <QString>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class EarlierPairs;
class ListFilter;
class TTableDBF;

// The word lists searched beside the own table: each list that is on, a table object of its own
// that is asked what the own table was last asked (its order, question and free filter, or every
// record), and the rows of all of them merged. A list is never written.
class ListSearch {
public:
    struct List {
        QString path; // the list's table file
        QString name; // shown in the List column
        int minScore = 0;
    };
    // A list that cannot be opened or asked is named through `tell`, once while this object
    // lives (again only after it has opened), and left out while the others answer.
    explicit ListSearch(std::function<void(const QString &message)> tell);
    ~ListSearch();
    ListSearch(const ListSearch &) = delete;
    ListSearch &operator=(const ListSearch &) = delete;

    // The lists that are on, in their priority; opens the new ones and closes those no longer
    // named, a list named before keeping its open table.
    void setLists(const std::vector<List> &lists);
    // Whether a list takes part: the grid shows the List and Score columns then.
    bool active() const { return !tables_.empty(); }
    // Asked now and then while a list's pass runs (see TTableDBF::setOnPassPoll).
    void setOnPassPoll(std::function<bool()> poll);

    // Asks every list what the own table shows now and merges the rows, best score first when
    // byScore; with no list, the own table's rows alone. Throws EQuestionStopped when the poll
    // stops a list's pass.
    std::shared_ptr<const MergedResult> follow(const TTableDBF &own, bool byScore);

    // The message for a list that cannot be opened or asked.
    static QString CannotOpen(const List &list, const QString &reason);

private:
    struct Table;
    void leaveOut(size_t at, const QString &reason);
    void tell(const List &list, const QString &reason);

    std::function<void(const QString &)> tell_;
    std::function<bool()> poll_;
    std::vector<std::unique_ptr<Table>> tables_;
    std::set<QString> told_;                // the paths of the lists named as left out
    std::unique_ptr<EarlierPairs> earlier_; // room a question's pairs are looked up in
};
