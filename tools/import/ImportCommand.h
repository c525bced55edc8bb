#pragma once

#include <QStringList>

#include <atomic>
#include <cstdio>

// The command line of kwirdel-import. Exit statuses:
enum ImportExit {
    kExitOk = 0,
    kExitFailed = 1, // nothing was changed (also for bad lines without --skip-bad)
    kExitUsage = 64,
    kExitCancelled = 130, // nothing was added
};

// Runs the command with the arguments (without the program name); messages go to out and err.
// cancel is the stop request that long work asks (see StopRequests for the rest).
int RunImportCommand(const QStringList &arguments, std::FILE *out, std::FILE *err,
                     const std::atomic<bool> *cancel = nullptr);
