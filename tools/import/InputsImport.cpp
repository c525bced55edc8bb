/*
 * Reads several inputs into one InputsRead and later adds that to a word table, as two separate
 * calls. ReadInputs appends each input's records and tally to the same pair, so AddInputs sees
 * them as a single run. A stop request leaves either call as an EAbort exception.
 */
#include "tools/import/InputsImport.h"

#include "common/Errors.h"
#include "tools/import/InputReader.h"
#include "tools/import/WordImport.h"

namespace {

void StopWhenAsked(const std::atomic<bool> *cancel)
{
    // Relaxed order is enough because the flag announces no other data; a null cancel means the
    // work cannot be stopped.
    if (cancel && cancel->load(std::memory_order_relaxed))
        throw EAbort(QStringLiteral("Import cancelled"));
}

} // namespace

QString InputsRead::firstBadLine() const
{
    if (tally.badLines.empty())
        return QString();
    const BadLine &first = tally.badLines.front();
    return QStringLiteral("%1:%2: %3").arg(first.file).arg(first.line).arg(first.reason);
}

InputsRead ReadInputs(const std::vector<SystemPath> &inputs, const ReadOptions &options,
                      const InputsImportProgress &progress, const std::atomic<bool> *cancel)
{
    InputsRead read;
    for (const SystemPath &input : inputs) {
        StopWhenAsked(cancel);
        const QString name = input.shownFileName();
        ReadInput(input, options, read.records, read.tally, [&](qint64 done, qint64 total) {
            // Asked at each progress report as well, so one long input can be stopped midway: the
            // exception leaves through ReadInput.
            StopWhenAsked(cancel);
            if (progress)
                progress(InputsImportStep::Reading, name, done, total);
        });
    }
    // Catches a request made after the last progress report, which would otherwise return as a
    // finished read.
    StopWhenAsked(cancel);
    return read;
}

InputsImportReport AddInputs(const QString &tablePath, InputsRead read, const InputsImportProgress &progress,
                             const std::atomic<bool> *cancel)
{
    StopWhenAsked(cancel);
    ImportOptions add;
    add.leaveOutDuplicates = true;
    // A new list made from scored inputs keeps their scores, as kwirdel-import makes it.
    add.keepScores = read.tally.scoredLists > 0;
    add.cancel = cancel;
    add.progress = [&](qint64 done, qint64 total) {
        if (progress)
            progress(InputsImportStep::Adding, QString(), done, total);
    };
    const ImportResult result = ImportRecords(tablePath, read.records, add);
    InputsImportReport report;
    report.added = result.added;
    report.duplicates = result.duplicates;
    report.repeated = result.repeated;
    report.badLines = read.badLines();
    report.readyError = result.readyError;
    return report;
}
