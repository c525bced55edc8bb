#pragma once

#include "tools/import/InputsImport.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class QProgressDialog;
class QWidget;

// Inputs the user picked, read and added to a word table while the user watches: a progress
// window with Cancel, a choice when lines cannot be read, and the summary's text. Reading runs on
// a thread of its own while the windows are painted and answered; the records go in on the
// window's thread, which owns the table. The progress window is the only one that takes input.
class TInputsImportRun {
public:
    // caption titles the progress window and the question.
    TInputsImportRun(QWidget *owner, QString caption);
    ~TInputsImportRun();
    TInputsImportRun(const TInputsImportRun &) = delete;
    TInputsImportRun &operator=(const TInputsImportRun &) = delete;

    // Reads the inputs and adds their records to the table at tablePath, a new one when nothing
    // is there. The report, or none when the user chose to import nothing because lines could
    // not be read. Cancel throws EAbort and adds nothing; a failure throws and adds nothing.
    std::optional<InputsImportReport> run(const QStringList &inputs, const QString &tablePath);
    bool running() const { return running_; }
    // Stops a running import before its commit; nothing of it is added.
    void cancel() { cancel_ = true; }
    // The progress window of the running import, or null.
    QProgressDialog *progressWindow() const;

    // What went in and what was left out, a line each.
    static QString Summary(const InputsImportReport &report);
    // The file dialog with its filters, and a button that picks a folder instead; nothing when
    // the choice is cancelled.
    static QStringList ChooseInputs(QWidget *owner, const QString &caption);

private:
    QPointer<QWidget> owner_;
    QString caption_;
    std::unique_ptr<QProgressDialog> progress_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
};
