#pragma once

#include <QStringList>

#include <atomic>
#include <cstdio>
#include <functional>

// The command line of kwirdel-import. Exit statuses:
enum ImportExit {
    kExitOk = 0,
    kExitFailed = 1,       // nothing was changed
    kExitLinesSkipped = 2, // records were added, but bad lines were skipped
    kExitUsage = 64,
    kExitCancelled = 130, // nothing was added
};

// Runs the command with the arguments (without the program name); messages go to out and err.
// committing is told when the records of an append go into the table (see ImportOptions).
int RunImportCommand(const QStringList &arguments, std::FILE *out, std::FILE *err,
                     const std::atomic<bool> *cancel = nullptr,
                     const std::function<void(bool)> &committing = {});
