/*
 * Switches one grid between the user's own table and a merged view of that table with the word
 * lists that are on. setLists() decides which model the grid has; while lists are active, follow()
 * asks ListSearch for a result matching the table's present state and hands it to the merged
 * model. Row questions, the menu entry and copying a record all read that model's current result,
 * so row numbers hold only until the next follow(). Call follow() again after the table's question
 * or order changes, since nothing here watches the table.
 */
#include "search/ListsGrid.h"

#include "app/Application.h"
#include "app/WindowServices.h"
#include "common/Errors.h"
#include "editor/EditUnit.h"
#include "editor/TUpperEdit.h"
#include "search/MergedSource.h"
#include "search/WordListsForm.h"
#include "settings/WordListSettings.h"
#include "store/TDataSource.h"
#include "store/TTableDBF.h"
#include "store/TableError.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>

std::vector<ListSearch::List> ListsOn(const QString &settingsFile, const QString &dataFolder)
{
    std::vector<ListSearch::List> on;
    // Lists keep the order of the settings; those switched off are left out.
    for (const WordList &list : ReadWordLists(settingsFile)) {
        if (list.on)
            on.push_back({ResolveWordListFile(dataFolder, list.file), list.name, list.minScore});
    }
    return on;
}

TListsGrid::TListsGrid(QTableView *grid, QMenu *gridMenu, TDataSource *own, TTableDBF *table,
                       std::function<void(const QString &)> message, std::function<bool()> poll,
                       QObject *parent)
    : QObject(parent), grid_(grid), add_(new QAction(QStringLiteral("Add to my table"), this)), own_(own),
      table_(table), model_(new TMergedSource(this)), lists_(std::make_unique<ListSearch>(std::move(message)))
{
    lists_->setOnPassPoll(std::move(poll));
    // In the menu only while a list's row is the current one.
    connect(gridMenu, &QMenu::aboutToShow, this, [this, gridMenu] {
        // Decided anew at each opening. Adding an action the menu already holds does not double
        // it, and removing an absent one does nothing.
        const QModelIndex at = grid_->currentIndex();
        if (at.isValid() && isListRow(at.row()))
            gridMenu->addAction(add_);
        else
            gridMenu->removeAction(add_);
    });
}

TListsGrid::~TListsGrid() = default;

bool TListsGrid::shown() const
{
    return lists_->active();
}

void TListsGrid::setLists(const std::vector<ListSearch::List> &lists)
{
    lists_->setLists(lists);
    // A new set of lists drops the score order, which otherwise lasts from orderByScore() through
    // each later follow().
    byScore_ = false;
    QHeaderView *titles = grid_->horizontalHeader();
    if (shown()) {
        // Widths are set only when the model is exchanged, so columns the user has resized keep
        // their widths when just the lists change.
        if (grid_->model() != model_) {
            grid_->setModel(model_);
            titles->resizeSection(0, 150);
            titles->resizeSection(1, 290);
            titles->resizeSection(2, 110);
        }
        follow();
    } else {
        // The last rows hold the lists' records: let them go with the lists.
        model_->setResult(MergedResult::Empty());
        if (grid_->model() != own_) {
            grid_->setModel(own_);
            titles->resizeSection(0, 220);
        }
    }
    emit listsSet();
}

void TListsGrid::follow()
{
    if (!shown())
        return;
    // If the search throws, setResult() is not reached. A stop by the user has its own handler,
    // ahead of the general one, so it brings up no error message.
    try {
        model_->setResult(lists_->follow(*table_, byScore_));
    } catch (const EQuestionStopped &) {
        // the lists keep their last rows
    } catch (const std::exception &error) {
        ShowException(error);
    }
}

void TListsGrid::orderByScore()
{
    byScore_ = true;
    follow();
}

bool TListsGrid::isListRow(int row) const
{
    // The bounds are tested before origin() is asked. Part 0 is not a list's row; higher parts
    // are.
    return shown() && row >= 0 && row < model_->result()->count() && model_->result()->origin(row).part > 0;
}

int TListsGrid::count() const
{
    return model_->result()->count();
}

void TListsGrid::addToOwnTable(TEForm &dialog, QWidget *over)
{
    const QModelIndex at = grid_->currentIndex();
    if (!at.isValid() || !isListRow(at.row()))
        return;
    const std::shared_ptr<const MergedResult> rows = model_->result();
    dialog.Label1->setText(QStringLiteral("Add to my table"));
    dialog.Edit1->setText(rows->text(at.row(), MergedResult::Column::Word));
    dialog.Edit2->setText(rows->text(at.row(), MergedResult::Column::Clue));
    CenterOver(over, &dialog);
    // Any result but 1 leaves the table untouched.
    if (dialog.exec() != 1)
        return;
    // The texts are taken as they stand after editing in the dialog, not as the list had them; the
    // first field is passed without a value.
    table_->appendRecord({QVariant(), dialog.Edit1->text(), dialog.Edit2->text()});
    table_->flushBuffers();
    table_->refresh();
}

void TListsGrid::editLists(const QString &dataFolder, const QString &settingsFile, TQForm *question,
                           QWidget *over)
{
    TWordListsForm dialog(dataFolder, table_->filePath(), settingsFile, over);
    dialog.setQuestionDialog(question);
    // The lists are read again and applied at each change, while the dialog is still open. The
    // paths are captured by value, and the connection ends with the dialog.
    connect(&dialog, &TWordListsForm::listsChanged, this,
            Guarded([this, settingsFile, dataFolder] { setLists(ListsOn(settingsFile, dataFolder)); }));
    CenterOver(over, &dialog);
    dialog.exec();
}
