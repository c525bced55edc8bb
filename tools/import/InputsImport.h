#pragma once

#include "tools/import/SystemFiles.h"
#include "tools/import/WordListReader.h"

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

// Words in from a desktop: inputs chosen by the user read and added to an open word table in its
// one commit, as kwirdel-import adds them, with the records the table holds already left out. The
// two steps are apart so that the user can be asked between them, and either may run off the
// window's thread.

// Where an import of inputs stands, for its progress window.
enum class InputsImportStep { Reading, Adding };
using InputsImportProgress =
    std::function<void(InputsImportStep step, const QString &input, qint64 done, qint64 total)>;

struct InputsRead {
    std::vector<WordEntry> records;
    ImportTally tally;
    qint64 badLines() const { return qint64(tally.badLines.size()); }
    // The first line that could not be read, as "FILE:LINE: reason"; empty when every line could.
    QString firstBadLine() const;
};

struct InputsImportReport {
    qint64 added = 0;
    qint64 duplicates = 0; // left out: the table held the same word and clue already
    qint64 repeated = 0;   // left out: an earlier record of the inputs held them
    qint64 badLines = 0;   // lines that could not be read, left out with the user's consent
    // Why the table's orders or kept search data could not be brought up to date after the records
    // went in; empty when they were. The first question makes what is missing.
    QString readyError;
};

// Reads every input in turn (ReadInput). A set `cancel` throws EAbort; a failure throws.
InputsRead ReadInputs(const std::vector<SystemPath> &inputs, const ReadOptions &options,
                      const InputsImportProgress &progress = {}, const std::atomic<bool> *cancel = nullptr);

// Adds what was read to the word table at tablePath in one commit, leaving out the records whose
// word and clue the table or an earlier input holds already; lines that could not be read are
// counted only. A table that does not exist is made, with the field Score for the scores when a
// list was read as scored (see ImportOptions::keepScores). A set `cancel` throws EAbort before the commit
// starts, and nothing is added; a failure throws and adds nothing either.
InputsImportReport AddInputs(const QString &tablePath, InputsRead read,
                             const InputsImportProgress &progress = {},
                             const std::atomic<bool> *cancel = nullptr);
