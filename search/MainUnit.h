#pragma once

#include <QString>
#include <QWidget>

#include "query/ListSearch.h"

#include <memory>
#include <vector>

class ClipboardActions;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QTableView;
class RecordCopy;
class TAboutForm;
class TEditorForm;
class TPrintForm;
class TQForm;
class TStretchForm;
class TCharLed;
class TDFWImageButton;
class TTableDBF;
class TDataSource;
class THistoryFile;
class TFormStorage;
class TJvFormMagnet;
class TMyPlacement;
class WindowDragger;
class SearchSession;
class TBusyStop;
class TWordsImport;
class TMergedSource;
class TListsGrid;
class TEForm;

// The search window: the word and clue inputs with their histories, the result grid over the
// word table and the commands of its buttons and popup menu.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    // The window keeps its table and history files in programDir (ending in "/"); the program
    // passes AppDir(), tests pass a temporary folder.
    explicit TMainForm(QWidget *parent = nullptr);
    explicit TMainForm(const QString &programDir, QWidget *parent = nullptr);
    ~TMainForm() override;

    const QString &ProgramDir() const { return programDir_; }

    // The windows this one opens, handed over by the start-up: a command whose window is not set
    // does nothing, and a question without its dialog fails.
    void setEditor(TEditorForm *editor) { editor_ = editor; }
    void setAboutBox(TAboutForm *about) { about_ = about; }
    void setPrintForm(TPrintForm *print) { print_ = print; }
    void setQuestionDialog(TQForm *question) { question_ = question; }
    void setRecordDialog(TEForm *dialog) { recordDialog_ = dialog; }

    QLabel *Image1 = nullptr;
    QFrame *Bevel1 = nullptr;
    QFrame *Bevel2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *ComboBox1 = nullptr; // word pattern
    QComboBox *ComboBox2 = nullptr; // clue words
    TCharLed *CharLed1 = nullptr;
    TCharLed *CharLed2 = nullptr;
    TCharLed *CharLed3 = nullptr;
    TCharLed *CharLed4 = nullptr;
    QTableView *RxDBGrid1 = nullptr;
    TDFWImageButton *DFWImageButton1 = nullptr; // Search
    TDFWImageButton *DFWImageButton5 = nullptr; // Editor
    TDFWImageButton *DFWImageButton2 = nullptr; // Help
    TDFWImageButton *DFWImageButton3 = nullptr; // About
    TDFWImageButton *DFWImageButton4 = nullptr; // Close
    TTableDBF *TableDBF1 = nullptr;
    TDataSource *DataSource1 = nullptr;
    ClipboardActions *ActionList1 = nullptr;
    RecordCopy *GridCopy = nullptr;  // the grid's "Copy word" entries and keys
    TStretchForm *Stretch = nullptr; // the size grip and what follows the window's size
    WindowDragger *Dragger = nullptr;
    // Window settings: placement file, stored grid font and columns, snapping while dragged.
    TMyPlacement *MyPlacement1 = nullptr;
    std::unique_ptr<TFormStorage> FormStorage1; // saves at destruction while the grid still exists
    TJvFormMagnet *JvFormMagnet1 = nullptr;

    QMenu *PopupMenu1 = nullptr;
    QAction *Edit1 = nullptr;
    QAction *Copy1 = nullptr;
    QAction *Paste1 = nullptr;
    QAction *Cut1 = nullptr;
    QAction *Changefont1 = nullptr;
    QAction *Filter1 = nullptr;
    QAction *Createnewdatabase1 = nullptr;
    QAction *Pack1 = nullptr;
    QAction *Importwords1 = nullptr;
    QAction *Showallrecords1 = nullptr;
    QAction *Anagramsearch1 = nullptr;
    QAction *Extendedsearch1 = nullptr;
    QAction *Ignoreaccents1 = nullptr;
    QAction *Wordlists1 = nullptr;
    // The active mode's syntax in one line, on the left of the band below the buttons.
    QLabel *ModeHint = nullptr;
    // The number of records the grid shows, in the band below the buttons.
    QLabel *FoundLabel = nullptr;
    // Stops a long question on Esc or its Stop button, the last result kept.
    TBusyStop *BusyStop1 = nullptr;
    // "Import words": word lists and puzzle files into the table, with progress and Cancel.
    TWordsImport *WordsImport1 = nullptr;
    // The rows of the own table and the word lists that are on, while one is.
    TListsGrid *Lists1 = nullptr;
    TMergedSource *MergedSource1 = nullptr; // the lists' grid model
    QAction *Addtomytable1 = nullptr;       // in the grid's popup menu, on a list's row
    // The word lists searched beside the own table, in their priority (paths, names, minimum
    // scores); none: the grid shows the own table alone, as it always has.
    void setWordLists(const std::vector<ListSearch::List> &lists);
    bool listsShown() const;
    QAction *Print1 = nullptr;

    bool ShowAll = false;

    // Handlers; the window's signals reach them through Guarded, so an error shows its box.
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();
    void DFWImageButton1Click(); // the search command
    void TableDBF1FilterRecord(TTableDBF &Sender, bool &Accept);
    void ComboBox1KeyPress(QChar &Key);
    void ComboBox1Change();
    void ComboBox2Change();
    void RxDBGrid1TitleBtnClick(const QString &fieldName);
    void Showallrecords1Click();
    void Filter1Click();
    void Changefont1Click();
    void DFWImageButton4Click(); // Close
    void DFWImageButton5Click(); // Editor
    void DFWImageButton2Click(); // Help
    void DFWImageButton3Click(); // About
    void Createnewdatabase1Click();
    void Pack1Click();
    void Importwords1Click();
    // "Word lists…": the lists' dialog; each change there is asked of the search on show.
    void Wordlists1Click();
    // "Add to my table" on a list's row: the record dialog with its word and clue, added to the
    // own table on SAVE.
    void Addtomytable1Click();
    void Print1Click();
    void UpdateHistory();

    // The history files of this window.
    QString WordHistoryPath() const;
    QString ClueHistoryPath() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();
    void CreatePopupMenu();
    void ConnectHandlers();
    void ApplyShowAll();
    void ApplyModes();
    void ShowFound();
    void LoadHistories();
    void AutoComplete(QComboBox *box);
    bool HandleInputKey(QComboBox *box, QEvent *event);
    // Window settings: placement and the grid's stored font and columns.
    void RestoreWindowSettings();
    void SaveWindowSettings();

    QString programDir_;
    TEditorForm *editor_ = nullptr;
    TAboutForm *about_ = nullptr;
    TPrintForm *print_ = nullptr;
    TQForm *question_ = nullptr;
    TEForm *recordDialog_ = nullptr;
    // The word lists that are on in the stored settings, asked beside the own table.
    void LoadWordLists();
    // The history files, each knowing whether this run has read it.
    std::unique_ptr<THistoryFile> wordHistory_;
    std::unique_ptr<THistoryFile> clueHistory_;
    // The inputs' texts, the modes and the search's steps, over TableDBF1.
    std::unique_ptr<SearchSession> session_;
    bool forwardingKey_ = false;
    bool activatedOnce_ = false;
    bool counting_ = false;         // a command has shown a result since the start
    bool closeAfterImport_ = false; // the window was asked to close while an import ran
};
