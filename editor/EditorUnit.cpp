/*
 * Runs the editor window for the word table: a grid of words and descriptions, a find box, a
 * record counter, a clock and four buttons. The table's current record is the shared state.
 * Button, radio and find handlers move or change it, its signals bring grid and counter up to
 * date, and a row picked in the grid is passed back to the table. Each display goes through
 * FormShow (placement, word order), then FormActivate (open, count, focus), and ends in FormClose
 * (save placement, close table). Adding, editing, deleting and reordering finish by finding the
 * current record again through its counter.
 */
#include "editor/EditorUnit.h"

#include "app/Application.h"
#include "app/WindowServices.h"
#include "common/TextUtils.h"
#include "controls/CellTips.h"
#include "controls/ClipboardActions.h"
#include "controls/FormLook.h"
#include "controls/GridFont.h"
#include "controls/StretchForm.h"
#include "controls/TClock.h"
#include "controls/TDFWImageButton.h"
#include "controls/TDragBlotter.h"
#include "controls/WindowDragger.h"
#include "editor/EditUnit.h"
#include "editor/TUpperEdit.h"
#include "settings/FormMagnet.h"
#include "settings/FormStorage.h"
#include "settings/PLACEMNT2.h"
#include "store/TDataSource.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>

namespace {

using WordTable::ByDescription;
using WordTable::ByWord;
using WordTable::CounterField;
using WordTable::DescriptionField;
using WordTable::WordField;

} // namespace

// Builds the controls in code; the order matters in places. The table exists before setProgramDir
// names its file, the background before the controls that lie on it, and each control has its
// designed geometry before Stretch follows it. The table is not opened here but in FormActivate.
TEditorForm::TEditorForm(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFont(ArialPixels(13));

    TableDBF1 = new TTableDBF(this);
    setProgramDir(AppDir());

    // The picture stretches along the title band's lines and inside the grid's frame.
    Stretch = new TStretchForm(this, QStringLiteral("editor.jpg"), QSize(801, 544), 300,
                               {{0, {200, 600}}, {50, {500}}});
    Image1 = Stretch->background();
    dragger_ = new WindowDragger(Image1, this);
    connect(dragger_, &WindowDragger::rightClicked, this,
            [this](const QPoint &globalPos) { Image1MouseDown(Qt::RightButton, globalPos); });

    Clock1 = new TClock(this);
    Clock1->setGeometry(18, 56, 113, 105);

    Label3 = new QLabel(QStringLiteral("000000"), this);
    Label3->setGeometry(18, 178, 112, 36);
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setFont(ArialPixels(33, true));
    // A label paints no background of its own by default, so without this the black set in the
    // palette below would not show.
    Label3->setAutoFillBackground(true);
    QPalette counterPalette = Label3->palette();
    counterPalette.setColor(QPalette::Window, Qt::black);
    counterPalette.setColor(QPalette::WindowText, Qt::red);
    Label3->setPalette(counterPalette);

    // One row per button: the member that receives it, its top, its art, its hint and its handler.
    // The tops are 42 pixels apart and the buttons 45 high, so neighbours overlap by 3 pixels.
    const struct {
        TDFWImageButton **button;
        int top;
        const char *faces;
        const char *hint;
        void (TEditorForm::*handler)();
    } buttons[] = {
        {&DFWImageButton1, 326, "editor_add", "Add new record", &TEditorForm::DFWImageButton1Click},
        {&DFWImageButton2, 368, "editor_edit", "Edit current record", &TEditorForm::DFWImageButton2Click},
        {&DFWImageButton3, 410, "editor_delete", "Delete current record", &TEditorForm::DFWImageButton3Click},
        {&DFWImageButton4, 452, "editor_exit", "Close editor", &TEditorForm::DFWImageButton4Click},
    };
    for (const auto &b : buttons) {
        auto *button = new TDFWImageButton(this);
        button->loadFaces(QLatin1String(b.faces));
        button->setGeometry(15, b.top, 120, 45);
        button->setHint(QLatin1String(b.hint));
        // The handler is captured by value because the buttons array is gone once the constructor
        // returns, while the connection lives on.
        connect(button, &TDFWImageButton::clicked, this,
                Guarded([this, handler = b.handler] { (this->*handler)(); }));
        *b.button = button;
    }

    DragBlotter1 = new TDragBlotter(this);
    DragBlotter1->setGeometry(148, 56, 637, 361);
    RxDBGrid1 = new QTableView(DragBlotter1);
    // Relative to the panel: 9 + 619 + 9 = 637 and 9 + 343 + 9 = 361, which leaves one pixel
    // between the panel's 8-pixel border and the grid.
    RxDBGrid1->setGeometry(9, 9, 619, 343);
    DataSource1 = new TDataSource(TableDBF1, {WordField, DescriptionField}, this);
    // The model must be set before the selection model is connected below, because setModel gives
    // the view a new selection model and a connection to the earlier one would hear nothing.
    RxDBGrid1->setModel(DataSource1);
    RxDBGrid1->setFrameShape(QFrame::NoFrame);
    RxDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    RxDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    RxDBGrid1->setFont(ArialPixels(13));
    RxDBGrid1->horizontalHeader()->setFont(ArialPixels(15, true));
    RxDBGrid1->horizontalHeader()->setSectionsClickable(false);
    RxDBGrid1->horizontalHeader()->setHighlightSections(false);
    // The word column starts at 200 pixels and the description takes the remaining width, also
    // when the window grows.
    RxDBGrid1->horizontalHeader()->setStretchLastSection(true);
    RxDBGrid1->setColumnWidth(0, 200);
    RxDBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    RxDBGrid1->verticalHeader()->setDefaultSectionSize(QFontMetrics(RxDBGrid1->font()).height() + 4);
    RxDBGrid1->verticalHeader()->hide();
    new CellTips(RxDBGrid1);
    QPalette gridPalette = RxDBGrid1->palette();
    gridPalette.setColor(QPalette::Base, InputColor());
    RxDBGrid1->setPalette(gridPalette);
    RxDBGrid1->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: rgb(192, 220, 192); "
                       "border: 0px; border-right: 1px solid gray; "
                       "border-bottom: 1px solid gray; padding-left: 2px; }"
                       "QTableCornerButton::section { background-color: rgb(192, 220, 192); "
                       "border: 0px; }"));
    // This is the way from table to grid; the selection connection below is the way back. The
    // syncing_ flag and the comparison of rows keep the two from calling each other in a circle.
    connect(DataSource1, &TDataSource::currentRowChanged, this, [this](int) { syncGridToTable(); });
    // Every change re-reads the rows, so the counter follows adds and deletes at once.
    connect(TableDBF1, &TTableDBF::viewChanged, this, [this] { showCount(); });
    connect(RxDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            Guarded([this](const QModelIndex &current, const QModelIndex &) {
                // Leaves the table alone when the grid is merely following it, when the selection
                // has no current cell, when the table is closed, and when the table already stands
                // on that row.
                if (syncing_ || !current.isValid() || !TableDBF1->active() ||
                    current.row() == TableDBF1->recNo())
                    return;
                TableDBF1->setRecNo(current.row());
            }));

    DragBlotter2 = new TDragBlotter(this);
    DragBlotter2->setGeometry(148, 417, 637, 73);
    Label1 = new QLabel(QStringLiteral("Find nearest"), DragBlotter2);
    Label1->setGeometry(9, 9, 109, 21);
    Label1->setFont(ArialPixels(18, true));
    QPalette labelPalette = Label1->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(labelPalette);
    RadioButton1 = new QRadioButton(QStringLiteral("word"), DragBlotter2);
    RadioButton1->setGeometry(126, 11, 78, 17);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("description (clue)"), DragBlotter2);
    RadioButton2->setGeometry(205, 11, 180, 17);
    for (QRadioButton *radio : {RadioButton1, RadioButton2}) {
        radio->setFont(ArialPixels(18, true));
        radio->setCursor(Qt::PointingHandCursor);
    }
    // Listens to clicked, which setChecked does not emit, so FormShow can reset the buttons
    // without starting a reorder or moving the focus.
    connect(RadioButton1, &QRadioButton::clicked, this, Guarded([this](bool) { RadioButton1Click(); }));
    connect(RadioButton2, &QRadioButton::clicked, this, Guarded([this](bool) { RadioButton2Click(); }));
    Edit1 = new TUpperEdit(DragBlotter2);
    Edit1->setGeometry(8, 32, 621, 33);
    Edit1->setFrame(false);
    Edit1->setFont(ArialPixels(13));
    QPalette findPalette = Edit1->palette();
    findPalette.setColor(QPalette::Base, InputColor());
    Edit1->setPalette(findPalette);
    connect(Edit1, &QLineEdit::textChanged, this, Guarded([this](const QString &) { Edit1Change(); }));

    // A larger window gives the grid the room; the find box keeps below it, the buttons in their
    // frame.
    Stretch->follow(DragBlotter1, {0, 0, 1, 1});
    // A child's geometry is relative to its panel, so it takes the same growth as the panel and
    // keeps its margins. With the window 100 pixels wider and 60 taller, the upper panel becomes
    // 737 by 421 and the grid 719 by 403; the lower panel moves from top 417 to 477 and the find
    // box widens to 721.
    Stretch->follow(RxDBGrid1, {0, 0, 1, 1});
    Stretch->follow(DragBlotter2, {0, 1, 1, 0});
    Stretch->follow(Edit1, {0, 0, 1, 0});
    for (TDFWImageButton *button : {DFWImageButton1, DFWImageButton2, DFWImageButton3, DFWImageButton4})
        Stretch->follow(button, {0, 1, 0, 0});

    setTabOrder(RxDBGrid1, Edit1);
    setTabOrder(Edit1, RadioButton1);
    setTabOrder(RadioButton1, RadioButton2);

    PopupMenu1 = new QMenu(this);
    ActionList1 = new ClipboardActions(this);
    // Edit2 is the Edit submenu here, not a text box; the record dialog has a text box of the same
    // name.
    Edit2 = ActionList1->addEditMenu(PopupMenu1);
    PopupMenu1->addSeparator(); // N4
    Changefont1 = PopupMenu1->addAction(QStringLiteral("Change font"));
    connect(Changefont1, &QAction::triggered, this, Guarded([this](bool) { Changefont1Click(); }));
    connect(PopupMenu1, &QMenu::aboutToShow, ActionList1, &ClipboardActions::updateEnabled);
    ApplyFlatMenuStyle(PopupMenu1);

    setObjectName(QStringLiteral("EditorForm"));
    MyPlacement1 = new TMyPlacement(this);
    FormStorage1 = std::make_unique<TFormStorage>(this, QStringLiteral("TEditorForm"), RxDBGrid1);
    // The title band of the background, above the clock and the grid's frame.
    MyPlacement1->CaptionBand = FormStorage1->CaptionBand = QRect(0, 0, 801, 48);
    JvFormMagnet1 = new TJvFormMagnet(this);
    JvFormMagnet1->Attach(dragger_);
    // The stored settings come first, then the placement file decides the position.
    RestorePlacement = [this] {
        // The placement file's name is worked out at the first restore or save, not in the
        // constructor, so a setProgramDir call made before then still counts. Once filled, the
        // name stays, and a name given beforehand is kept.
        FormStorage1->RestoreFormPlacement();
        if (MyPlacement1->IniFileName.isEmpty())
            MyPlacement1->IniFileName =
                PlacementFileFor(programDir_ + QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        MyPlacement1->RestorePlacement();
    };
    SavePlacement = [this] {
        FormStorage1->SaveFormPlacement();
        if (MyPlacement1->IniFileName.isEmpty())
            MyPlacement1->IniFileName =
                PlacementFileFor(programDir_ + QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        MyPlacement1->SavePlacement();
    };
}

// An exception that left a destructor would normally end the program, so a failing close is
// swallowed here.
TEditorForm::~TEditorForm()
{
    try {
        TableDBF1->close();
    } catch (const std::exception &) {
        // the table layer reports nothing useful at the end of the run
    }
}

// Also renames the table's file, so the folder and the table name stay in step. The "/" is added
// only when missing: "D:/words" and "D:/words/" give the same path.
void TEditorForm::setProgramDir(const QString &dir)
{
    programDir_ = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
    TableDBF1->setTableName(programDir_ + WordTable::FileName);
}

QString TEditorForm::programDir() const
{
    return programDir_;
}

// Runs at each display, before FormActivate. FormClose has closed the table by the next opening,
// so the order is chosen while it is closed and FormActivate then opens it.
void TEditorForm::FormShow()
{
    if (RestorePlacement)
        RestorePlacement();
    // Every opening orders by word, so the radio buttons say so too.
    RadioButton1->setChecked(true);
    TableDBF1->setIndexName(ByWord);
}

// Opens the table if needed, then fills the counter, puts the grid on the table's row and gives
// the find box the focus, so the user can type at once. A failed open does not stop the rest: the
// counter shows 000000 and the grid's selection is left as it is.
void TEditorForm::FormActivate()
{
    if (!TableDBF1->active()) {
        try {
            TableDBF1->open();
        } catch (const std::exception &) {
            // a table that cannot be opened shows no records
        }
    }
    showCount();
    syncGridToTable();
    Edit1->setFocus(Qt::ActiveWindowFocusReason);
}

// Shows 42 records as 000042. A closed table, or a count that fails, shows 000000; a number of
// more than six digits is shown whole.
void TEditorForm::showCount()
{
    QString counter = ZeroPad(0, 6);
    if (TableDBF1->active()) {
        try {
            counter = ZeroPad(TableDBF1->recordCount(), 6);
        } catch (const std::exception &) {
        }
    }
    Label3->setText(counter);
}

// Saving and closing have separate try blocks so that a failed save cannot keep the table from
// being closed.
void TEditorForm::FormClose()
{
    // A placement that cannot be saved is reported and lost; the editor closes all the same.
    if (SavePlacement) {
        try {
            SavePlacement();
        } catch (const std::exception &error) {
            ShowException(error);
        }
    }
    try {
        TableDBF1->close();
    } catch (const std::exception &) {
        // closing is best effort; the records are flushed already
    }
}

// Searches at every change of the text, in whichever order the radio buttons last chose. The grid
// follows through the table's currentRowChanged signal.
void TEditorForm::Edit1Change()
{
    TableDBF1->findNearest(Edit1->text());
}

// Changes the order but stays on the same record, then returns the focus to the find box so typing
// can go on in the new order.
void TEditorForm::RadioButton1Click()
{
    setOrderKeepingCurrent(ByWord);
    Edit1->setFocus(Qt::OtherFocusReason);
}

void TEditorForm::RadioButton2Click()
{
    setOrderKeepingCurrent(ByDescription);
    Edit1->setFocus(Qt::OtherFocusReason);
}

void TEditorForm::DFWImageButton1Click()
{
    // Add and Edit share one dialog, so the title and both boxes are set each time; otherwise the
    // texts of the last use would still be there.
    recordDialog_->Label1->setText(QStringLiteral("Add new record"));
    recordDialog_->Edit1->setText(QString());
    recordDialog_->Edit2->setText(QString());
    CenterOver(this, recordDialog_);
    if (recordDialog_->exec() == 1) {
        // The first value is left null; the word and the description follow in that order.
        TableDBF1->appendRecord({QVariant(), recordDialog_->Edit1->text(), recordDialog_->Edit2->text()});
        TableDBF1->flushBuffers();
    }
    // Runs after CANCEL as well, so the grid is re-read whenever the dialog has been used.
    refreshKeepingCurrent();
}

void TEditorForm::DFWImageButton2Click()
{
    recordDialog_->Label1->setText(QStringLiteral("Edit record"));
    recordDialog_->Edit1->setText(currentText(WordField));
    recordDialog_->Edit2->setText(currentText(DescriptionField));
    CenterOver(this, recordDialog_);
    if (recordDialog_->exec() == 1) {
        // With no record to change, the texts become a new record.
        if (TableDBF1->isEmpty()) {
            TableDBF1->appendRecord({QVariant(), recordDialog_->Edit1->text(), recordDialog_->Edit2->text()});
        } else {
            // Both field changes must stand between edit and post, and the flush comes after them.
            TableDBF1->edit();
            TableDBF1->setFieldAsString(WordField, recordDialog_->Edit1->text());
            TableDBF1->setFieldAsString(DescriptionField, recordDialog_->Edit2->text());
            TableDBF1->post();
        }
        TableDBF1->flushBuffers();
    }
    // The record is looked up by the texts it has after the change, so an edited word that sorts
    // elsewhere is found at its new place.
    refreshKeepingCurrent();
}

void TEditorForm::DFWImageButton3Click()
{
    if (AskQuestion(question_, this, QStringLiteral("Delete. Are you sure?")) == 1) {
        TableDBF1->deleteRecord();
        TableDBF1->flushBuffers();
    }
    // The deleted record can no longer be the one to return to; currentRecord reads whichever
    // record the table stands on after the deletion.
    refreshKeepingCurrent();
}

// A close called from the program arrives in closeEvent as not spontaneous, so the user is asked
// once, not twice.
void TEditorForm::DFWImageButton4Click()
{
    if (AskQuestion(question_, this, QStringLiteral("Exit. Are you sure?")) == 1)
        close();
}

void TEditorForm::Changefont1Click()
{
    ChooseGridFont(RxDBGrid1, this);
}

void TEditorForm::Image1MouseDown(Qt::MouseButton button, const QPoint &globalPos)
{
    // The left button drags the window (WindowDragger); the right one opens the menu.
    if (button == Qt::RightButton)
        PopupMenu1->popup(globalPos);
}

void TEditorForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. It is not a new opening, so placement, order and focus stay as they are.
    if (event->spontaneous())
        return;
    // Qt does not support exceptions that leave an event handler, so they are caught and reported
    // here.
    try {
        FormShow();
    } catch (const std::exception &error) {
        ShowException(error);
    }
    // The activation handler runs once per display: on the first activation, or once the
    // event loop of the display runs where the platform reports no activation.
    activatePending_ = true;
    // Queued, so it runs after this show event has been handled. If activation comes first,
    // changeEvent has done the work and this call finds the flag cleared.
    QMetaObject::invokeMethod(this, &TEditorForm::runPendingActivate, Qt::QueuedConnection);
}

void TEditorForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        runPendingActivate();
}

void TEditorForm::closeEvent(QCloseEvent *event)
{
    // A close asked by the window manager goes through the same question as EXIT.
    if (event->spontaneous() && !Confirmed(question_, this, QStringLiteral("Exit. Are you sure?"))) {
        event->ignore();
        return;
    }
    // Runs before the base class finishes the close, while the window still has the geometry to be
    // saved.
    FormClose();
    // Cancels an activation still waiting in the queue, which would otherwise be left over from
    // this display.
    activatePending_ = false;
    QDialog::closeEvent(event);
}

void TEditorForm::keyPressEvent(QKeyEvent *event)
{
    // The editor closes through EXIT only.
    if (!SwallowAnswerKeys(event))
        QDialog::keyPressEvent(event);
}

void TEditorForm::runPendingActivate()
{
    if (!activatePending_ || !isVisible())
        return;
    // Cleared before the work, not after: a message shown by ShowException can take and return the
    // activation, and that must not start FormActivate a second time.
    activatePending_ = false;
    try {
        FormActivate();
    } catch (const std::exception &error) {
        ShowException(error);
    }
}

// The record must be read before the index changes, because relocate searches for it by its key in
// the new order.
void TEditorForm::setOrderKeepingCurrent(const QString &indexName)
{
    const CurrentRecord current = currentRecord();
    TableDBF1->setIndexName(indexName);
    relocate(current);
}

// Remembers the record before the rows are read again, since its row number may differ afterwards.
void TEditorForm::refreshKeepingCurrent()
{
    const CurrentRecord current = currentRecord();
    TableDBF1->refresh();
    relocate(current);
}

// Returns the counter and both texts, enough to find the record in either order. An empty counter
// means there is no current record, and relocate then does nothing.
TEditorForm::CurrentRecord TEditorForm::currentRecord() const
{
    if (!TableDBF1->active() || TableDBF1->isEmpty())
        return {};
    return {TableDBF1->fieldAsString(CounterField), TableDBF1->fieldAsString(WordField),
            TableDBF1->fieldAsString(DescriptionField)};
}

// Goes to the nearest key in the present order, then compares counters, because several records
// can share a word or a description. When no row has the counter, the table stays where
// findNearest left it.
void TEditorForm::relocate(const CurrentRecord &record)
{
    if (record.counter.isEmpty() || !TableDBF1->active() || TableDBF1->isEmpty())
        return;
    // Equal keys go by Counter, so the record lies among the first rows at or after its key.
    TableDBF1->findNearest(TableDBF1->indexName().compare(ByDescription, Qt::CaseInsensitive) == 0
                               ? record.description
                               : record.word);
    const int counterField = TableDBF1->fieldIndex(CounterField);
    const int rows = TableDBF1->recordCount();
    // A negative row number becomes 0, so the first pass then covers the whole table and the
    // second has nothing to do.
    const int start = std::max(0, TableDBF1->recNo());
    // The first pass goes from start to the end, the second from the top to just before start, so
    // no row is read twice. With 8 rows and start 5 it tries 5, 6, 7 and then 0 to 4. The usual
    // hit comes within the first few rows.
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = pass == 0 ? start : 0; row < (pass == 0 ? rows : start); ++row) {
            if (TableDBF1->rowFieldText(row, counterField) == record.counter) {
                TableDBF1->setRecNo(row);
                return;
            }
        }
    }
}

// Moves the grid's selection to the table's row and scrolls it into view. With a closed table, or
// a row the model does not have, the selection is left alone.
void TEditorForm::syncGridToTable()
{
    const int row = TableDBF1->active() ? TableDBF1->recNo() : -1;
    const QModelIndex current = RxDBGrid1->selectionModel()->currentIndex();
    if (row < 0 || row >= DataSource1->rowCount()) {
        return;
    }
    if (current.isValid() && current.row() == row)
        return;
    // setCurrentIndex emits currentRowChanged before it returns; the flag keeps that handler from
    // setting the table's row again.
    syncing_ = true;
    // Keeps the column the user was in. Without a current cell the column is -1, which becomes 0.
    const QModelIndex target = DataSource1->index(row, std::max(0, current.column()));
    RxDBGrid1->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    RxDBGrid1->scrollTo(target);
    syncing_ = false;
}

// An open table without records gives an empty text, so Edit on an empty table opens with blank
// boxes and SAVE then adds a record.
QString TEditorForm::currentText(const QString &field) const
{
    if (TableDBF1->active() && TableDBF1->isEmpty())
        return QString();
    return TableDBF1->fieldAsString(field);
}
