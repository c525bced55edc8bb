/*
 * Tests what a table keeps on disk and how it survives packing, password protection, stale or
 * damaged index files, failed batches and calls from the wrong thread. Each fixture test starts
 * from an empty word table with two secondary indexes in a temporary directory of its own. Most
 * tests drive it through TTableDBF; the numbering, batch and thread tests go to TableFile and read
 * its RecordStore directly. Tests usually let one table object go out of scope before taking the
 * next, so that the later one has to work from the files.
 */
#include "store/Sqlite.h"
#include "store/TTableDBF.h"
#include "store/TableError.h"
#include "store/TableFile.h"
#include "store/WordTable.h"
#include "support/CoreTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

class TableFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &suffix = QStringLiteral(".db")) const
    {
        return dir.filePath(QStringLiteral("kwirdel") + suffix);
    }

    void SetUp() override
    {
        // The default session's passwords outlive a single table object, so they are cleared
        // before and after each test; one left over could open a table that is meant to refuse.
        TSession::Default().RemoveAllPasswords();
        TTableDBF t;
        t.setTableName(path());
        t.fieldDefs() = WordTable::Fields();
        t.indexDefs() = {{QString(), QStringLiteral("Counter"), ixPrimary}};
        t.createTable();
        t.addIndex(QStringLiteral("byWord"), QStringLiteral("Word"), ixCaseInsensitive);
        t.addIndex(QStringLiteral("byDescription"), QStringLiteral("Description"), ixCaseInsensitive);
    }
    void TearDown() override { TSession::Default().RemoveAllPasswords(); }

    // 7919 is prime, so unless count is a multiple of it the words are all different, run from
    // W00000 to count - 1 and arrive out of order. For count 10 they come as W00000, W00009,
    // W00008 and so on. The product is an int and stays in range up to a count of about 271,000.
    void fill(int count)
    {
        TTableDBF t;
        t.setTableName(path());
        t.open();
        QList<QVariantList> rows;
        for (int i = 0; i < count; ++i)
            rows.append(
                {QVariant(), QStringLiteral("W%1").arg((i * 7919) % count, 5, 10, QLatin1Char('0')),
                 QStringLiteral("a clue long enough to fill its pages %1").arg(i).leftJustified(80, 'x')});
        t.appendRecords(rows);
        t.flushBuffers();
    }

    // Joins the first three fields of every row of the current view, in its order and under its
    // filter, so that two views can be compared as lists.
    static QStringList rows(TTableDBF &t)
    {
        QStringList out;
        for (int r = 0; r < t.recordCount(); ++r)
            out << t.rowFieldText(r, 0) + QLatin1Char('|') + t.rowFieldText(r, 1) + QLatin1Char('|') +
                       t.rowFieldText(r, 2);
        return out;
    }
};

TEST_F(TableFiles, PackShrinksTheFileAndKeepsTheView)
{
    fill(3000);
    TTableDBF t;
    t.setTableName(path());
    t.setExclusive(true);
    t.setIndexName(QStringLiteral("byWord"));
    t.open();
    // Record numbers start at 0, so this removes the first record in word order each time: W00000
    // to W01499 go and W01500 to W02999 stay.
    for (int r = 0; r < 1500; ++r) {
        t.setRecNo(0);
        t.deleteRecord();
    }
    t.flushBuffers();
    t.setFiltered(true);
    // Of the 1500 words left, the 150 that end in 3 pass, so the comparison after the pack covers
    // the filter as well as the order.
    t.setOnFilterRecord([](TTableDBF &table, bool &accept) { accept = table.fieldText(1).endsWith('3'); });
    const QStringList before = rows(t);
    ASSERT_FALSE(before.isEmpty());
    const qint64 sizeBefore = QFileInfo(path()).size();

    t.pack();
    EXPECT_TRUE(t.active());
    EXPECT_EQ(t.indexName(), QStringLiteral("byWord"));
    EXPECT_TRUE(t.filtered());
    EXPECT_EQ(rows(t), before);
    // Half of the records are gone; the bound of three quarters leaves room for the indexes and
    // for pages that are not full.
    EXPECT_LT(QFileInfo(path()).size(), sizeBefore * 3 / 4);
    t.close();

    // The rebuilt index files serve the next open.
    t.setExclusive(false);
    // Without the callback the count covers all the remaining records, 3000 - 1500, and no longer
    // the filtered ones alone.
    t.setOnFilterRecord({});
    t.open();
    EXPECT_EQ(t.recordCount(), 1500);
}

TEST_F(TableFiles, PackFailures)
{
    // Takes pack through a closed table, a wrong table type and a file locked by another process.
    // The type is changed only while the table is closed.
    TTableDBF t;
    t.setTableName(path());
    EXPECT_EQ(ErrorOf([&] { t.pack(); }), QStringLiteral("Table must be opened to be packed"));
    t.setTableType(TTableType::ttASCII);
    t.open();
    EXPECT_EQ(ErrorOf([&] { t.pack(); }), QStringLiteral("Incorrect table type: ASCII"));
    t.close();
    t.setTableType(TTableType::ttParadox);
    t.open();

    QProcess locker;
    locker.start(QStringLiteral(KW_TABLE_CHILD), {QStringLiteral("write-lock"), path(), QStringLiteral("0")});
    // The helper process prints "open" when it is ready; packing before that line arrives could
    // run ahead of the lock.
    ASSERT_TRUE(locker.waitForReadyRead(10000));
    ASSERT_EQ(QString::fromUtf8(locker.readLine()).trimmed(), QStringLiteral("open"));
    // Caught by hand because the engine's code is needed as well as the message, which must quote
    // that same code.
    try {
        t.pack();
        ADD_FAILURE() << "pack succeeded on a locked file";
    } catch (const EPackEngineError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Table Pack Error: %1.  ").arg(e.code())))
            << e.message().toStdString();
        // SQLite's extended codes keep the primary code in the low byte: 261 is 5 + 256, and
        // masking gives 5 again.
        EXPECT_EQ(e.code() & 0xff, 5); // busy
    }
    // End of input tells the helper to finish. The same table object must then pack, which also
    // shows that the failed try left it open, as pack refuses a closed table.
    locker.closeWriteChannel();
    locker.waitForFinished(10000);
    EXPECT_NO_THROW(t.pack());
}

TEST_F(TableFiles, ProtectedTableOpensOnlyWithItsPassword)
{
    fill(10);
    const QString password = QStringLiteral("Zq7-unusual-Secret");
    {
        TTableDBF t;
        t.setTableName(path());
        t.open();
        // ErrorOf gives "<no error>" when nothing is thrown, so this asks for some error, whatever
        // its text. Protection needs the table opened exclusively, as is done next.
        EXPECT_NE(ErrorOf([&] { t.protectWithPassword(password); }), QStringLiteral("<no error>")); // shared
        t.close();
        t.setExclusive(true);
        t.open();
        t.protectWithPassword(password);
    }
    TTableDBF t;
    t.setTableName(path());
    const QString refused = ErrorOf([&] { t.open(); });
    EXPECT_TRUE(refused.contains(QStringLiteral("password"))) << refused.toStdString();
    // The message names the resolved path, which can differ from the one given when the temporary
    // directory is reached through a symbolic link.
    EXPECT_TRUE(refused.contains(QFileInfo(path()).canonicalFilePath()));
    TSession::Default().AddPassword(QStringLiteral("wrong"));
    EXPECT_THROW(t.open(), EDatabaseError);
    // The wrong password was added first and is not removed, so it must not keep the right one
    // from opening the table.
    TSession::Default().AddPassword(password);
    ASSERT_NO_THROW(t.open());
    EXPECT_EQ(t.recordCount(), 10);
    t.close();

    // Only a hash is kept: the password is in no file of the table, in any encoding.
    const QList<QByteArray> forms = {
        password.toUtf8(), QByteArray(reinterpret_cast<const char *>(password.utf16()), password.size() * 2)};
    QDirIterator files(dir.path(), QDir::Files);
    int seen = 0;
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        for (const QByteArray &form : forms)
            EXPECT_FALSE(content.contains(form)) << f.fileName().toStdString();
        ++seen;
    }
    // Guards the loop above: with no files listed it would pass without having looked at anything.
    EXPECT_GE(seen, 3);
}

TEST_F(TableFiles, StaleIndexFileIsRebuiltFromTheRecords)
{
    fill(50);
    // Keeps the index file as it was with the first 50 records, to be put back once the records
    // have moved on.
    ASSERT_TRUE(QFile::copy(path(QStringLiteral(".xg0")), path(QStringLiteral(".old"))));
    {
        TTableDBF t;
        t.setTableName(path());
        t.open();
        // One record is added and one deleted, so the table holds 50 again and the old index file
        // has the right number of entries. A check by count alone would take it for current.
        t.appendRecord({QVariant(), QStringLiteral("A-FIRST"), QStringLiteral("zzz")});
        t.setRecNo(3);
        t.deleteRecord();
    }
    // An index file from before those changes must not be believed.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral(".xg0"))));
    ASSERT_TRUE(QFile::copy(path(QStringLiteral(".old")), path(QStringLiteral(".xg0"))));
    TTableDBF t;
    t.setTableName(path());
    t.setIndexName(QStringLiteral("byWord"));
    t.open();
    ASSERT_EQ(t.recordCount(), 50);
    // A-FIRST sorts before every W word and is not in the old index file, so it can stand first
    // only if the order was rebuilt.
    EXPECT_EQ(t.rowFieldText(0, 1), QStringLiteral("A-FIRST"));
    for (int r = 1; r < t.recordCount(); ++r)
        EXPECT_LE(t.rowFieldText(r - 1, 1).compare(t.rowFieldText(r, 1), Qt::CaseInsensitive), 0);
}

// Unlike a stale index file, an unreadable one makes its index unknown: opening by its name fails.
// The records do not depend on it, so the same object opens without an index, shows all 20, and
// the index can then be added anew.
TEST_F(TableFiles, DamagedIndexFileLosesNoRecord)
{
    fill(20);
    QFile xg0(path(QStringLiteral(".xg0")));
    ASSERT_TRUE(xg0.open(QIODevice::WriteOnly | QIODevice::Truncate));
    xg0.write("not an index at all");
    xg0.close();
    TTableDBF t;
    t.setTableName(path());
    t.setIndexName(QStringLiteral("byWord"));
    EXPECT_EQ(ErrorOf([&] { t.open(); }), QStringLiteral("Index not found: byWord"));
    t.setIndexName(QString());
    t.open();
    EXPECT_EQ(t.recordCount(), 20);
    t.close();
    t.addIndex(QStringLiteral("byWord"), QStringLiteral("Word"), ixCaseInsensitive);
    t.setIndexName(QStringLiteral("byWord"));
    t.open();
    EXPECT_EQ(t.rowFieldText(0, 1), QStringLiteral("W00000"));
}

TEST_F(TableFiles, FieldTypesOtherThanText)
{
    TTableDBF t;
    t.setTableName(dir.filePath(QStringLiteral("types.db")));
    t.fieldDefs() = {{QStringLiteral("Name"), TFieldType::ftString, 5, false},
                     {QStringLiteral("Count"), TFieldType::ftInteger, 0, false},
                     {QStringLiteral("Price"), TFieldType::ftCurrency, 0, false},
                     {QStringLiteral("Day"), TFieldType::ftDate, 0, false},
                     {QStringLiteral("Notes"), TFieldType::ftMemo, 0, false},
                     {QStringLiteral("Id"), TFieldType::ftAutoInc, 0, false}};
    t.indexDefs() = {{QString(), QStringLiteral("Name"), ixPrimary}};
    t.createTable();
    t.open();
    const QString memo(5000, QLatin1Char('m'));
    // Two values here are not kept as given: the ten-character name is cut to the field's width of
    // 5, giving "zebra", and the 99 for the auto-increment field gives way to the table's own
    // number, 1.
    t.appendRecord({QStringLiteral("zebra-long"), 42, 1.5, QDate(2024, 2, 29), memo, 99});
    t.appendRecord({QStringLiteral("apple"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    // A value that cannot be converted refuses the whole record: the count after reopening is
    // still 2.
    EXPECT_EQ(ErrorOf([&] {
                  t.appendRecord({QStringLiteral("x"), QStringLiteral("many")});
              }),
              QStringLiteral("'many' is not a valid value for field 'Count'"));
    // Reopening makes the checks below read what was stored, not what the object was given.
    t.close();
    t.open();
    // Primary order on Name, case respected.
    ASSERT_EQ(t.recordCount(), 2);
    // The three joined fields are Name, Count and Price; null values read as empty text.
    EXPECT_EQ(rows(t).at(0), QStringLiteral("apple||"));
    t.setRecNo(1);
    EXPECT_EQ(t.fieldAsString(QStringLiteral("Name")), QStringLiteral("zebra"));
    EXPECT_EQ(t.fieldAsString(QStringLiteral("Count")), QStringLiteral("42"));
    EXPECT_EQ(t.fieldAsString(QStringLiteral("Price")).toDouble(), 1.5);
    EXPECT_EQ(t.fieldAsString(QStringLiteral("Day")), QStringLiteral("2024-02-29"));
    EXPECT_EQ(t.fieldAsString(QStringLiteral("Notes")), memo);
    EXPECT_EQ(t.fieldAsString(QStringLiteral("Id")), QStringLiteral("1"));
}

// An append numbers its records as the engine would: past every number the table ever gave, one
// after another through a batch that takes many statements, with the number in any further
// auto-increment field too; after reopening, the next append goes on from there.
TEST_F(TableFiles, AppendedRecordsAreNumberedAsTheEngineWould)
{
    // The layouts differ in where a record's number shows: in a key field, in no field at all, or
    // in a key field and a second auto-increment field.
    struct Layout {
        QString name;
        QList<TFieldDef> fields;
        int copy; // a further auto-increment field, or -1
    };
    const QList<Layout> layouts = {{QStringLiteral("word"), WordTable::Fields(), -1},
                                   {QStringLiteral("nokey"),
                                    {{QStringLiteral("Name"), TFieldType::ftString, 20, false},
                                     {QStringLiteral("Note"), TFieldType::ftString, 20, false}},
                                    -1},
                                   {QStringLiteral("twokeys"),
                                    {{QStringLiteral("Key"), TFieldType::ftAutoInc, 0, false},
                                     {QStringLiteral("Name"), TFieldType::ftString, 20, false},
                                     {QStringLiteral("Copy"), TFieldType::ftAutoInc, 0, false}},
                                    2}};
    for (const Layout &layout : layouts) {
        SCOPED_TRACE(layout.name.toStdString());
        const QString file = dir.filePath(layout.name + QStringLiteral(".db"));
        {
            TTableDBF t;
            t.setTableName(file);
            t.fieldDefs() = layout.fields;
            t.createTable();
        }
        // The first text field: field 1 when an auto-increment field leads, otherwise field 0.
        const int name = layout.fields.at(0).type == TFieldType::ftAutoInc ? 1 : 0;
        const auto row = [&](int i) {
            QStringList r;
            for (const TFieldDef &f : layout.fields)
                r << (f.type == TFieldType::ftAutoInc ? QString() : QStringLiteral("r%1").arg(i));
            return r;
        };
        {
            const std::shared_ptr<TableFile> t = TableFile::acquire(file, false, {});
            for (int i = 1; i <= 3; ++i)
                t->append(row(i));
            // Removes the highest number given so far. Numbering from the largest one still
            // present would hand out 3 again; the batch must start at 4.
            t->remove(3);
            QList<QStringList> batch;
            for (int i = 4; i <= 133; ++i)
                batch << row(i);
            t->appendMany(batch);
        }
        const std::shared_ptr<TableFile> t = TableFile::acquire(file, false, {});
        // The earlier object is gone, so the next number, 134, has to come from the file.
        t->append(row(134));
        const RecordStore &st = *t->store();
        std::vector<qint64> want = {1, 2};
        for (qint64 id = 4; id <= 134; ++id)
            want.push_back(id);
        std::vector<qint64> ids;
        // The order holds slots, not ids; ids and texts are both looked up by slot. Row i was
        // written with the text "r" and i, so a record that got another's number shows up as a
        // mismatch here.
        for (const quint32 slot : st.byId()) {
            ids.push_back(st.ids()[slot]);
            EXPECT_EQ(st.text(slot, name).toString(), QStringLiteral("r%1").arg(st.ids()[slot]));
            if (layout.copy >= 0) {
                EXPECT_EQ(st.text(slot, layout.copy).toString(), QString::number(st.ids()[slot]));
            }
        }
        EXPECT_EQ(ids, want);
    }
}

// A large batch goes into the records while the engine writes it. When the change fails part
// way, nothing of the batch may stay in the records or their orders, and the next append goes on
// as if it had never been tried.
TEST_F(TableFiles, ABatchThatFailsPartWayLeavesTheRecordsAsTheTableHoldsThem)
{
    // The clue repeats every seven rows, W3 and W10 both having "clue 3", so the order by clue has
    // many equal keys to place.
    const auto row = [](int i) {
        return QStringList{QString(), QStringLiteral("W%1").arg(i), QStringLiteral("clue %1").arg(i % 7)};
    };
    {
        const std::shared_ptr<TableFile> t = TableFile::acquire(path(), false, {});
        t->appendMany({row(1), row(2)});
    }
    {
        // The engine refuses one record deep inside the batch.
        Sql::Connection db(path(), Sql::Connection::Mode::ReadWrite);
        // ABORT undoes only the statement that hit it, so whatever earlier statements of the batch
        // wrote is left for appendMany to take back. The trigger stays in the table, but no later
        // row uses its word.
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON records WHEN NEW.Word = 'W60000' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    const std::shared_ptr<TableFile> t = TableFile::acquire(path(), false, {});
    QList<QStringList> batch;
    // 70,000 rows, W3 to W70002; 59,997 of them come before the refused one.
    for (int i = 3; i < 70003; ++i)
        batch << row(i);
    EXPECT_THROW(t->appendMany(batch), ETableError);
    // Asks for the store on each call, so the words come from the records as they stand after the
    // failure. W1 and W2 come in this sequence by number, by word and by clue, so one expected
    // list serves every order.
    const auto words = [&](const std::vector<quint32> &order) {
        QStringList out;
        for (const quint32 slot : order)
            out << t->store()->text(slot, 1).toString();
        return out;
    };
    EXPECT_EQ(words(t->store()->byId()), QStringList({QStringLiteral("W1"), QStringLiteral("W2")}));
    for (const IndexOrder &ix : t->store()->secondary())
        EXPECT_EQ(words(ix.order), QStringList({QStringLiteral("W1"), QStringLiteral("W2")}))
            << ix.def.name.toStdString();
    t->append(row(3));
    const RecordStore &st = *t->store();
    ASSERT_EQ(st.byId().size(), 3u);
    // The number goes on at 3: the failed batch has used none up.
    EXPECT_EQ(st.ids()[st.byId().back()], 3);
    EXPECT_EQ(words(st.byId()),
              QStringList({QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3")}));
}

// Q_ASSERT, and so the check, is there in a debug build only.
#if !defined(QT_NO_DEBUG) && GTEST_HAS_DEATH_TEST
using TableFilesDeathTest = TableFiles;

// Each changing method of TableFile must stop the program when called from a thread other than the
// one that acquired the file, and must work on that one.
TEST_F(TableFilesDeathTest, ChangesOffTheOwningThreadAssert)
{
    // Each death in a freshly started process: a fork of one with threads running is not safe.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::shared_ptr<TableFile> file = TableFile::acquire(path(), false, {});
    const QStringList cat = {QString(), QStringLiteral("CAT"), QStringLiteral("a small cat")};
    // append returns a slot; update and remove take the record's id.
    const qint64 id = file->store()->ids()[file->append(cat)];
    const struct {
        // The name the assertion reports, which need not be the method called: append is caught in
        // appendChosen.
        const char *method;
        // The calls run in this sequence on the owning thread later, so update has to come before
        // remove, which deletes the same record.
        std::function<void(TableFile &)> call;
    } changes[] = {
        {"appendChosen", [&](TableFile &f) { f.append(cat); }},
        {"update", [&](TableFile &f) { f.update(id, cat); }},
        {"remove", [&](TableFile &f) { f.remove(id); }},
        {"flush", [](TableFile &f) { f.flush(); }},
        {"keepSearchData", [](TableFile &f) { f.keepSearchData(2, 1); }},
        {"addIndex",
         [](TableFile &f) {
             f.addIndex({QStringLiteral("byClue"), QStringLiteral("Description"), 0});
         }},
        {"pack", [](TableFile &f) { f.pack(); }},
        {"protect", [](TableFile &f) { f.protect(QStringLiteral("secret")); }},
        {"syncWithDisk", [](TableFile &f) { f.syncWithDisk(); }},
    };
    for (const auto &change : changes) {
        // The failed assertion on the new thread ends the whole child process; the parent's file
        // is untouched, so the list can be run again below.
        const auto offThread = [&] { std::thread([&] { change.call(*file); }).join(); };
        EXPECT_DEATH(offThread(), std::string("TableFile::") + change.method + ".*owning thread")
            << change.method;
    }
    // On its own thread each is a change like any other.
    for (const auto &change : changes)
        EXPECT_NO_THROW(change.call(*file)) << change.method;
    // Shows that the calls on the owning thread took effect and did not merely return without an
    // error.
    EXPECT_TRUE(file->isProtected());
}
#endif

} // namespace
