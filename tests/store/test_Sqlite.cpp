// The SQLite helpers: every failure carries the engine's own message, a scoped busy timeout comes
// back as it was, and values go in and come out as they were bound.
#include "store/Sqlite.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <thread>

namespace {

// What `f` throws as an engine error; code 0 when nothing.
Sql::Error EngineErrorOf(const std::function<void()> &f)
{
    // Only engine errors are caught; any other exception passes through and fails the calling
    // test. The error is returned by value, so it outlives a connection or statement created
    // inside `f`.
    try {
        f();
    } catch (const Sql::Error &e) {
        return e;
    }
    // Code 0 is SQLite's own value for success, so it cannot be mistaken for a real failure.
    return Sql::Error(0, QStringLiteral("<no error>"));
}

TEST(Sqlite, ExecThrowsTheEnginesMessage)
{
    Sql::Connection db = Sql::Connection::InMemory();
    db.exec("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT NOT NULL); INSERT INTO t VALUES (1, 'a')");
    const struct {
        const char *sql;
        const char *message;
        Sql::Failure failure;
    } cases[] = {
        {"SELEC 1", "near \"SELEC\": syntax error", Sql::Failure::Other},
        {"SELECT * FROM nowhere", "no such table: nowhere", Sql::Failure::Other},
        {"INSERT INTO t VALUES (1, 'b')", "UNIQUE constraint failed: t.k", Sql::Failure::Other},
        {"INSERT INTO t VALUES (2, NULL)", "NOT NULL constraint failed: t.v", Sql::Failure::Other},
        // The failure of a later statement of several, after the first went in.
        {"INSERT OR REPLACE INTO t VALUES (3, 'c'); SELECT absent FROM t", "no such column: absent",
         Sql::Failure::Other},
    };
    // The cases share one table and each statement runs twice, once per form of exec. That is why
    // the last case uses INSERT OR REPLACE: its first half stores row 3 on both runs, and a plain
    // INSERT would fail the second time on the duplicate key instead of reaching the missing
    // column.
    for (const auto &c : cases) {
        const Sql::Error e = EngineErrorOf([&] { db.exec(c.sql); });
        EXPECT_EQ(e.message().toStdString(), c.message) << c.sql;
        EXPECT_NE(e.code(), 0) << c.sql;
        EXPECT_EQ(e.failure(), c.failure) << c.sql;
        // This has to come before the next exec, because the connection's message describes its
        // latest call.
        EXPECT_EQ(db.errorMessage(), e.message()) << c.sql;
        // The QString form runs through the same check.
        EXPECT_EQ(EngineErrorOf([&] { db.exec(QString::fromUtf8(c.sql)); }).message().toStdString(),
                  c.message)
            << c.sql;
    }
    // A statement the engine refuses to prepare, and one that fails as it steps.
    EXPECT_EQ(EngineErrorOf([&] { Sql::Statement refused(db, QStringLiteral("SELECT FROM")); }).message(),
              QStringLiteral("near \"FROM\": syntax error"));
    // Preparing succeeds even though key 1 is taken: a constraint is tested when the statement
    // runs, so the error belongs to step().
    Sql::Statement insert(db, QStringLiteral("INSERT INTO t VALUES (1, 'again')"));
    EXPECT_EQ(EngineErrorOf([&] { insert.step(); }).message(),
              QStringLiteral("UNIQUE constraint failed: t.k"));
    // The best-effort form says so and throws nothing.
    EXPECT_FALSE(db.execBestEffort("SELEC 1"));
    // A statement that yields a row counts as success too.
    EXPECT_TRUE(db.execBestEffort("SELECT 1"));
}

TEST(Sqlite, OpeningAFileThatIsNotThereReadOnlyFails)
{
    QTemporaryDir dir;
    const Sql::Error e = EngineErrorOf([&] {
        Sql::Connection db(dir.filePath(QStringLiteral("missing.db")), Sql::Connection::Mode::ReadOnly);
    });
    EXPECT_EQ(e.message(), QStringLiteral("unable to open database file"));
    // A file that cannot be opened in this mode is classed as ReadOnly, although the message is
    // the engine's general one for opening.
    EXPECT_EQ(e.failure(), Sql::Failure::ReadOnly);
    // The failed attempt must not leave an empty database behind, or the next open would succeed
    // on it.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.db"))));
    // Options reach the engine: an unknown mode is refused.
    const Sql::Error bad = EngineErrorOf([&] {
        // The last argument is handed on as an option of the open call; the engine's complaint
        // about "sideways" proves that it arrived.
        Sql::Connection db(dir.filePath(QStringLiteral("x.db")), Sql::Connection::Mode::Create,
                           "mode=sideways");
    });
    EXPECT_EQ(bad.message(), QStringLiteral("no such access mode: sideways"));
}

// Another connection holds the write lock until release() or its end.
class WriteLock {
public:
    explicit WriteLock(const QString &path) : db_(path, Sql::Connection::Mode::ReadWrite)
    {
        // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the
        // first write. The lock is therefore held when the constructor returns.
        db_.exec("BEGIN IMMEDIATE");
    }
    // Call this at most once per object: assigning to a std::thread that is still joinable ends
    // the program. After the call db_ belongs to the thread, which is why the lock is given up
    // there and not by the caller.
    void releaseAfter(std::chrono::milliseconds wait)
    {
        thread_ = std::thread([this, wait] {
            std::this_thread::sleep_for(wait);
            db_.exec("COMMIT");
        });
    }
    // The thread uses db_ through `this`, so it must finish before the members are destroyed;
    // destroying a joinable std::thread would also end the program. If releaseAfter() was not
    // called, closing db_ rolls the open transaction back and frees the lock.
    ~WriteLock()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    Sql::Connection db_;
    std::thread thread_;
};

TEST(Sqlite, BusyTimeoutGuardRestoresTheTimeoutBeforeIt)
{
    // A file is needed here because WriteLock opens the same database through a second connection.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db"));
    Sql::Connection db(path, Sql::Connection::Mode::Create);
    db.exec("PRAGMA journal_mode=WAL; CREATE TABLE t (v)");
    EXPECT_EQ(db.busyTimeout(), 0);

    db.setBusyTimeout(250);
    {
        // Guards nest and undo themselves in reverse order: 250 becomes 20000, then 10, then 20000
        // again, then 250.
        const Sql::BusyTimeout outer(db, 20000);
        EXPECT_EQ(db.busyTimeout(), 20000);
        {
            const Sql::BusyTimeout inner(db, 10);
            EXPECT_EQ(db.busyTimeout(), 10);
        }
        EXPECT_EQ(db.busyTimeout(), 20000);
        // The engine waits as the guard says: out-waits a holder that lets go soon.
        WriteLock holder(path);
        // The lock is held for 300 ms, longer than the 250 set first and the inner guard's 10. The
        // write below succeeds only if the engine itself is back at 20000, not just the number
        // busyTimeout() reports.
        holder.releaseAfter(std::chrono::milliseconds(300));
        EXPECT_NO_THROW(db.exec("BEGIN IMMEDIATE; INSERT INTO t VALUES (1); COMMIT"));
    }
    EXPECT_EQ(db.busyTimeout(), 250);

    // Back to not waiting at all, the engine too: a held lock is refused at once as busy.
    db.setBusyTimeout(0);
    {
        const Sql::BusyTimeout guard(db, 60000);
    }
    EXPECT_EQ(db.busyTimeout(), 0);
    // Nothing releases this lock before the test ends. Had the engine kept the guard's 60000, the
    // BEGIN below would wait for up to a minute before failing.
    WriteLock holder(path);
    const Sql::Error e = EngineErrorOf([&] { db.exec("BEGIN IMMEDIATE"); });
    EXPECT_EQ(e.failure(), Sql::Failure::Busy) << e.message().toStdString();
    EXPECT_EQ(e.message(), QStringLiteral("database is locked"));
}

TEST(Sqlite, BoundValuesComeBackAsTheyWent)
{
    Sql::Connection db = Sql::Connection::InMemory();
    // Column v has no declared type, so the engine does not convert what is stored and typeof()
    // shows the type that was bound.
    db.exec("CREATE TABLE t (n INTEGER PRIMARY KEY, v)");
    // The length is given because the bytes contain zeros: counting up to the first zero would
    // make the array empty. The nine are three control bytes, a space, "blob" and the closing
    // zero.
    const QByteArray bytes("\0\x01\xff blob\0", 9);
    // The emoji lies outside the 16-bit range: two units in UTF-16 and four bytes in UTF-8, so
    // both ways of reading are put to the test.
    const QString text = QStringLiteral("caf\u00e9 \U0001F600 \u0141\u00f3d\u017a");
    const struct {
        const char *what;
        std::function<void(Sql::Statement &)> bind;
        const char *type;
        std::function<void(const Sql::Statement &)> check;
    } cases[] = {
        {"null", [](Sql::Statement &q) { q.bindNull(1); }, "null",
         [](const Sql::Statement &q) {
             EXPECT_TRUE(q.isNull(0));
             EXPECT_TRUE(q.text16(0).isNull());
             EXPECT_TRUE(q.utf8(0).isNull());
         }},
        {"double", [](Sql::Statement &q) { q.bindDouble(1, 0.1); }, "real",
         [](const Sql::Statement &q) { EXPECT_EQ(q.real(0), 0.1); }},
        {"large double", [](Sql::Statement &q) { q.bindDouble(1, -1.5e300); }, "real",
         [](const Sql::Statement &q) { EXPECT_EQ(q.real(0), -1.5e300); }},
        {"smallest integer", [](Sql::Statement &q) { q.bindInt(1, std::numeric_limits<qint64>::min()); },
         "integer",
         [](const Sql::Statement &q) { EXPECT_EQ(q.integer(0), std::numeric_limits<qint64>::min()); }},
        {"blob with zero bytes", [&](Sql::Statement &q) { q.bindBlob(1, bytes); }, "blob",
         [&](const Sql::Statement &q) { EXPECT_EQ(q.blob(0), bytes); }},
        {"empty blob", [](Sql::Statement &q) { q.bindBlob(1, QByteArray()); }, "blob",
         [](const Sql::Statement &q) {
             // SQLite turns a blob bound from a null pointer into NULL, so an empty QByteArray has
             // to arrive as a blob of length zero.
             EXPECT_FALSE(q.isNull(0));
             EXPECT_TRUE(q.blob(0).isEmpty());
         }},
        {"text beyond Latin-1", [&](Sql::Statement &q) { q.bindText(1, text); }, "text",
         [&](const Sql::Statement &q) {
             EXPECT_EQ(q.text(0), text);
             EXPECT_EQ(q.text16(0).toString(), text);
             EXPECT_EQ(q.utf8(0).toByteArray(), text.toUtf8());
         }},
        // A null string is an empty text, not NULL: the fields store "" for it.
        {"null string", [](Sql::Statement &q) { q.bindText(1, QString()); }, "text",
         [](const Sql::Statement &q) {
             EXPECT_FALSE(q.isNull(0));
             EXPECT_TRUE(q.text16(0).isEmpty());
             EXPECT_FALSE(q.utf8(0).isNull());
         }},
    };
    Sql::Statement insert(db, QStringLiteral("INSERT INTO t (v) VALUES (?)"));
    Sql::Statement select(db, QStringLiteral("SELECT v, typeof(v) AS kind FROM t WHERE n = ?"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // SQLite refuses to bind to a statement that has been stepped and not reset. Old bindings
        // survive a reset, but each case overwrites parameter 1.
        insert.reset();
        c.bind(insert);
        // step() returns true when there is a row to read; a finished INSERT has none.
        EXPECT_FALSE(insert.step());
        EXPECT_EQ(db.changes(), 1);
        select.reset();
        select.bindInt(1, db.lastInsertRowid());
        ASSERT_TRUE(select.step());
        EXPECT_EQ(select.text(1), QLatin1String(c.type));
        c.check(select);
        EXPECT_FALSE(select.step());
    }
    EXPECT_EQ(select.columnCount(), 2);
    EXPECT_EQ(select.columnName(0), QStringLiteral("v"));
    EXPECT_EQ(select.columnName(1), QStringLiteral("kind"));
}

TEST(Sqlite, ABindOutOfRangeThrows)
{
    Sql::Connection db = Sql::Connection::InMemory();
    Sql::Statement q(db, QStringLiteral("SELECT ?"));
    // Parameters count from 1, unlike result columns, which count from 0. With a single parameter,
    // 2 is just above the range and 0 just below it.
    EXPECT_EQ(EngineErrorOf([&] { q.bindInt(2, 1); }).message(), QStringLiteral("column index out of range"));
    EXPECT_EQ(EngineErrorOf([&] { q.bindText(0, u"x"); }).message(),
              QStringLiteral("column index out of range"));
}

TEST(Sqlite, ChangesAndTheLastNumberFollowTheLastStatement)
{
    Sql::Connection db = Sql::Connection::InMemory();
    db.exec("CREATE TABLE t (n INTEGER PRIMARY KEY, v); INSERT INTO t (v) VALUES (1), (2), (3)");
    EXPECT_EQ(db.changes(), 3);
    EXPECT_EQ(db.lastInsertRowid(), 3);
    // Rows 2 and 3 match, so two changes are counted.
    db.exec("UPDATE t SET v = 0 WHERE n > 1");
    EXPECT_EQ(db.changes(), 2);
    db.exec("DELETE FROM t WHERE n = 99");
    EXPECT_EQ(db.changes(), 0);
    // Neither the UPDATE nor the DELETE moves the last inserted number.
    EXPECT_EQ(db.lastInsertRowid(), 3);
}

TEST(Sqlite, ATransactionNotCommittedLeavesNothing)
{
    Sql::Connection db = Sql::Connection::InMemory();
    db.exec("CREATE TABLE t (v)");
    {
        // This scope ends without commit(), so the destructor must roll back. If it left the
        // transaction open, the next one could not begin.
        Sql::Transaction write(db, Sql::Transaction::Write);
        db.exec("INSERT INTO t VALUES (1)");
    }
    {
        Sql::Transaction write(db, Sql::Transaction::Write);
        db.exec("INSERT INTO t VALUES (2)");
        write.commit();
    }
    // All rows are joined into one text, so a surviving first insert would show up as "1,2".
    Sql::Statement q(db, QStringLiteral("SELECT group_concat(v) FROM t"));
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.text(0), QStringLiteral("2"));
}

TEST(Sqlite, AMovedConnectionIsTheSameDatabase)
{
    Sql::Connection first = Sql::Connection::InMemory();
    first.exec("CREATE TABLE t (v); INSERT INTO t VALUES ('kept')");
    first.setBusyTimeout(123);
    // An in-memory database lives exactly as long as its connection. The move must hand over the
    // open handle, since closing and reopening would lose the table.
    Sql::Connection second = std::move(first);
    EXPECT_EQ(second.busyTimeout(), 123);
    Sql::Statement q(second, QStringLiteral("SELECT v FROM t"));
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.text(0), QStringLiteral("kept"));
}

} // namespace
