#include "tools/import/InputsImport.h"

#include "common/Errors.h"
#include "tools/import/InputReader.h"
#include "tools/import/WordImport.h"

namespace {

void StopWhenAsked(const std::atomic<bool> *cancel)
{
    if (cancel && cancel->load(std::memory_order_relaxed))
        throw EAbort(QStringLiteral("Import cancelled"));
}

} // namespace

InputsImportReport ImportInputs(const QString &tablePath, const std::vector<SystemPath> &inputs,
                                const ReadOptions &options,
                                const std::function<bool(qint64 count, const QString &first)> &consent,
                                const InputsImportProgress &progress, const std::atomic<bool> *cancel)
{
    std::vector<WordEntry> records;
    ImportTally tally;
    for (const SystemPath &input : inputs) {
        StopWhenAsked(cancel);
        const QString name = input.shownFileName();
        ReadInput(input, options, records, tally, [&](qint64 done, qint64 total) {
            StopWhenAsked(cancel);
            if (progress)
                progress(InputsImportStep::Reading, name, done, total);
        });
    }
    InputsImportReport report;
    report.badLines = qint64(tally.badLines.size());
    if (report.badLines > 0) {
        const BadLine &first = tally.badLines.front();
        const QString where = QStringLiteral("%1:%2: %3").arg(first.file).arg(first.line).arg(first.reason);
        if (!consent || !consent(report.badLines, where)) {
            report.declined = true;
            return report;
        }
    }
    StopWhenAsked(cancel);
    ImportOptions add;
    add.leaveOutDuplicates = true;
    add.cancel = cancel;
    add.progress = [&](qint64 done, qint64 total) {
        if (progress)
            progress(InputsImportStep::Adding, QString(), done, total);
    };
    const ImportResult result = ImportRecords(tablePath, records, add);
    report.added = result.added;
    report.duplicates = result.duplicates;
    report.repeated = result.repeated;
    report.readyError = result.readyError;
    return report;
}
