#pragma once

#include "tools/import/ExportFormat.h"
#include "tools/import/WordListReader.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

class QIODevice;
class TTableDBF;

// Word tables in and out, through the table engine only.

// Where an import stands, for a caller that decides what a stop request may do.
enum class ImportStage {
    Preparing,  // the working folder of a new table is being made; no files
    Building,   // a new table fills aside; files: every file it may leave, the folder last
    Moving,     // the finished new table moves into place; no files
    Committing, // an append's one commit starts; files: the table's data file
    Committed,  // the records are in the table; no files
};

struct ImportOptions {
    bool createOnly = false;         // refuse a target that exists
    bool leaveOutDuplicates = false; // see ImportRecords
    // A new table gets the field Score for the records' scores, as a word list's table: the
    // inputs were read as scored. Never the user's own table (a file named kwirdel.db), which
    // keeps the word table's fields. An existing table keeps them where it has the field anyway.
    bool keepScores = false;
    const std::atomic<bool> *cancel = nullptr; // set from outside to stop the import
    ProgressFunction progress;                 // records written of all
    // Called with true just before the records go into the table in their one commit, and with
    // false when it is over. A stop request in between cannot be honoured by the import; a caller
    // may end the process instead, which leaves the table as it was.
    std::function<void(bool)> committing;
    // Told where the run stands, with the files that matter there (see ImportStage).
    std::function<void(ImportStage stage, const QStringList &files)> stage;
};

struct ImportResult {
    qint64 added = 0;
    qint64 duplicates = 0; // left out: the table held the same word and clue already
    qint64 repeated = 0;   // left out: only an earlier record of the run held them
    bool created = false;  // the table did not exist and was made
    // Why the appended table could not be checkpointed after its commit; empty when it was. The
    // records are in all the same.
    QString checkpointError;
    // Why the table's orders or kept search data could not be written after the records went in;
    // empty when they were. The records are in all the same; the first question makes what is
    // missing.
    QString readyError;
};

// The files of the word table a name stands for, resolved as the table layer resolves it: the
// data file is always "<base>.db", whatever the name's extension or its case.
struct TableFiles {
    QString db;   // absolute
    QString base; // db without ".db"
    // The data file, its SQLite side files, the index files and the lock file.
    QStringList all() const;
};
TableFiles ResolveTable(const QString &name);

// Throws EKwirdelError when the name, or the data file it stands for, is a folder.
void RefuseFolder(const QString &tableName, const TableFiles &files);

// True when path names one of the table's files (the same file, or the same name in any case).
bool IsTableFile(const TableFiles &table, const SystemPath &path);

// Throws EKwirdelError, naming the file, when an import into the table named tableName would
// refuse it: a folder, an existing table with createOnly, or a missing table whose place is
// taken by files of its name (index or SQLite side files) that a new table would replace.
void CheckImportTarget(const QString &tableName, bool createOnly);

// Removes the working folders (".kwirdel-import-*") that runs which ended without tidying up
// left in folder; a folder a live run holds is left alone.
void RemoveStaleWorkFolders(const QString &folder);

// Leaves out the records whose word holds a digit (10000, 20/20, 101st), which no crossword
// asks for; returns how many.
qint64 LeaveOutWordsWithDigits(std::vector<WordEntry> &records);

// Makes a new word table (the record and its four indexes) at path, or appends to the one there.
// A table with the integer field Score after the word table's (a word list's) takes each record's
// score into it, empty for a record without one; a score it cannot hold (beyond 32 bits) throws
// EKwirdelError and adds nothing. Any other table drops the scores.
// With leaveOutDuplicates, a record whose word and clue (the texts exactly) a record of the table
// or an earlier one of the run holds already is left out, so that importing a list again, or
// lists that share records in one run or in several, adds each record once. The table is read
// for this inside the commit that adds the records.
// Nothing changes when the target exists but is no word table (or has fields besides a word
// list's), is held exclusively or cannot be opened; each of these throws EKwirdelError with a
// message that names the file. A new table is built aside and moved into place when complete, so a
// stopped run leaves no table behind; an append is one commit, so a stopped one adds nothing.
// Cancelling throws EAbort. The table is left ready: its orders and the search data its questions
// read are written before the call returns (unless a stop was asked for once the records were in).
ImportResult ImportRecords(const QString &tablePath, const std::vector<WordEntry> &records,
                           const ImportOptions &options = {});

// Writes every record of the word table at path, in the order of appending, one per line in the
// format (see ExportLine; the form the reader takes back), a ".dict" line with the table's integer
// field Score where it has one. Returns the number of records written. opened, when given, is
// called once the table is open and before the first write; cancel is asked between chunks and
// throws EAbort.
qint64 ExportTable(const QString &tablePath, QIODevice &out, const ProgressFunction &progress = {},
                   const std::atomic<bool> *cancel = nullptr, const std::function<void()> &opened = {},
                   ExportFormat format = ExportFormat::Tsv);

// The reason a write to device just failed: its own message, or the system's when it kept none.
QString WriteFailure(const QIODevice &device);

// True when the open table has the word table's fields, in order, and no other.
bool IsWordTable(const TTableDBF &table);
// True when the open table's first fields are the word table's, in order, whatever follows: the
// word tables of later versions, which an export reads.
bool HoldsWordFields(const TTableDBF &table);
