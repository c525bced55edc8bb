#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class ClipboardActions;
class QAction;
class QLabel;
class QMenu;
class QRadioButton;
class QTableView;
class TClock;
class TDFWImageButton;
class TDataSource;
class TDragBlotter;
class TEForm;
class TFormStorage;
class TJvFormMagnet;
class TStretchForm;
class TMyPlacement;
class TQForm;
class TTableDBF;
class TUpperEdit;
class WindowDragger;

// The editor window: all records in a grid ordered by word or by description, a find box that
// moves to the nearest record while typing, add, change and delete through the record dialog and
// the question dialog, and the number of records the table holds. It works through a
// table object of its own, open while the window is shown; every change is flushed at once.
class TEditorForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditorForm(QWidget *parent = nullptr);
    ~TEditorForm() override;

    // The folder of the word table ("kwirdel.db"), the program directory unless set otherwise.
    // The table object must be closed.
    void setProgramDir(const QString &dir);
    QString programDir() const;
    // The dialogs this window raises, handed over by the start-up.
    void setRecordDialog(TEForm *dialog) { recordDialog_ = dialog; }
    void setQuestionDialog(TQForm *dialog) { question_ = dialog; }

    QLabel *Image1 = nullptr;        // background: dragging, right click opens PopupMenu1
    TStretchForm *Stretch = nullptr; // the size grip and what follows the window's size
    TClock *Clock1 = nullptr;
    QLabel *Label3 = nullptr;                   // the record counter
    TDFWImageButton *DFWImageButton1 = nullptr; // ADD
    TDFWImageButton *DFWImageButton2 = nullptr; // EDIT
    TDFWImageButton *DFWImageButton3 = nullptr; // DELETE
    TDFWImageButton *DFWImageButton4 = nullptr; // EXIT
    TDragBlotter *DragBlotter1 = nullptr;
    QTableView *RxDBGrid1 = nullptr;
    TDragBlotter *DragBlotter2 = nullptr;
    QLabel *Label1 = nullptr;             // "Find nearest"
    QRadioButton *RadioButton1 = nullptr; // "word"
    QRadioButton *RadioButton2 = nullptr; // "description (clue)"
    TUpperEdit *Edit1 = nullptr;          // the find box
    TTableDBF *TableDBF1 = nullptr;
    TDataSource *DataSource1 = nullptr;
    ClipboardActions *ActionList1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *Edit2 = nullptr; // the "&Edit" submenu
    QAction *Changefont1 = nullptr;

    // Placement steps of showing and closing, filled in by the settings layer. SavePlacement may
    // throw: the failure is shown (EAbort silently) and the editor closes all the same.
    std::function<void()> RestorePlacement;
    std::function<void()> SavePlacement;

    // Window settings: placement file, stored grid font and columns, snapping while dragged.
    TMyPlacement *MyPlacement1 = nullptr;
    std::unique_ptr<TFormStorage> FormStorage1; // saves at destruction while the grid still exists
    TJvFormMagnet *JvFormMagnet1 = nullptr;

    void FormShow();
    void FormActivate();
    void FormClose();
    void Edit1Change();
    void RadioButton1Click();
    void RadioButton2Click();
    void DFWImageButton1Click();
    void DFWImageButton2Click();
    void DFWImageButton3Click();
    void DFWImageButton4Click();
    void Changefont1Click();
    void Image1MouseDown(Qt::MouseButton button, const QPoint &globalPos);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void runPendingActivate();
    // The record counter, set from the table as it is now.
    void showCount();
    struct CurrentRecord {
        QString counter; // empty when there is none
        QString word;
        QString description;
    };
    void setOrderKeepingCurrent(const QString &indexName);
    // The table layer's refresh goes to the first record; the editor stays on its record.
    void refreshKeepingCurrent();
    CurrentRecord currentRecord() const;
    void relocate(const CurrentRecord &record);
    void syncGridToTable();
    QString currentText(const QString &field) const;

    QString programDir_;
    TEForm *recordDialog_ = nullptr;
    TQForm *question_ = nullptr;
    WindowDragger *dragger_ = nullptr;
    bool activatePending_ = false;
    bool syncing_ = false;
};
