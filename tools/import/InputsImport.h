#pragma once

#include "tools/import/SystemFiles.h"
#include "tools/import/WordListReader.h"

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

// Words in from a desktop: inputs chosen by the user read and added to an open word table in its
// one commit, as kwirdel-import adds them, with the records the table holds already left out.

struct InputsImportReport {
    qint64 added = 0;
    qint64 duplicates = 0; // left out: the table held the same word and clue already
    qint64 repeated = 0;   // left out: an earlier record of the inputs held them
    qint64 badLines = 0;   // lines that could not be read, left out with the user's consent
    bool declined = false; // lines could not be read and the user chose to add nothing
    // Why the table's orders or kept search data could not be brought up to date after the records
    // went in; empty when they were. The first question makes what is missing.
    QString readyError;
};

// Where an import of inputs stands, for its progress window.
enum class InputsImportStep { Reading, Adding };
using InputsImportProgress =
    std::function<void(InputsImportStep step, const QString &input, qint64 done, qint64 total)>;

// Reads every input (ReadInput), then adds the records to the word table at tablePath in one
// commit, leaving out those whose word and clue the table or an earlier input holds already.
// When lines could not be read, `consent` is asked with their number and the first of them as
// "FILE:LINE: reason": true adds the other records, false adds nothing. A set `cancel` throws EAbort
// before the commit starts, and nothing is added; a failure throws and adds nothing either.
InputsImportReport ImportInputs(const QString &tablePath, const std::vector<SystemPath> &inputs,
                                const ReadOptions &options,
                                const std::function<bool(qint64 count, const QString &first)> &consent,
                                const InputsImportProgress &progress = {},
                                const std::atomic<bool> *cancel = nullptr);
