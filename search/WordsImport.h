#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;
class TInputsImportRun;
class TTableDBF;

// The main window's "Import words": the user picks word lists, puzzle files or a folder of them,
// and their records go into the window's table in its one commit, as kwirdel-import adds them,
// with a progress window whose Cancel adds nothing. The windows stay painted meanwhile; the
// progress window is the only one that takes input.
class TWordsImport : public QObject {
    Q_OBJECT
public:
    explicit TWordsImport(QWidget *owner);
    ~TWordsImport() override;

    // The inputs the user picks, none when the choice is cancelled; the file dialog unless set.
    std::function<QStringList()> chooseInputs;

    // Asks for the inputs and imports them into the open table; true when records went in. A failure
    // throws and adds nothing; a cancelled or declined import is silent.
    bool run(TTableDBF &table);
    bool running() const;
    // Stops a running import before its commit; nothing of it is added.
    void cancel();
    // The progress window of the running import, or null.
    QProgressDialog *progressWindow() const;

    // The file dialog with its filters, and a button that picks a folder instead.
    static QStringList ChooseInputs(QWidget *owner);

private:
    QPointer<QWidget> owner_;
    std::unique_ptr<TInputsImportRun> run_;
};
