#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

// What a stop request (SIGINT, SIGTERM, SIGHUP) does depends on where the run stands. Before
// anything is written it ends the run at once; once records are in, the run goes to its end
// and reports them. The functions below set the stage; without Install they only keep the flag.
namespace StopRequests {

// Takes over the signals for the process.
void Install();

// Nothing lasting is written now: a request ends the process at once with status 130, after
// removing leftovers (files first, then folders with whatever files they hold; at most 16
// paths).
void QuitAtOnce(const QStringList &leftovers = {});

// The work asks Flag() often and ends itself cleanly.
void Cooperate();

// An append's one commit into the table at databaseFile starts. A request before the commit
// has landed ends the process at once with status 130, which leaves the table as it was; once
// it has landed, the run finishes. Call while the table is open.
void CommitStarts(const QString &databaseFile);

// The records are in: a request lets the run finish and report them.
void Finish();

// Set by every request.
const std::atomic<bool> *Flag();

// Whether the commit begun at CommitStarts has landed, read from the table's SQLite log files
// as the engine would read them after a crash. Errs only towards "landed". Exposed for tests.
bool CommitLanded();

} // namespace StopRequests
