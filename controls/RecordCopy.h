#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractItemModel;
class QAction;
class QMenu;
class QTableView;

// The clipboard text of one grid row: its word, or its word and clue separated by a tab. Empty
// for a row that does not exist.
QString RecordCopyText(const QAbstractItemModel &model, int row, int wordColumn, int clueColumn,
                       bool withClue);

// "Copy word" (Ctrl+C) and "Copy word and clue" (Ctrl+Shift+C) on a grid of records: its popup
// menu and its keys put the current row's texts on the clipboard. The columns are the model's.
class RecordCopy : public QObject {
    Q_OBJECT
public:
    RecordCopy(QTableView *grid, int wordColumn, int clueColumn);
    QAction *copyWordAction() const { return copyWord_; }
    QAction *copyRecordAction() const { return copyRecord_; }
    QMenu *menu() const { return menu_; }
    // Puts the current row's texts on the clipboard; false (and the clipboard untouched) when the
    // grid has no current row.
    bool copy(bool withClue) const;

private:
    QPointer<QTableView> grid_;
    int wordColumn_;
    int clueColumn_;
    QAction *copyWord_;
    QAction *copyRecord_;
    QMenu *menu_ = nullptr;
};
