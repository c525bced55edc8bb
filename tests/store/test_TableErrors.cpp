// What the table says when its file fails: busy, damaged and read-only are decided in one place
// and told in the same words whichever step met them.
#include "store/Sqlite.h"
#include "store/TTableDBF.h"
#include "store/TableError.h"
#include "store/WordTable.h"

#include "support/CoreTestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h> // the engine's result codes only

#include <functional>

namespace {

// The mapping tests only hand this path on and look for it in the messages; the tests that need a
// real file use the fixture's own path.
const QString Path = QStringLiteral("/tables/kwirdel.db");

// The errors are built by hand from result codes, so no failing file is needed. For busy and
// damage the step's words are dropped from the message; for the other failures the message starts
// with them.
TEST(TableErrors, EngineFailuresBecomeTheTablesWords)
{
    // Two rows use extended codes, which carry the primary code in their low byte:
    // SQLITE_BUSY_SNAPSHOT is 517, that is 5 + 2 * 256, and must still count as busy like
    // SQLITE_BUSY, 5. Comparing whole codes with the primary ones would miss it.
    const struct {
        int code;
        const char *engine;
        const char *step;
        QString message;
        Sql::Failure failure;
    } cases[] = {
        {SQLITE_BUSY, "database is locked", "Cannot change table", "Table is busy: " + Path,
         Sql::Failure::Busy},
        {SQLITE_BUSY_SNAPSHOT, "database is locked", "Cannot read table", "Table is busy: " + Path,
         Sql::Failure::Busy},
        {SQLITE_LOCKED, "database table is locked", "Cannot lock table", "Table is busy: " + Path,
         Sql::Failure::Busy},
        {SQLITE_CORRUPT, "database disk image is malformed", "Cannot read table",
         "Table file is damaged or not a table: " + Path + " (database disk image is malformed)",
         Sql::Failure::Damaged},
        {SQLITE_NOTADB, "file is not a database", "Cannot open table",
         "Table file is damaged or not a table: " + Path + " (file is not a database)",
         Sql::Failure::Damaged},
        // The engine refusing a write keeps the step's words, and says what it was all the same.
        {SQLITE_READONLY, "attempt to write a readonly database", "Cannot change table",
         "Cannot change table: " + Path + " (attempt to write a readonly database)", Sql::Failure::ReadOnly},
        {SQLITE_IOERR_WRITE, "disk I/O error", "Cannot change table",
         "Cannot change table: " + Path + " (disk I/O error)", Sql::Failure::Other},
        {SQLITE_FULL, "database or disk is full", "Cannot create table",
         "Cannot create table: " + Path + " (database or disk is full)", Sql::Failure::Other},
    };
    for (const auto &c : cases) {
        const ETableError e = TableError::FromEngine(Sql::Error(c.code, QString::fromUtf8(c.engine)),
                                                     QString::fromUtf8(c.step), Path);
        EXPECT_EQ(e.message().toStdString(), c.message.toStdString()) << c.code;
        EXPECT_EQ(e.failure(), c.failure) << c.code;
        EXPECT_EQ(TableError::FailureOf(e), c.failure) << c.code;
        // Holds in both directions: true for the first three rows, false for the other five.
        EXPECT_EQ(TableError::IsBusy(e), c.failure == Sql::Failure::Busy) << c.code;
    }
}

TEST(TableErrors, WhatAnErrorSaysOfItsTable)
{
    EXPECT_EQ(TableError::FailureOf(TableError::Busy(Path)), Sql::Failure::Busy);
    EXPECT_EQ(TableError::FailureOf(TableError::Damaged(Path, QStringLiteral("no fields"))),
              Sql::Failure::Damaged);
    EXPECT_EQ(TableError::FailureOf(TableError::ReadOnly(Path, QStringLiteral("why"))),
              Sql::Failure::ReadOnly);
    EXPECT_EQ(TableError::FailureOf(TableError::Failed(QStringLiteral("Cannot flush table"), Path,
                                                       QStringLiteral("commits are not synced"))),
              Sql::Failure::Other);
    // An engine error that reached a caller unmapped still says what it was.
    EXPECT_TRUE(TableError::IsBusy(Sql::Error(SQLITE_BUSY, QStringLiteral("database is locked"))));
    // Errors that are no table file's.
    EXPECT_FALSE(TableError::IsBusy(EDatabaseError(QStringLiteral("Table is busy"))));
    // The text says busy, yet the answer is Other: the words of a message do not decide the kind
    // of failure.
    EXPECT_EQ(TableError::FailureOf(std::runtime_error("busy")), Sql::Failure::Other);
    EXPECT_EQ(TableError::ReadOnly(Path, QStringLiteral("its folder cannot be written")).message(),
              "Table cannot be written: " + Path + " (its folder cannot be written)");
}

// Builds a real table in a temporary folder and spoils it behind the table class's back. Each test
// gets its own fixture object and so its own folder.
class DamagedTable : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("kwirdel.db")); }
    // Errors from an opened table name the canonical path, which differs from path() where the
    // temporary folder is reached through a link. It is empty for a file that does not exist, so
    // ask only while the file is there.
    QString canonical() const { return QFileInfo(path()).canonicalFilePath(); }

    // A word table of `records` records, all in its main file.
    void make(int records)
    {
        TTableDBF t;
        t.setTableName(path());
        t.fieldDefs() = WordTable::Fields();
        t.indexDefs() = {WordTable::Indexes().front()};
        t.createTable();
        t.open();
        QList<QVariantList> rows;
        for (int i = 0; i < records; ++i)
            rows.append(
                {QVariant(), QStringLiteral("WORD%1").arg(i), QStringLiteral("a clue for word %1").arg(i)});
        if (!rows.isEmpty())
            t.appendRecords(rows);
        // Must come before the journal mode is changed, as SQLite cannot leave WAL mode while
        // another connection holds the file.
        t.close();
        // Leaving WAL mode moves what is still in the log into the main file and removes the log.
        // Without that, spoiling or comparing the main file's bytes could miss part of the table.
        forge("PRAGMA journal_mode=DELETE");
    }

    void forge(const char *sql)
    {
        Sql::Connection db(path(), Sql::Connection::Mode::ReadWrite);
        db.exec(sql);
    }

    // Fills the page the records' table starts at with bytes no page holds.
    void spoilRecordsRoot()
    {
        // Declared outside the block so that both values outlive the connection, which is gone
        // before the file is overwritten directly.
        qint64 pageSize = 0, root = 0;
        {
            Sql::Connection db(path(), Sql::Connection::Mode::ReadOnly);
            Sql::Statement size(db, QStringLiteral("PRAGMA page_size"));
            ASSERT_TRUE(size.step());
            pageSize = size.integer(0);
            Sql::Statement q(db, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'records'"));
            ASSERT_TRUE(q.step());
            root = q.integer(0);
        }
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // SQLite numbers pages from 1: with pages of 4096 bytes, root page 5 starts at byte 16384.
        ASSERT_TRUE(f.seek((root - 1) * pageSize));
        // A failed ASSERT leaves only this helper; the calling test runs on with the file
        // unspoilt.
        ASSERT_EQ(f.write(QByteArray(int(pageSize), '\xfe')), pageSize);
    }

    static QByteArray contentOf(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(DamagedTable, EveryKindOfDamageIsToldAsDamageAndTheFileIsLeftAsItWas)
{
    const struct {
        const char *name;
        std::function<void()> spoil;
        // The text expected in brackets: the engine's own words for the first and last case, the
        // table's words for those between.
        const char *why;
    } cases[] = {
        {"not a database",
         [&] {
             // The file object closes at the end of the lambda, so the bytes are written out
             // before the test reads them back.
             QFile f(path());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray(8192, 'x'));
         },
         "file is not a database"},
        {"another program's database", [&] { forge("DROP TABLE kw_fields"); }, "not a word table"},
        {"no key column", [&] { forge("DELETE FROM kw_meta WHERE key = 'key_column'"); }, "no key column"},
        {"no fields", [&] { forge("DELETE FROM kw_fields"); }, "no fields"},
        {"no generation", [&] { forge("DELETE FROM kw_meta WHERE key = 'generation'"); }, "no generation"},
        {"a spoilt page of the records", [&] { spoilRecordsRoot(); }, "database disk image is malformed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left its damaged file under the same path; each case starts from a newly
        // made table.
        QFile::remove(path());
        make(3000);
        c.spoil();
        // Taken after the spoiling, so the comparison at the end shows only what the attempt to
        // open changed.
        const QByteArray before = contentOf(path());
        TTableDBF t;
        t.setTableName(path());
        try {
            t.open();
            // Not fatal, so the remaining cases still run.
            ADD_FAILURE() << "opened";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(
                e.message().toStdString(),
                ("Table file is damaged or not a table: " + canonical() + " (" + c.why + ")").toStdString());
            EXPECT_EQ(TableError::FailureOf(e), Sql::Failure::Damaged);
        }
        // A refused open must neither repair nor rewrite anything in the main file.
        EXPECT_EQ(contentOf(path()), before);
    }
}

TEST_F(DamagedTable, AFileThatCannotBeWrittenIsToldAsReadOnly)
{
    make(2);
    // Done only after make(), which has to write. Opening and counting must still work on the
    // write-protected file; the refusal is expected at the append.
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    TTableDBF t;
    t.setTableName(path());
    t.open();
    EXPECT_EQ(t.recordCount(), 2);
    try {
        t.appendRecord({QVariant(), QStringLiteral("NEW"), QString()});
        ADD_FAILURE() << "appended";
    } catch (const EDatabaseError &e) {
        // These are the table's own words, not the engine's "attempt to write a readonly
        // database", which would come with the words of the failed step.
        EXPECT_EQ(e.message(), "Table cannot be written: " + canonical() + " (the file cannot be written)");
        EXPECT_EQ(TableError::FailureOf(e), Sql::Failure::ReadOnly);
    }
}

} // namespace
