/*
 * Fills a grid with one row for each word list and turns clicks into changes of the model. A
 * button's command checks the selected row, calls the model and then fills the grid again with the
 * row to select, which also sets which buttons are enabled. Check boxes and spin boxes go through
 * change() instead, which sets the control back when the model refuses. The model's changed signal
 * is only passed on and does not redraw the grid, so a command that alters rows has to call fill()
 * itself.
 */
#include "search/WordListsForm.h"

#include "app/Application.h"
#include "app/WindowServices.h"
#include "common/Errors.h"
#include "search/InputsImportRun.h"
#include "search/WordListsModel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString Caption = QStringLiteral("Word lists");

// Leaves out the editable flag, so the text can be selected but not typed over. The table takes
// ownership of the item through setItem.
QTableWidgetItem *Cell(const QString &text, const QString &tip = QString())
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setToolTip(tip);
    return item;
}

} // namespace

TWordListsForm::TWordListsForm(const QString &dataFolder, const QString &ownTable,
                               const QString &settingsFile, QWidget *parent)
    : QDialog(parent), model_(new TWordListsModel(dataFolder, ownTable, settingsFile, this)),
      import_(std::make_unique<TInputsImportRun>(this, Caption))
{
    setWindowTitle(Caption);
    resize(680, 320);

    Table = new QTableWidget(0, ColumnCount, this);
    Table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("File"),
                                      QStringLiteral("Records"), QStringLiteral("On"),
                                      QStringLiteral("Min. score")});
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->verticalHeader()->hide();
    Table->horizontalHeader()->setSectionResizeMode(FileColumn, QHeaderView::Stretch);

    AddButton = new QPushButton(QStringLiteral("Add…"), this);
    AddButton->setToolTip(QStringLiteral("Make a word list of its own from word lists or puzzle files"));
    RemoveButton = new QPushButton(QStringLiteral("Remove"), this);
    UpButton = new QPushButton(QStringLiteral("Up"), this);
    UpButton->setToolTip(QStringLiteral("Search this list before the one above it"));
    DownButton = new QPushButton(QStringLiteral("Down"), this);
    DownButton->setToolTip(QStringLiteral("Search this list after the one below it"));
    RenameButton = new QPushButton(QStringLiteral("Rename…"), this);
    CloseButton = new QPushButton(QStringLiteral("Close"), this);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {AddButton, RemoveButton, UpButton, DownButton, RenameButton})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Table);
    layout->addLayout(buttons);

    connect(AddButton, &QPushButton::clicked, this, Guarded([this] { AddClick(); }));
    connect(RemoveButton, &QPushButton::clicked, this, Guarded([this] { RemoveClick(); }));
    connect(UpButton, &QPushButton::clicked, this, Guarded([this] { UpClick(); }));
    connect(DownButton, &QPushButton::clicked, this, Guarded([this] { DownClick(); }));
    connect(RenameButton, &QPushButton::clicked, this, Guarded([this] { RenameClick(); }));
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(Table, &QTableWidget::itemSelectionChanged, this, &TWordListsForm::showButtons);
    // Only passed on: refilling here would replace a check box or spin box that is still inside
    // the signal that made the change.
    connect(model_, &TWordListsModel::changed, this, &TWordListsForm::listsChanged);

    // Selects row 0, the own table, so Remove, Rename, Up and Down start disabled.
    fill(0);
}

// Defined here because deleting import_ needs the full TInputsImportRun, which the header only
// declares.
TWordListsForm::~TWordListsForm() = default;

bool TWordListsForm::running() const
{
    return import_->running();
}

void TWordListsForm::cancel()
{
    import_->cancel();
}

QProgressDialog *TWordListsForm::progressWindow() const
{
    return import_->progressWindow();
}

// Gives -1 when nothing is selected. The model's isList, canMoveUp and canMoveDown answer false
// for it, so callers need no check of their own.
int TWordListsForm::selectedRow() const
{
    const QList<QTableWidgetSelectionRange> ranges = Table->selectedRanges();
    return ranges.isEmpty() ? -1 : ranges.front().topRow();
}

// Makes every row's cells and controls anew. The controls' handlers keep their row number r, so
// anything that adds, removes or moves a list must be followed by a fill, or a control would
// change another list.
void TWordListsForm::fill(int selected)
{
    Table->clearContents();
    Table->setRowCount(model_->rowCount());
    for (int r = 0; r < model_->rowCount(); ++r) {
        const WordListRow row = model_->row(r);
        Table->setItem(r, NameColumn, Cell(row.name));
        Table->setItem(r, FileColumn, Cell(row.file));
        Table->setItem(r, RecordsColumn, Cell(row.records, row.why));

        auto *on = new QCheckBox(Table);
        on->setChecked(row.on);
        on->setEnabled(!row.own);
        on->setToolTip(row.own ? QStringLiteral("Your own table is always searched, first")
                               : QStringLiteral("Search this list"));
        Table->setCellWidget(r, OnColumn, on);
        // The model refuses a minimum score for row 0, so the own table gets an empty cell here
        // and no handlers.
        if (row.own) {
            Table->setItem(r, MinScoreColumn, Cell(QString()));
            continue;
        }
        // Connected after the box has its value, so filling the grid saves nothing.
        connect(on, &QCheckBox::toggled, this, [this, r, on](bool checked) {
            change([&] { model_->setOn(r, checked); },
                   [&] {
                       // Setting the box back toggles it once more; blocked, that does not come
                       // back here as a new change.
                       const QSignalBlocker quiet(on);
                       on->setChecked(model_->row(r).on);
                   });
        });
        // A stored score of 250 gives the range 0 to 250, a stored 40 the range 0 to 100.
        auto *score = new QSpinBox(Table);
        // A larger score from the settings is shown as it is, not cut down and saved so.
        score->setRange(0, std::max(MaxMinScore, row.minScore));
        score->setValue(row.minScore);
        // Shown in place of the number at the lowest value, 0.
        score->setSpecialValueText(QStringLiteral("every record"));
        score->setToolTip(QStringLiteral("Only the records scored at least this are searched"));
        // Typing saves once, when done; the arrows save at each step.
        score->setKeyboardTracking(false);
        connect(score, &QSpinBox::valueChanged, this, [this, r, score](int value) {
            change([&] { model_->setMinScore(r, value); },
                   [&] {
                       const QSignalBlocker quiet(score);
                       score->setValue(model_->row(r).minScore);
                   });
        });
        Table->setCellWidget(r, MinScoreColumn, score);
    }
    Table->resizeColumnToContents(NameColumn);
    Table->resizeColumnToContents(RecordsColumn);
    Table->resizeColumnToContents(OnColumn);
    Table->resizeColumnToContents(MinScoreColumn);
    // After the last of four rows (row 3) is removed, fill(3) selects row 2. The upper bound is
    // never below 0, as the own table always counts as a row.
    Table->selectRow(std::clamp(selected, 0, model_->rowCount() - 1));
    showButtons();
}

// For row -1 or 0 all four buttons are disabled; for row 1 Up is, as a list cannot go above the
// own table.
void TWordListsForm::showButtons()
{
    const int row = selectedRow();
    RemoveButton->setEnabled(model_->isList(row));
    RenameButton->setEnabled(model_->isList(row));
    UpButton->setEnabled(model_->canMoveUp(row));
    DownButton->setEnabled(model_->canMoveDown(row));
}

// Both functions run before this returns, so callers may capture their locals by reference. The
// exception is caught here as it must not leave a slot into Qt's event loop.
void TWordListsForm::change(const std::function<void()> &step, const std::function<void()> &undo)
{
    try {
        step();
    } catch (const std::exception &error) {
        // The control itself is set back, not made anew: it is still in its signal, and the
        // error box runs events.
        undo();
        ShowException(error);
    }
}

void TWordListsForm::AddClick()
{
    // True only when a click arrives while an earlier import is still going; a second one would
    // use the same import_.
    if (running())
        return;
    const QStringList inputs = chooseInputs ? chooseInputs() : TInputsImportRun::ChooseInputs(this, Caption);
    if (inputs.isEmpty())
        return;
    std::optional<InputsImportReport> report;
    std::optional<WordList> added;
    try {
        // The model picks the table's path and hands it to this function; the report comes out
        // through the capture. With 0 records added the answer is false and no list is made, but
        // the report is still there to be shown.
        added = model_->add(inputs, [&](const QString &table) {
            report = import_->run(inputs, table);
            return report && report->added > 0;
        });
    } catch (const EAbort &) {
        // A cancel ends without a box; the model has already removed what the import left. Other
        // exceptions go on to the caller.
        return;
    }
    if (!report)
        return;
    QString summary = TInputsImportRun::Summary(*report);
    summary = added ? QStringLiteral("New word list %1: %2\n").arg(added->name, added->file) + summary
                    : summary + QStringLiteral("\nNo word list was made.");
    // Done before the box, so the new list, always the last row, is on show and selected behind
    // it.
    if (added)
        fill(model_->rowCount() - 1);
    ShowInfo(Caption, summary);
}

void TWordListsForm::RemoveClick()
{
    const int row = selectedRow();
    if (!model_->isList(row))
        return;
    // Any answer other than 1 keeps the list.
    if (AskQuestion(question_, this, model_->removeQuestion(row)) != 1)
        return;
    try {
        model_->remove(row);
    } catch (...) {
        // The list may be gone from the settings though its files are not.
        fill(row);
        throw;
    }
    // The list that moved up into this row is selected next, or the new last row when the last
    // list went.
    fill(row);
}

void TWordListsForm::UpClick()
{
    const int row = selectedRow();
    if (!model_->canMoveUp(row))
        return;
    model_->moveUp(row);
    // The selection follows the moved list, so repeated clicks carry it further up.
    fill(row - 1);
}

void TWordListsForm::DownClick()
{
    const int row = selectedRow();
    if (!model_->canMoveDown(row))
        return;
    model_->moveDown(row);
    fill(row + 1);
}

void TWordListsForm::RenameClick()
{
    const int row = selectedRow();
    if (!model_->isList(row))
        return;
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, QStringLiteral("Rename word list"), QStringLiteral("Name:"),
                              QLineEdit::Normal, model_->row(row).name, &ok);
    // A cancelled box ends here; an empty name that was confirmed goes on to the model, which
    // refuses it by throwing, and the grid stays as it was.
    if (!ok)
        return;
    model_->rename(row, name);
    fill(row);
}
