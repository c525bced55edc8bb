#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class QProgressDialog;
class QPushButton;
class QTableWidget;
class TInputsImportRun;
class TQForm;
class TWordListsModel;

// "Word lists…": the own table on top, then the word lists searched after it in priority order,
// each with its record count, whether it is searched and the lowest score it is searched for.
// Every change is saved to the stored settings at once and told by listsChanged().
class TWordListsForm : public QDialog {
    Q_OBJECT
public:
    // dataFolder holds the own table and the lists folder, new lists' tables going there;
    // settingsFile is the stored settings file that keeps the lists.
    TWordListsForm(const QString &dataFolder, const QString &ownTable, const QString &settingsFile,
                   QWidget *parent = nullptr);
    ~TWordListsForm() override;

    // The YES / NO question dialog Remove asks with; Remove fails without it.
    void setQuestionDialog(TQForm *question) { question_ = question; }
    // The inputs Add imports, none when the choice is cancelled; the file dialog unless set.
    std::function<QStringList()> chooseInputs;

    const TWordListsModel &model() const { return *model_; }
    // An Add that is reading or adding, and its progress window (null when none runs).
    bool running() const;
    void cancel();
    QProgressDialog *progressWindow() const;

    enum Column { NameColumn, FileColumn, RecordsColumn, OnColumn, MinScoreColumn, ColumnCount };
    static constexpr int MaxMinScore = 100;

    QTableWidget *Table = nullptr;
    QPushButton *AddButton = nullptr;
    QPushButton *RemoveButton = nullptr;
    QPushButton *UpButton = nullptr;
    QPushButton *DownButton = nullptr;
    QPushButton *RenameButton = nullptr;
    QPushButton *CloseButton = nullptr;

    // The buttons' commands on the selected row; a failure shows its box.
    void AddClick();
    void RemoveClick();
    void UpClick();
    void DownClick();
    void RenameClick();

signals:
    void listsChanged();

private:
    void fill(int selected);
    void showButtons();
    int selectedRow() const;
    // Runs a change a control asked for; when it fails, undo sets the control back to the model
    // and the error's box shows.
    void change(const std::function<void()> &step, const std::function<void()> &undo);

    TWordListsModel *model_; // a child
    std::unique_ptr<TInputsImportRun> import_;
    TQForm *question_ = nullptr;
};
