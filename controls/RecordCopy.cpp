/*
 * Puts the word, or the word and clue, of a grid's current row on the clipboard. Two actions serve
 * both the grid's keys and its popup menu, and both end in copy(), which finds the row and leaves
 * the text to RecordCopyText. This object and the menu are children of the grid and are deleted
 * with it.
 */
#include "controls/RecordCopy.h"

#include "controls/ClipboardActions.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTableView>

QString RecordCopyText(const QAbstractItemModel &model, int row, int wordColumn, int clueColumn,
                       bool withClue)
{
    if (row < 0 || row >= model.rowCount())
        return QString();
    const QString word = model.index(row, wordColumn).data().toString();
    if (!withClue)
        return word;
    // The word "cat" with the clue "Pet" gives cat, a tab, Pet, which spreadsheets paste into two
    // cells.
    return word + QLatin1Char('\t') + model.index(row, clueColumn).data().toString();
}

RecordCopy::RecordCopy(QTableView *grid, int wordColumn, int clueColumn)
    : QObject(grid), grid_(grid), wordColumn_(wordColumn), clueColumn_(clueColumn),
      copyWord_(new QAction(tr("Copy word"), this)), copyRecord_(new QAction(tr("Copy word and clue"), this))
{
    const auto setUp = [this](QAction *action, const QKeySequence &key, bool withClue) {
        action->setShortcut(key);
        // The keys belong to the grid: in an input Ctrl+C still copies the input's selection.
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, [this, withClue] { copy(withClue); });
        grid_->addAction(action);
        menu_->addAction(action);
    };
    // The menu must exist before setUp runs, which adds each action to it.
    menu_ = new QMenu(grid);
    setUp(copyWord_, QKeySequence(Qt::CTRL | Qt::Key_C), false);
    setUp(copyRecord_, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), true);
    ApplyFlatMenuStyle(menu_);
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        const bool row = grid_ && grid_->currentIndex().isValid();
        copyWord_->setEnabled(row);
        copyRecord_->setEnabled(row);
    });
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as a table the position comes in viewport coordinates, so the
    // viewport does the mapping.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { menu_->popup(grid_->viewport()->mapToGlobal(pos)); });
}

bool RecordCopy::copy(bool withClue) const
{
    if (!grid_ || !grid_->model())
        return false;
    const int row = grid_->currentIndex().row();
    // Without a current index the row is -1.
    if (row < 0)
        return false;
    QGuiApplication::clipboard()->setText(
        RecordCopyText(*grid_->model(), row, wordColumn_, clueColumn_, withClue));
    return true;
}
