/*
 * Runs one import at a time for a window: it gets the inputs, hands them with the table's file
 * path to the import run it owns, and shows the summary of the report. Progress and cancelling go
 * straight to the same run.
 */
#include "search/WordsImport.h"

#include "app/WindowServices.h"
#include "common/Errors.h"
#include "search/InputsImportRun.h"
#include "store/TTableDBF.h"

#include <QWidget>

namespace {

const QString Caption = QStringLiteral("Import words");

} // namespace

TWordsImport::TWordsImport(QWidget *owner)
    : QObject(owner), owner_(owner), run_(std::make_unique<TInputsImportRun>(owner, Caption))
{
}

TWordsImport::~TWordsImport() = default;

bool TWordsImport::running() const
{
    return run_->running();
}

void TWordsImport::cancel()
{
    run_->cancel();
}

QProgressDialog *TWordsImport::progressWindow() const
{
    return run_->progressWindow();
}

QStringList TWordsImport::ChooseInputs(QWidget *owner)
{
    return TInputsImportRun::ChooseInputs(owner, Caption);
}

bool TWordsImport::run(TTableDBF &table)
{
    // Checked before asking, so a call during an import opens no second choice.
    if (running())
        return false;
    const QStringList inputs = chooseInputs ? chooseInputs() : ChooseInputs(owner_);
    if (inputs.isEmpty())
        return false;
    try {
        const std::optional<InputsImportReport> report = run_->run(inputs, table.filePath());
        if (!report)
            return false;
        ShowInfo(Caption, TInputsImportRun::Summary(*report));
        // A finished import that added 0 records has shown its summary but still returns false.
        return report->added > 0;
    } catch (const EAbort &) {
        return false;
    }
}
