#pragma once

#include "query/ListSearch.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QTableView;
class QWidget;
class TDataSource;
class TEForm;
class TQForm;
class TMergedSource;
class TTableDBF;

// The word lists that are on, read from the stored settings: their tables resolved against the
// data folder, in their priority. Never throws; a list's faults show when it is opened.
std::vector<ListSearch::List> ListsOn(const QString &settingsFile, const QString &dataFolder);

// The result grid over the own table and the word lists: while a list is on, the grid shows the
// merged rows, which follow every view of the own table; with none, the own table's rows alone.
// A list's row offers "Add to my table" in the grid's popup menu.
class TListsGrid : public QObject {
    Q_OBJECT
public:
    // message tells a list that cannot be opened; poll is asked while a list's pass runs.
    TListsGrid(QTableView *grid, QMenu *gridMenu, TDataSource *own, TTableDBF *table,
               std::function<void(const QString &)> message, std::function<bool()> poll,
               QObject *parent = nullptr);
    ~TListsGrid() override;

    void setLists(const std::vector<ListSearch::List> &lists);
    bool shown() const;
    // Asks the lists what the own table shows now; a failure shows its box, a stop keeps the rows.
    void follow();
    // The rows on show, best score first until the next question; nothing is asked again.
    void orderByScore();
    void orderAsAsked() { byScore_ = false; }
    bool isListRow(int row) const;
    int count() const;

    TMergedSource *model() const { return model_; }
    QAction *addAction() const { return add_; }

    // The record dialog filled with the current list row's word and clue; on SAVE its texts go
    // into the own table, which is asked again. Throws when that table cannot be written.
    void addToOwnTable(TEForm &dialog, QWidget *over);
    // "Word lists…" over the own table and the settings file; every change there is asked of the
    // search on show at once.
    void editLists(const QString &dataFolder, const QString &settingsFile, TQForm *question, QWidget *over);

signals:
    // The lists were set anew and their rows shown.
    void listsSet();

private:
    QTableView *grid_;
    QAction *add_; // a child
    TDataSource *own_;
    TTableDBF *table_;
    TMergedSource *model_; // a child
    std::unique_ptr<ListSearch> lists_;
    bool byScore_ = false; // the Score title was clicked: the lists' rows best first
};
