/*
 * Runs the main window: it turns the two inputs and the mode check marks into questions for
 * session_, and shows the answer in the grid, either the own table's rows or those merged with the
 * word lists. session_ works on TableDBF1, whose filter callback in turn asks the session's query
 * about a record. When the table reports viewChanged, Lists1 follows first and the found count is
 * redrawn after it, so most handlers only change the question. The constructor builds controls,
 * menu and connections in that order, then the settings storage, and runs FormCreate last, because
 * each step uses objects of the earlier ones. Stored settings come back later, when the window is
 * shown.
 */
#include "search/MainUnit.h"

#include "app/AboutUnit.h"
#include "app/Application.h"
#include "app/HelpWindow.h"
#include "app/WindowServices.h"
#include "common/DataFolder.h"
#include "common/Errors.h"
#include "common/TextUtils.h"
#include "common/WordFiles.h"
#include "controls/ClipboardActions.h"
#include "controls/GridFont.h"
#include "controls/RecordCopy.h"
#include "controls/StretchForm.h"
#include "controls/TCharLed.h"
#include "controls/TDFWImageButton.h"
#include "controls/WindowDragger.h"
#include "editor/EditorUnit.h"
#include "report/PrintUnit.h"
#include "search/BusyStop.h"
#include "search/ListsGrid.h"
#include "search/MainLayout.h"
#include "search/MergedSource.h"
#include "search/SearchHistory.h"
#include "search/SearchSession.h"
#include "search/TableCommands.h"
#include "search/WordsImport.h"
#include "settings/FormMagnet.h"
#include "settings/FormStorage.h"
#include "settings/PLACEMNT2.h"
#include "store/TDataSource.h"
#include "store/TTableDBF.h"
#include "store/TableError.h"
#include "store/WordTable.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

namespace {

// Uses the first two characters only, and a missing one becomes a space: "07" shows 0 and 7, an
// empty string blanks both digits.
void ShowDigits(const QString &digits, TCharLed *tens, TCharLed *units)
{
    tens->setValue(digits.size() > 0 ? digits[0] : QLatin1Char(' '));
    units->setValue(digits.size() > 1 ? digits[1] : QLatin1Char(' '));
}

} // namespace

// Takes the program's own folder for the data; the other constructor lets the caller name a
// different one.
TMainForm::TMainForm(QWidget *parent) : TMainForm(AppDir(), parent) {}

TMainForm::TMainForm(const QString &programDir, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), programDir_(programDir)
{
    // Later paths are made by plain concatenation, so the slash has to be there: "/data" becomes
    // "/data/", and the word history is then "/data/history1".
    if (!programDir_.endsWith(QLatin1Char('/')))
        programDir_ += QLatin1Char('/');
    // LoadHistories, reached through FormCreate below, uses both files, so they must exist before
    // it runs.
    wordHistory_ = std::make_unique<THistoryFile>(WordHistoryPath());
    clueHistory_ = std::make_unique<THistoryFile>(ClueHistoryPath());
    CreateControls();
    CreatePopupMenu();
    ConnectHandlers();
    setObjectName(QStringLiteral("MainForm"));
    MyPlacement1 = new TMyPlacement(this);
    // The placement file lives in the program directory.
    MyPlacement1->IniFileName =
        PlacementFileFor(programDir_ + QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    // Comes after CreateControls because it is given the grid, and before FormCreate because
    // LoadWordLists reads the word lists from this storage's file.
    FormStorage1 = std::make_unique<TFormStorage>(this, QStringLiteral("TMainForm"), RxDBGrid1);
    // With nothing stored the window opens normal, centred on the screen.
    FormStorage1->CentreWhenNew = true;
    // The title band of the background, above the inputs' frames, is where the window is dragged.
    MyPlacement1->CaptionBand = FormStorage1->CaptionBand = QRect(0, 0, 802, 56);
    // A mode restored from the settings toggles its action, and ConnectHandlers has already tied
    // that to ApplyModes, so the session learns of it without further code.
    FormStorage1->StoreCheck(QStringLiteral("AnagramSearch"), Anagramsearch1);
    FormStorage1->StoreCheck(QStringLiteral("ExtendedSearch"), Extendedsearch1);
    FormStorage1->StoreCheck(QStringLiteral("IgnoreAccents"), Ignoreaccents1);
    JvFormMagnet1 = new TJvFormMagnet(this);
    JvFormMagnet1->Attach(Dragger);
    // A failure skips the rest of the creation steps; the window still comes up.
    try {
        FormCreate();
    } catch (const std::exception &error) {
        ShowException(error);
    }
}

TMainForm::~TMainForm()
{
    // The table is closed here, while session_ and the other members still exist; child objects
    // are deleted only after the members are gone. An exception leaving a destructor would end the
    // program, hence the catch for everything.
    try {
        TableDBF1->close();
    } catch (...) {
    }
}

// The order inside counts: the table comes before the session and the data source built on it, the
// data source before the grid, and GridCopy before Lists1, which puts its action into GridCopy's
// menu.
void TMainForm::CreateControls()
{
    setWindowTitle(QStringLiteral("Kwirdel"));
    // The picture stretches inside the grid's frame, between the input frames, along the title
    // band's lines and inside the buttons' frame.
    Stretch = new TStretchForm(this, QStringLiteral("main.jpg"), QSize(802, 545), 300,
                               {{0, {200, 600}}, {60, {400}}, {186, {400}}, {420, {700}}});
    Image1 = Stretch->background();
    Dragger = new WindowDragger(Image1, this);

    Bevel1 = MakeInputFrame(this, 46);
    Bevel2 = MakeInputFrame(this, 404);
    Label1 = MakeCaption(this, QStringLiteral("Riddle word"), QRect(51, 69, 105, 23));
    Label2 = MakeCaption(this, QStringLiteral("Description (clue)"), QRect(412, 69, 153, 23));
    // The window passes itself as the key filter, so keys typed into either input arrive in
    // eventFilter.
    ComboBox1 = MakeHistoryInput(this, QRect(62, 119, 267, 34), WordFiles::WordSize, this);
    ComboBox2 = MakeHistoryInput(this, QRect(420, 119, 269, 34), WordFiles::ClueSize, this);
    CharLed1 = MakeLengthDigit(this, 337);
    CharLed2 = MakeLengthDigit(this, 357);
    CharLed3 = MakeLengthDigit(this, 697);
    CharLed4 = MakeLengthDigit(this, 717);

    TableDBF1 = new TTableDBF(this);
    TableDBF1->setTableName(QStringLiteral("kwirdel.DB"));
    TableDBF1->setFiltered(true);
    session_ = std::make_unique<SearchSession>(*TableDBF1);
    BusyStop1 = new TBusyStop(this);
    WordsImport1 = new TWordsImport(this);
    // Both callbacks are in place before FormCreate hands the table to PrepareWordTable, so a pass
    // started there can already be polled and filtered.
    TableDBF1->setOnPassPoll([this] { return BusyStop1->poll(); });
    TableDBF1->setOnFilterRecord(
        [this](TTableDBF &table, bool &accept) { TableDBF1FilterRecord(table, accept); });
    session_->askNothing();
    // The field order fixes the grid's columns: word is 0 and description is 1. RecordCopy below
    // is given these two numbers, so a change here has to be made there too.
    DataSource1 = new TDataSource(TableDBF1, {WordTable::WordField, WordTable::DescriptionField}, this);

    RxDBGrid1 = MakeResultGrid(this, DataSource1);
    GridCopy = new RecordCopy(RxDBGrid1, 0, 1);
    // A list that cannot be opened is shown in a box instead of thrown, so the caller carries on.
    // The poll asks the same BusyStop1 as the table, and one stop therefore serves both kinds of
    // pass.
    Lists1 = new TListsGrid(
        RxDBGrid1, GridCopy->menu(), DataSource1, TableDBF1,
        [this](const QString &message) { ShowException(EKwirdelError(message)); },
        [this] { return BusyStop1->poll(); }, this);
    MergedSource1 = Lists1->model();
    Addtomytable1 = Lists1->addAction();

    DFWImageButton1 = MakeButton(this, QStringLiteral("main_search"), QStringLiteral("Search"), 45);
    DFWImageButton5 = MakeButton(this, QStringLiteral("main_editor"), QStringLiteral("Editor"), 188);
    DFWImageButton2 = MakeButton(this, QStringLiteral("main_help"), QStringLiteral("Help"), 332);
    DFWImageButton3 = MakeButton(this, QStringLiteral("main_about"), QStringLiteral("About"), 476);
    DFWImageButton4 = MakeButton(this, QStringLiteral("main_close"), QStringLiteral("Close"), 620);
    FoundLabel = MakeFoundLabel(this);
    ModeHint = MakeModeHint(this);
    ComboBox1->setToolTip(session_->wordTip());
    ComboBox2->setToolTip(session_->clueTip());

    // The Tab key leads from the word to the clue and on to the grid.
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, RxDBGrid1);

    // A larger window gives the grid the room; the clue input and the buttons keep to their frames.
    for (QWidget *right : std::initializer_list<QWidget *>{Bevel2, Label2, ComboBox2, CharLed3, CharLed4})
        Stretch->follow(right, {1, 0, 0, 0});
    Stretch->follow(RxDBGrid1, {0, 0, 1, 1});
    TDFWImageButton *const buttons[] = {DFWImageButton1, DFWImageButton5, DFWImageButton2, DFWImageButton3,
                                        DFWImageButton4};
    // The factor runs 0, 0.25, 0.5, 0.75, 1 from the left button to the right one, which spreads
    // them evenly. The divisor must stay a floating-point number: with whole numbers the first
    // four factors would all be 0.
    for (int i = 0; i < 5; ++i)
        Stretch->follow(buttons[i], {i / 4.0, 1, 0, 0});
    Stretch->follow(FoundLabel, {1, 1, 0, 0});
}

// Nothing is connected yet when this runs, so setting the check marks here starts no search. The
// actions must exist before ConnectHandlers and before the constructor's StoreCheck calls.
void TMainForm::CreatePopupMenu()
{
    PopupMenu1 = new QMenu(this);
    ActionList1 = new ClipboardActions(this);
    QMenu *edit = ActionList1->addEditMenu(PopupMenu1);
    Edit1 = edit->menuAction();
    Copy1 = ActionList1->copyAction();
    Paste1 = ActionList1->pasteAction();
    Cut1 = ActionList1->cutAction();
    PopupMenu1->addSeparator();
    Changefont1 = PopupMenu1->addAction(QStringLiteral("Change font"));
    PopupMenu1->addSeparator();
    Filter1 = PopupMenu1->addAction(QStringLiteral("Filter"));
    PopupMenu1->addSeparator();
    Createnewdatabase1 = PopupMenu1->addAction(QStringLiteral("Create new database"));
    Pack1 = PopupMenu1->addAction(QStringLiteral("Pack"));
    Importwords1 = PopupMenu1->addAction(QStringLiteral("Import words"));
    PopupMenu1->addSeparator();
    Showallrecords1 = PopupMenu1->addAction(QStringLiteral("Show all records"));
    Showallrecords1->setCheckable(true);
    Showallrecords1->setChecked(false);
    Anagramsearch1 = PopupMenu1->addAction(QStringLiteral("Anagram search"));
    Anagramsearch1->setCheckable(true);
    Anagramsearch1->setChecked(false);
    Extendedsearch1 = PopupMenu1->addAction(QStringLiteral("Extended search"));
    Extendedsearch1->setCheckable(true);
    Extendedsearch1->setChecked(false);
    Ignoreaccents1 = PopupMenu1->addAction(QStringLiteral("Ignore accents"));
    Ignoreaccents1->setCheckable(true);
    Ignoreaccents1->setChecked(false);
    Wordlists1 = PopupMenu1->addAction(QStringLiteral("Word lists\u2026"));
    PopupMenu1->addSeparator();
    Print1 = PopupMenu1->addAction(QStringLiteral("Print"));
    ApplyFlatMenuStyle(PopupMenu1);
    ApplyFlatMenuStyle(edit);
}

// Handlers that can throw, such as Wordlists1Click, are connected through Guarded, because Qt does
// not support exceptions passing out of a slot. A new handler that can throw belongs there too.
void TMainForm::ConnectHandlers()
{
    connect(Dragger, &WindowDragger::rightClicked, this, [this](const QPoint &globalPos) {
        // Selection and clipboard may have changed since the menu was last open, so the edit
        // actions are brought up to date just before it appears.
        ActionList1->updateEnabled();
        PopupMenu1->popup(globalPos);
    });
    connect(DFWImageButton1, &TDFWImageButton::clicked, this, Guarded([this] { DFWImageButton1Click(); }));
    connect(DFWImageButton5, &TDFWImageButton::clicked, this, Guarded([this] { DFWImageButton5Click(); }));
    connect(DFWImageButton2, &TDFWImageButton::clicked, this, Guarded([this] { DFWImageButton2Click(); }));
    connect(DFWImageButton3, &TDFWImageButton::clicked, this, Guarded([this] { DFWImageButton3Click(); }));
    connect(DFWImageButton4, &TDFWImageButton::clicked, this, Guarded([this] { DFWImageButton4Click(); }));
    connect(ComboBox1, &QComboBox::editTextChanged, this,
            Guarded([this](const QString &) { ComboBox1Change(); }));
    connect(ComboBox2, &QComboBox::editTextChanged, this,
            Guarded([this](const QString &) { ComboBox2Change(); }));
    // The column number means different things in the two models, so the name is looked up in the
    // one on show. A number out of range gives an empty name.
    connect(RxDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, Guarded([this](int column) {
                const QStringList &names =
                    listsShown() ? TMergedSource::ColumnNames() : DataSource1->fieldNames();
                RxDBGrid1TitleBtnClick(names.value(column));
            }));
    // counting_ stays false until the first search, title click or filter, so the rows loaded at
    // the start do not put a count on the label.
    connect(Lists1, &TListsGrid::listsSet, this, [this] {
        if (counting_)
            ShowFound();
    });
    connect(Addtomytable1, &QAction::triggered, this, Guarded([this](bool) { Addtomytable1Click(); }));
    connect(Changefont1, &QAction::triggered, this, Guarded([this](bool) { Changefont1Click(); }));
    connect(Filter1, &QAction::triggered, this, Guarded([this](bool) { Filter1Click(); }));
    connect(Createnewdatabase1, &QAction::triggered, this,
            Guarded([this](bool) { Createnewdatabase1Click(); }));
    connect(Pack1, &QAction::triggered, this, Guarded([this](bool) { Pack1Click(); }));
    connect(Importwords1, &QAction::triggered, this, Guarded([this](bool) { Importwords1Click(); }));
    connect(Wordlists1, &QAction::triggered, this, Guarded([this](bool) { Wordlists1Click(); }));
    // The menu has already toggled the check mark when this arrives.
    connect(Showallrecords1, &QAction::triggered, this, Guarded([this](bool) { ApplyShowAll(); }));
    // Checked by the menu or by the restored settings.
    for (QAction *mode : {Anagramsearch1, Extendedsearch1, Ignoreaccents1})
        connect(mode, &QAction::toggled, this, Guarded([this](bool) { ApplyModes(); }));
    // The lists must follow before the count is taken: ShowFound counts the merged rows while
    // lists are shown, and the other way round it would show the previous answer's number.
    connect(TableDBF1, &TTableDBF::viewChanged, this, [this] {
        Lists1->follow();
        if (counting_)
            ShowFound();
    });
    connect(Print1, &QAction::triggered, this, Guarded([this](bool) { Print1Click(); }));
}

// The steps run in sequence within the constructor's try: if PrepareWordTable throws, neither the
// histories nor the word lists are loaded.
void TMainForm::FormCreate()
{
    ShowAll = false;
    PrepareWordTable(*TableDBF1, programDir_);
    // The same call follows creating and packing, the other two commands here that rework the
    // table.
    session_->query().resetFields();
    LoadHistories();
    RxDBGrid1->setVisible(true);
    // The own table's source is set first and the lists come after it, since with a list on the
    // grid shows the merged rows and this line would undo that.
    RxDBGrid1->setModel(DataSource1);
    LoadWordLists();
}

void TMainForm::FormShow()
{
    RestoreWindowSettings();
}

// Called on the window's first activation, and directly by Print1Click, because changeEvent
// ignores later activations.
void TMainForm::FormActivate()
{
    ComboBox1->setFocus();
}

void TMainForm::FormClose()
{
    SaveWindowSettings();
}

void TMainForm::RestoreWindowSettings()
{
    FormStorage1->RestoreFormPlacement();
    MyPlacement1->RestorePlacement();
}

void TMainForm::SaveWindowSettings()
{
    FormStorage1->SaveFormPlacement();
    MyPlacement1->SavePlacement();
}

// A spontaneous show comes from the window system, for example when a minimised window is
// restored; restoring the settings then would throw away the user's current placement and modes.
// Errors are caught here because an event handler must not throw into Qt.
void TMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        try {
            FormShow();
        } catch (const std::exception &error) {
            ShowException(error);
        }
    }
}

void TMainForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only the first activation moves the focus: the end of a modal display gives it back to
    // the control that had it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !activatedOnce_) {
        activatedOnce_ = true;
        FormActivate();
    }
}

// A close() made by the program is not spontaneous and is not questioned again:
// DFWImageButton4Click has already asked, and Importwords1Click closes only after the user agreed
// to stop the import.
void TMainForm::closeEvent(QCloseEvent *event)
{
    // An import under way is stopped first, and the window closes once it has unwound.
    if (WordsImport1->running()) {
        event->ignore();
        if (Confirmed(question_, this, QStringLiteral("An import is running. Stop it and exit?"))) {
            // Importwords1Click is still waiting in run() at this point. It reads the flag when
            // run() returns and calls close() again, so the window is not taken down under a
            // running import.
            closeAfterImport_ = true;
            WordsImport1->cancel();
        }
        return;
    }
    // A close asked by the window manager (Alt+F4) goes through the same question as Close.
    if (event->spontaneous() && !Confirmed(question_, this, QStringLiteral("Exit. Are you sure?"))) {
        event->ignore();
        return;
    }
    // A placement that cannot be saved is reported and lost: it never keeps the program from
    // ending.
    try {
        FormClose();
    } catch (const std::exception &error) {
        ShowException(error);
    }
    event->accept();
}

void TMainForm::LoadHistories()
{
    const auto load = [](QComboBox *box, THistoryFile &file) {
        QStringList items;
        file.load(items); // a file that cannot be read leaves the list empty
        // The text is saved because clear() empties the input as well. Adding items to an empty
        // box also selects the first one, which the reset to -1 undoes before the saved text is
        // put back.
        const QString text = box->currentText();
        box->clear();
        box->addItems(items);
        // Loading fills the lists only; the inputs keep their texts.
        box->setCurrentIndex(-1);
        box->setEditText(text);
    };
    load(ComboBox1, *wordHistory_);
    load(ComboBox2, *clueHistory_);
}

QString TMainForm::WordHistoryPath() const
{
    return programDir_ + QStringLiteral("history1");
}

QString TMainForm::ClueHistoryPath() const
{
    return programDir_ + QStringLiteral("history2");
}

// Both inputs are remembered before either file is written, so the lists in the boxes are up to
// date whatever happens to the files.
void TMainForm::UpdateHistory()
{
    const QStringList words = RememberInput(*ComboBox1);
    const QStringList clues = RememberInput(*ComboBox2);
    // Each file on its own: a failure with one does not stop the other.
    wordHistory_->save(words);
    clueHistory_->save(clues);
}

// Also the way in for Enter in either input and for ApplyShowAll, so these search under the same
// conditions as the button.
void TMainForm::DFWImageButton1Click()
{
    WaitScope wait;
    TBusyStop::Scope busy(*BusyStop1);
    counting_ = true;
    // Must precede the search: new rows arrive through viewChanged while it runs, and they should
    // not be put in the score order left from an earlier title click.
    Lists1->orderAsAsked();
    session_->setWord(ComboBox1->currentText());
    session_->setClue(ComboBox2->currentText());
    // Focus and history are handed over as a callback instead of following the call, so session_
    // decides whether and when they happen.
    session_->search([this] {
        RxDBGrid1->setFocus();
        UpdateHistory();
    });
}

// Called for records during a pass over the table, so its cost grows with the table; keep slow
// work out of it.
void TMainForm::TableDBF1FilterRecord(TTableDBF &Sender, bool &Accept)
{
    Accept = session_->query().accept(Sender);
}

// Serves both inputs and answers through Key: "a" comes back as "A", while 13 starts the search
// and comes back as 0, which tells the caller to drop the key.
void TMainForm::ComboBox1KeyPress(QChar &Key)
{
    Key = UpperText(QStringView(&Key, 1)).at(0);
    if (Key == QChar(13)) {
        Key = QChar(0);
        DFWImageButton1Click();
    }
}

// The digits show the length as the query understands the word, which can depend on the modes;
// ApplyModes therefore calls this again after a change. A length of 7 is padded to "07".
void TMainForm::ComboBox1Change()
{
    session_->setWord(ComboBox1->currentText());
    ShowDigits(ZeroPad(session_->query().wordLength(), 2), CharLed1, CharLed2);
}

// Counts the characters of the clue as the query holds it, so 5 of them show as "05".
void TMainForm::ComboBox2Change()
{
    session_->setClue(ComboBox2->currentText());
    ShowDigits(ZeroPad(int(session_->query().clue().size()), 2), CharLed3, CharLed4);
}

// Watches the boxes and their line edits, since either may receive the key. forwardingKey_ lets
// through the key that HandleInputKey sends on itself; without it that key would be caught here
// again without end. After an error the key counts as handled.
bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && !forwardingKey_) {
        for (QComboBox *box : {ComboBox1, ComboBox2}) {
            if (box && (watched == box || watched == box->lineEdit())) {
                try {
                    return HandleInputKey(box, event);
                } catch (const std::exception &error) {
                    ShowException(error);
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Returns true when the key has been dealt with and the input must not see it, false to let Qt
// handle it as usual.
bool TMainForm::HandleInputKey(QComboBox *box, QEvent *event)
{
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        QChar c(13);
        ComboBox1KeyPress(c);
        return true;
    }
    const QString text = key->text();
    // Only single printable characters without Ctrl or Alt are taken over. Backspace, arrows and
    // shortcuts such as Ctrl+C pass on untouched, and since they return here they never trigger a
    // completion, so an offered ending can be deleted.
    if (text.size() != 1 || !text[0].isPrint() ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    QChar c = text[0];
    ComboBox1KeyPress(c);
    if (c.isNull())
        return true;
    // The text of a key event cannot be changed, so a new one carries the upper-case character
    // with the same key and modifiers. sendEvent delivers it at once, which allows a local object
    // and means AutoComplete already finds the character in the input.
    QKeyEvent typed(QEvent::KeyPress, key->key(), key->modifiers(), QString(c), key->isAutoRepeat(),
                    ushort(key->count()));
    forwardingKey_ = true;
    QCoreApplication::sendEvent(box->lineEdit(), &typed);
    forwardingKey_ = false;
    AutoComplete(box);
    return true;
}

// Offers the first history entry that starts with the typed text, ignoring case. With "CA" typed
// and "CAT" in the list, the input becomes "CAT" with one character selected from position 2, so
// the next key replaces the "T". Setting the text also runs the change handler, so the query and
// the digits already count the completed word.
void TMainForm::AutoComplete(QComboBox *box)
{
    QLineEdit *edit = box->lineEdit();
    const QString typed = edit->text();
    // Completes only at the end of the text with nothing selected; otherwise an edit in the middle
    // of a word would be overwritten.
    if (typed.isEmpty() || edit->hasSelectedText() || edit->cursorPosition() != typed.size())
        return;
    for (int i = 0; i < box->count(); ++i) {
        const QString item = box->itemText(i);
        if (item.startsWith(typed, Qt::CaseInsensitive)) {
            if (item != typed) {
                edit->setText(item);
                edit->setSelection(int(typed.size()), int(item.size() - typed.size()));
            }
            // Stops at the first match even when it equals the typed text, so a longer entry
            // further down is not offered then.
            return;
        }
    }
}

// Score sorts the rows already on show, List does nothing, and the other titles ask the table
// again in that field's order.
void TMainForm::RxDBGrid1TitleBtnClick(const QString &fieldName)
{
    WaitScope wait;
    TBusyStop::Scope busy(*BusyStop1);
    counting_ = true;
    const QStringList &merged = TMergedSource::ColumnNames();
    if (listsShown() && fieldName == merged.value(int(MergedResult::Column::Score))) {
        // The rows on show, best first: nothing is asked again.
        Lists1->orderByScore();
        ShowFound();
        return;
    }
    // An empty name, from a column number out of range, is never taken for the List title and goes
    // on to orderBy.
    if (listsShown() && !fieldName.isEmpty() && fieldName == merged.value(int(MergedResult::Column::List)))
        return;
    // Leaves the score order before the rows are asked again, for the same reason as in the
    // search.
    Lists1->orderAsAsked();
    session_->orderBy(fieldName);
}

// The pointer is tested first, so a call without Lists1 simply answers false.
bool TMainForm::listsShown() const
{
    return Lists1 && Lists1->shown();
}

void TMainForm::setWordLists(const std::vector<ListSearch::List> &lists)
{
    Lists1->setLists(lists);
}

// Reads the same settings file that Wordlists1Click lets the user edit, so choices stored there
// are found at the next start.
void TMainForm::LoadWordLists()
{
    setWordLists(ListsOn(FormStorage1->fileName(), programDir_));
}

void TMainForm::Wordlists1Click()
{
    if (!TableDBF1->active())
        throw EKwirdelError(QStringLiteral("Table is not open: %1").arg(TableDBF1->filePath()));
    Lists1->editLists(programDir_, FormStorage1->fileName(), question_, this);
}

// recordDialog_ is tested like editor_, about_ and print_: without the dialog the command does
// nothing.
void TMainForm::Addtomytable1Click()
{
    if (recordDialog_)
        Lists1->addToOwnTable(*recordDialog_, this);
}

// Changing the mark from code emits toggled but not triggered, and only triggered is connected for
// this action, so ApplyShowAll has to be called by hand.
void TMainForm::Showallrecords1Click()
{
    Showallrecords1->setChecked(!Showallrecords1->isChecked());
    ApplyShowAll();
}

// The check mark is the source; ShowAll and the session are set from it before the search, which
// reads the session.
void TMainForm::ApplyShowAll()
{
    ShowAll = Showallrecords1->isChecked();
    session_->setShowAll(ShowAll);
    DFWImageButton1Click();
}

void TMainForm::ApplyModes()
{
    const WordQuery &q = session_->query();
    const bool anagram = Anagramsearch1->isChecked();
    const bool extended = Extendedsearch1->isChecked();
    const bool accents = Ignoreaccents1->isChecked();
    // Nothing is asked again when the check marks already agree with the query.
    if (anagram == q.anagram() && extended == q.extended() && accents == q.ignoreAccents())
        return;
    // Shared by the normal and the failing path, so caption, hint, tooltips and length digits
    // match the new modes in both.
    const auto show = [this] {
        Label1->setText(session_->wordCaption());
        ModeHint->setText(session_->modeHint());
        ModeHint->setVisible(!ModeHint->text().isEmpty());
        ComboBox1->setToolTip(session_->wordTip());
        ComboBox2->setToolTip(session_->clueTip());
        ComboBox1Change();
    };
    // The modes are taken even when the result on show cannot be read the new way.
    try {
        WaitScope wait;
        TBusyStop::Scope busy(*BusyStop1);
        session_->setModes(anagram, extended, accents);
    } catch (...) {
        // The wait and busy scopes have already ended here. The error is thrown on so that it is
        // still reported after the controls are updated.
        show();
        throw;
    }
    show();
}

// Counts the merged rows while lists are shown and the own table's otherwise; a closed table
// counts as 0 and reads "nothing found".
void TMainForm::ShowFound()
{
    const int count = listsShown() ? Lists1->count() : (TableDBF1->active() ? TableDBF1->recordCount() : 0);
    FoundLabel->setText(count == 0 ? QStringLiteral("nothing found") : QStringLiteral("%1 found").arg(count));
}

void TMainForm::Filter1Click()
{
    counting_ = true;
    bool ok = false;
    QString expression = QInputDialog::getText(
        this, QStringLiteral("Filter"), QStringLiteral("Enter filter (like: word='A*' and description='A*')"),
        QLineEdit::Normal, QString(), &ok);
    // Cancel does not keep the current filter: it has the same effect as confirming an empty
    // field.
    if (!ok)
        expression.clear();
    {
        // The scope ends before PumpMessages, so the events handled there do not run inside it.
        TBusyStop::Scope busy(*BusyStop1);
        TableDBF1->setFilter(expression);
    }
    PumpMessages();
}

void TMainForm::Changefont1Click()
{
    ChooseGridFont(RxDBGrid1, this);
}

void TMainForm::DFWImageButton4Click()
{
    // An answer of 1 means yes, here as in the create and pack commands. The close() that follows
    // is not spontaneous, so closeEvent does not ask a second time.
    if (AskQuestion(question_, this, QStringLiteral("Exit. Are you sure?")) == 1)
        close();
}

void TMainForm::DFWImageButton5Click()
{
    // exec() returns only when the editor is closed, so the refresh below sees what was changed
    // there.
    if (editor_)
        editor_->exec();
    // The editor changed the file under this object: re-read it so no deleted or changed record
    // lingers in the grid. Order, filters and callback stay as they are.
    if (TableDBF1->active())
        TableDBF1->refresh();
}

void TMainForm::DFWImageButton2Click()
{
    // The help page ships with the program, not with its data. Our own viewer shows it even
    // where no browser or launcher is installed, which a desktop's handler cannot promise.
    ShowHelpPage(this, FindProgramFile(ExecutableDir(), HelpFileName));
}

void TMainForm::DFWImageButton3Click()
{
    if (!about_)
        return;
    // Placed before exec(), which does not return until the box is closed.
    CenterOver(this, about_);
    about_->exec();
}

void TMainForm::Createnewdatabase1Click()
{
    if (AskQuestion(question_, this, QStringLiteral("Create... Are you sure?")) != 1)
        return;
    const bool created = CreateNewWordTable(*TableDBF1, programDir_ + WordTable::FileName);
    // Done whether or not a table was created, before the result is told.
    session_->query().resetFields();
    ShowInfo(QStringLiteral("Create new database"), created ? QStringLiteral("New database is created.")
                                                            : QStringLiteral("New database is not created."));
}

void TMainForm::Pack1Click()
{
    if (AskQuestion(question_, this, QStringLiteral("Pack... Are you sure?")) != 1)
        return;
    // Declared outside the block so it outlives the wait scope, which has to end before the beep
    // and the message box. The two reports are independent: an outcome can cause both, one or
    // neither.
    PackOutcome outcome;
    {
        WaitScope wait;
        outcome = PackWordTable(*TableDBF1);
        session_->query().resetFields();
    }
    if (outcome.engineFailed)
        QApplication::beep();
    if (!outcome.refusal.isEmpty())
        ShowException(EKwirdelError(outcome.refusal));
}

void TMainForm::Importwords1Click()
{
    // Open and writable are checked before the import starts, so the user is told at once instead
    // of after giving it work to do.
    if (!TableDBF1->active())
        throw EKwirdelError(QStringLiteral("Table is not open: %1").arg(TableDBF1->filePath()));
    const QString why = TableDBF1->readOnlyReason();
    if (!why.isEmpty())
        throw TableError::ReadOnly(TableDBF1->filePath(), why);
    const bool added = WordsImport1->run(*TableDBF1);
    // closeEvent may have set this while run() was under way. The window is closing then, so the
    // refresh is skipped.
    if (closeAfterImport_) {
        close();
        return;
    }
    // The search on show, asked again of the table with its new records.
    if (added)
        TableDBF1->refresh();
}

void TMainForm::Print1Click()
{
    PumpMessages();
    if (print_ && listsShown()) {
        // The report source is a local object over the merged result and exists only until Preview
        // returns; without lists the table itself is printed.
        TMergedReportSource rows(MergedSource1->result());
        print_->Preview(rows, rows.count());
    } else if (print_) {
        print_->Preview(TableDBF1);
    }
    // Coming back from the preview activates this window again.
    FormActivate();
}
