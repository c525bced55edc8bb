#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <cstdio>

// The command line of kwirdel-import. Exit statuses:
enum ImportExit {
    kExitOk = 0,
    kExitFailed = 1, // nothing was changed (also for bad lines without --skip-bad)
    kExitUsage = 64,
    kExitCancelled = 130, // nothing was added
};

// Runs the command with the arguments (without the program name) as the system passed them:
// file names are bytes, which need not be UTF-8. Messages go to out and err, and an export
// without an output file to out. cancel is the stop request that long work asks (see
// StopRequests for the rest).
int RunImportCommand(const QList<QByteArray> &arguments, std::FILE *out, std::FILE *err,
                     const std::atomic<bool> *cancel = nullptr);
