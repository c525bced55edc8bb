/*
 * Exercises the table class on real files in a temporary directory. A test normally calls create()
 * for the layout and indexes and fill() for the records; both use short-lived objects of their
 * own, so what the test then opens has to come from the files. An open table shows rows in the
 * order of its index and through its filters, and other objects' writes appear after a refresh.
 * The later tests reuse the fixture for TDataSource, the model over a table, and for QueryResult,
 * the rows a table shows at one moment.
 */
#include "store/TTableDBF.h"
#include "store/WordTable.h"
#include "support/CoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A word table of the program's layout in a temporary directory.
class WordTable : public ::testing::Test {
protected:
    // Each test gets a new fixture object and so a new directory, which is deleted with its files
    // when the test ends.
    QTemporaryDir dir;

    // The suffix replaces the extension, so path(".xg0") names an index file beside kwirdel.db.
    QString path(const QString &suffix = QStringLiteral(".db")) const
    {
        return dir.filePath(QStringLiteral("kwirdel") + suffix);
    }

    // Replaces any table already at the path. Without `secondary` only the order by Counter
    // exists.
    void create(bool secondary = true)
    {
        TTableDBF t;
        t.setTableName(path());
        // The leading :: is needed: inside this fixture the bare name means the test class itself.
        t.fieldDefs() = ::WordTable::Fields();
        // The primary index has an empty name, which is why setIndexName("") returns a table to
        // Counter order.
        t.indexDefs() = {{QString(), QStringLiteral("Counter"), ixPrimary}};
        t.createTable();
        if (secondary) {
            t.addIndex(QStringLiteral("byWord"), QStringLiteral("Word"), ixCaseInsensitive);
            t.addIndex(QStringLiteral("byDescription"), QStringLiteral("Description"), ixCaseInsensitive);
            t.addIndex(QStringLiteral("byWordDescription"), QStringLiteral("Word;Description"),
                       ixCaseInsensitive);
        }
    }

    // Appends in list order. The empty QVariant leaves Counter to the table, so the first record
    // of a new table gets 1, the next 2, and so on.
    void fill(const QList<QPair<QString, QString>> &records)
    {
        TTableDBF t;
        t.setTableName(path());
        t.open();
        for (const auto &r : records)
            t.appendRecord({QVariant(), r.first, r.second});
        t.flushBuffers();
    }

    // Walks the rows in view order and leaves the cursor at the end; a caller that needs a
    // position afterwards has to set it again.
    static QStringList column(TTableDBF &t, const QString &field)
    {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldAsString(field);
        return out;
    }
};

TEST_F(WordTable, AppendsAndReadsInCounterOrder)
{
    create();
    fill({{"DOG", "An animal"}, {"CAT", "Another animal"}, {"ANT", "Small insect"}});
    TTableDBF t;
    t.setTableName(path());
    t.open();
    EXPECT_TRUE(t.active());
    EXPECT_EQ(t.recordCount(), 3);
    EXPECT_EQ(column(t, "Word"), QStringList({"DOG", "CAT", "ANT"}));
    EXPECT_EQ(column(t, "Counter"), QStringList({"1", "2", "3"}));
    t.first();
    EXPECT_EQ(t.fieldAsString("description"), "An animal"); // names ignore case
    EXPECT_EQ(t.fieldIndex("Word"), 1);
    // Rows and fields both count from 0: third row, third field.
    EXPECT_EQ(t.rowFieldText(2, 2), "Small insect");
}

TEST_F(WordTable, SecondaryOrdersIgnoreCaseAndKeepAccentsBesideTheirLetters)
{
    create();
    fill({{"zebra", "b"}, {"Eclair", "a"}, {"ecole", "c"}, {"\u00e9cu", "d"}, {"ETNA", "e"}, {"edam", "f"}});
    TTableDBF t;
    t.setTableName(path());
    t.setIndexName("byWord");
    t.open();
    // Comparing bytes would put ETNA and Eclair before all lower-case words and écu after zebra.
    // Here é sorts as e, so écu falls between ecole and edam.
    EXPECT_EQ(column(t, "Word"), QStringList({"Eclair", "ecole", "\u00e9cu", "edam", "ETNA", "zebra"}));
}

TEST_F(WordTable, EqualKeysGoByCounter)
{
    create();
    fill({{"same", "3"}, {"SAME", "1"}, {"Same", "2"}, {"a", "0"}});
    TTableDBF t;
    t.setTableName(path());
    t.setIndexName("byWord");
    t.open();
    // The three spellings of "same" are equal as keys, so they keep their counters' order 1, 2, 3,
    // which gives the descriptions 3, 1, 2 after "a" with its 0.
    EXPECT_EQ(column(t, "Description"), QStringList({"0", "3", "1", "2"}));
    t.setIndexName("byWordDescription");
    // With the words equal, the second field of the index decides, and the descriptions rise.
    EXPECT_EQ(column(t, "Description"), QStringList({"0", "1", "2", "3"}));
    t.setIndexName("byDescription");
    EXPECT_EQ(column(t, "Word"), QStringList({"a", "SAME", "Same", "same"}));
    t.setIndexName("");
    EXPECT_EQ(column(t, "Description"), QStringList({"3", "1", "2", "0"}));
}

TEST_F(WordTable, CutsTextsToTheFieldSize)
{
    create();
    const QString word45 = QString(45, QLatin1Char('W'));
    // é takes two bytes in UTF-8, so the 80 characters kept are 160 bytes: the limit counts
    // characters.
    const QString clue90 = QString(90, QChar(0x00e9));
    fill({{word45, clue90}});
    TTableDBF t;
    t.setTableName(path());
    t.open();
    EXPECT_EQ(t.fieldAsString("Word"), QString(40, QLatin1Char('W')));
    EXPECT_EQ(t.fieldAsString("Description"), QString(80, QChar(0x00e9)));
    t.edit();
    // Editing is a separate way in from appendRecord() and must cut as well; the refresh below
    // reads the text back from storage.
    t.setFieldAsString("Word", QString(41, QLatin1Char('x')));
    t.post();
    t.refresh();
    EXPECT_EQ(t.fieldAsString("Word"), QString(40, QLatin1Char('x')));
}

TEST_F(WordTable, CountersRiseAndAreNeverReused)
{
    create();
    fill({{"A", ""}, {"B", ""}, {"C", ""}});
    TTableDBF t;
    t.setTableName(path());
    t.open();
    t.last();
    // The record deleted is the one with the highest number, 3. Numbering by "highest present plus
    // one" would hand out 3 again.
    t.deleteRecord();
    // Closing and reopening shows that the last number used is kept with the table and not just in
    // the open object.
    t.close();
    t.open();
    t.appendRecord({QVariant(), "D", "x"});
    EXPECT_EQ(column(t, "Counter"), QStringList({"1", "2", "4"}));
    EXPECT_EQ(column(t, "Word"), QStringList({"A", "B", "D"}));
}

TEST_F(WordTable, EditPostAndDeleteAreStoredAtOnce)
{
    create();
    fill({{"ONE", "first"}, {"TWO", "second"}});
    TTableDBF t;
    t.setTableName(path());
    t.open();
    t.first();
    t.edit();
    t.setFieldAsString("Description", "changed");
    t.post();
    // Row 1 is the second record, TWO.
    t.setRecNo(1);
    t.deleteRecord();
    EXPECT_EQ(t.recordCount(), 1);

    // The first object is still open and has not been flushed, so this one sees only what post()
    // and deleteRecord() stored themselves.
    TTableDBF other;
    other.setTableName(path());
    other.open();
    EXPECT_EQ(column(other, "Description"), QStringList({"changed"}));
}

TEST_F(WordTable, CancelDropsTheEdit)
{
    create();
    fill({{"ONE", "first"}});
    TTableDBF t;
    t.setTableName(path());
    t.open();
    t.edit();
    t.setFieldAsString("Word", "XX");
    // During an edit, reading a field gives the pending value, not the stored one.
    EXPECT_EQ(t.fieldAsString("Word"), "XX");
    t.cancel();
    EXPECT_EQ(t.fieldAsString("Word"), "ONE");
    // Reading again shows that the dropped text did not reach the file either.
    t.refresh();
    EXPECT_EQ(t.fieldAsString("Word"), "ONE");
}

TEST_F(WordTable, ErrorsNameWhatFailed)
{
    create();
    TTableDBF t;
    t.setTableName(dir.filePath("missing.db"));
    // The absolute path is used because Qt's canonical path is empty for a file that does not
    // exist.
    EXPECT_EQ(ErrorOf([&] { t.open(); }),
              "Table does not exist: " + QFileInfo(dir.filePath("missing.db")).absoluteFilePath());
    EXPECT_FALSE(t.active());

    TTableDBF u;
    u.setTableName(path());
    u.setIndexName("byNothing");
    EXPECT_EQ(ErrorOf([&] { u.open(); }), "Index not found: byNothing");
    // A failed open leaves the object closed, so the index name can be corrected and the open
    // repeated on the same object.
    EXPECT_FALSE(u.active());
    u.setIndexName("byWord");
    u.open();
    EXPECT_EQ(ErrorOf([&] { u.setIndexName("byNothing"); }), "Index not found: byNothing");
    // A failed switch on an open table keeps the order it had.
    EXPECT_EQ(u.indexName(), "byWord");
    EXPECT_EQ(ErrorOf([&] { u.fieldAsString("Clue"); }), "Field 'Clue' not found");
    // Exclusive mode has to be chosen before opening; on an open table the call is refused, with
    // the wording left open here.
    EXPECT_NE(ErrorOf([&] { u.setExclusive(true); }), "<no error>");
}

TEST_F(WordTable, BareNameIsLookedUpInTheCurrentDirectory)
{
    create();
    fill({{"HERE", ""}});
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    TTableDBF t;
    // The extension's case differs from the file's, and the lookup must still find it.
    t.setTableName("kwirdel.DB");
    EXPECT_NO_THROW(t.open());
    EXPECT_EQ(t.fieldAsString("Word"), "HERE");
    t.close();
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow. The bare name is resolved again at each open, hence the failure below.
    QDir::setCurrent(old);
    EXPECT_THROW(t.open(), EDatabaseError);
}

TEST_F(WordTable, IndexFilesExistExactlyWhenTheIndexesDo)
{
    create(false);
    // The .px file goes with the primary index, and .xg0 appears with the first secondary one.
    EXPECT_TRUE(QFile::exists(path(".px")));
    EXPECT_FALSE(QFile::exists(path(".xg0")));
    fill({{"B", "2"}, {"A", "1"}});
    {
        TTableDBF t;
        t.setTableName(path());
        t.setIndexName("byWord");
        EXPECT_EQ(ErrorOf([&] { t.open(); }), "Index not found: byWord");
        t.addIndex("byWord", "Word", ixCaseInsensitive);
        EXPECT_TRUE(QFile::exists(path(".xg0")));
        t.open();
        EXPECT_EQ(column(t, "Word"), QStringList({"A", "B"}));
    }
    // Deleting the files by hand takes the indexes away, although the records stay in the .db
    // file.
    ASSERT_TRUE(QFile::remove(path(".xg0")));
    ASSERT_TRUE(QFile::remove(path(".px")));
    TTableDBF t;
    t.setTableName(path());
    t.setIndexName("byWord");
    EXPECT_EQ(ErrorOf([&] { t.open(); }), "Index not found: byWord");
    t.setIndexName("");
    t.open();
    EXPECT_EQ(t.recordCount(), 2); // no record is lost with the index files
    t.close();
    // Opening without the index files must not bring them back, as their presence says that the
    // indexes exist.
    EXPECT_FALSE(QFile::exists(path(".xg0")));
    EXPECT_FALSE(QFile::exists(path(".px")));
}

TEST_F(WordTable, CreateTableReplacesRecordsAndIndexFiles)
{
    create();
    fill({{"OLD", ""}});
    ASSERT_TRUE(QFile::exists(path(".xg0")));
    // The second table has no secondary index, so an .xg0 left over from the first would announce
    // one that is not there.
    create(false);
    EXPECT_FALSE(QFile::exists(path(".xg0")));
    TTableDBF t;
    t.setTableName(path());
    t.open();
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_EQ(t.fieldCount(), 3);
    EXPECT_EQ(t.fieldName(2), "Description");
}

TEST_F(WordTable, CreateTableIsRefusedWhileTheTableIsOpen)
{
    create();
    TTableDBF open;
    open.setTableName(path());
    open.open();
    TTableDBF t;
    t.setTableName(path());
    // The layout differs from the table's, so a call that went through would destroy the records
    // the other object is showing.
    t.fieldDefs() = {{QStringLiteral("Word"), TFieldType::ftString, 10, false}};
    EXPECT_EQ(ErrorOf([&] { t.createTable(); }), "Table is busy: " + QFileInfo(path()).canonicalFilePath());
}

TEST_F(WordTable, DamagedDatabaseFailsAndIsKept)
{
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A page of plain letters has no SQLite header, so the engine does not accept the file as a
    // database.
    const QByteArray junk(4096, 'x');
    f.write(junk);
    f.close();
    TTableDBF t;
    t.setTableName(path());
    const QString message = ErrorOf([&] { t.open(); });
    EXPECT_TRUE(message.contains(QFileInfo(path()).canonicalFilePath())) << message.toStdString();
    EXPECT_TRUE(message.startsWith("Table file is damaged")) << message.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The failed open must leave the file byte for byte as it was, and no write-ahead log beside
    // it, so that the data can still be rescued.
    EXPECT_EQ(f.readAll(), junk);
    EXPECT_FALSE(QFile::exists(path(".db-wal")));
}

TEST_F(WordTable, FilterCallbackSeesTheCandidateRecord)
{
    create();
    fill({{"CAT", "pet"}, {"COW", "farm"}, {"DOG", "pet"}, {"CAB", "taxi"}});
    TTableDBF t;
    t.setTableName(path());
    t.setIndexName("byWord");
    t.open();
    const int word = t.fieldIndex("Word");
    int calls = 0;
    // While the callback runs, the table's field readers give the record being judged and not the
    // one under the cursor.
    t.setOnFilterRecord([&](TTableDBF &table, bool &accept) {
        ++calls;
        accept = table.fieldText(word).startsWith('C') && table.fieldAsString("Description") != "farm";
    });
    EXPECT_EQ(t.recordCount(), 4); // filtering still off
    t.setFiltered(true);
    EXPECT_EQ(column(t, "Word"), QStringList({"CAB", "CAT"}));
    // One call per record, all made when filtering was switched on. Walking the rows in column()
    // asks the callback nothing, as the accepted rows are already known.
    EXPECT_EQ(calls, 4);
    t.setIndexName("");
    EXPECT_EQ(column(t, "Word"), QStringList({"CAT", "CAB"}));
    // Taking the callback away re-reads the view at once; filtering stays on, but nothing is left
    // to reject a record.
    t.setOnFilterRecord({});
    EXPECT_EQ(t.recordCount(), 4);
}

TEST_F(WordTable, FreeFilterAndCallbackMustBothAccept)
{
    create();
    fill({{"APPLE", "A fruit"}, {"ANT", "Insect"}, {"ACORN", "A nut"}, {"BEE", "A bug"}});
    TTableDBF t;
    t.setTableName(path());
    t.open();
    t.setFiltered(true);
    t.setFilter("word='A*' and description='A*'");
    // ANT passes on its word and fails on its description; BEE is the reverse.
    EXPECT_EQ(column(t, "Word"), QStringList({"APPLE", "ACORN"}));
    t.setOnFilterRecord(
        [](TTableDBF &table, bool &accept) { accept = table.fieldAsString("Word") != "ACORN"; });
    EXPECT_EQ(column(t, "Word"), QStringList({"APPLE"}));
    EXPECT_THROW(t.setFilter("word = and"), EDatabaseError);
    // A filter that cannot be parsed is refused as a whole, and the former one stays both readable
    // and in force.
    EXPECT_EQ(t.filter(), "word='A*' and description='A*'");
    EXPECT_EQ(column(t, "Word"), QStringList({"APPLE"}));
    t.setFilter("");
    // With the text filter gone the callback still applies, so ACORN alone is missing.
    EXPECT_EQ(column(t, "Word"), QStringList({"APPLE", "ANT", "BEE"}));
}

// One search: the order to use, the UTF-8 text to look for and where the cursor must end up. Rows
// count from 0 in that order, not by Counter.
struct NearestCase {
    const char *index;
    const char *key;
    int row;  // expected row
    bool eof; // beyond the last key
};

class FindNearest : public WordTable, public ::testing::WithParamInterface<NearestCase> {};

TEST_P(FindNearest, GoesToTheFirstKeyNotLessThanTheText)
{
    create();
    // Counter: 1..5
    fill({{"melon", "zest"},
          {"Apple", "crunchy"},
          {"\u00e9clair", "Sweet"},
          {"banana", "yellow"},
          {"APPLE", "green"}});
    const NearestCase c = GetParam();
    TTableDBF t;
    t.setTableName(path());
    t.setIndexName(c.index);
    t.open();
    // Case is ignored and the first of equal keys wins: "apple" stops at row 0, while "APPLF"
    // passes both apples and lands on banana in row 2. A text beyond the last key leaves the
    // cursor on the last row with eof() set.
    t.findNearest(QString::fromUtf8(c.key));
    EXPECT_EQ(t.recNo(), c.row);
    EXPECT_EQ(t.eof(), c.eof);
}

// Each index is tried with an empty text, a hit or a text past the end, as far as its order makes
// them differ. In the primary order the text is matched against the number, so "3" gives row 2,
// and "9", above the highest counter 5, ends on row 4 at eof.
INSTANTIATE_TEST_SUITE_P(
    EveryOrder, FindNearest,
    ::testing::Values(
        // byWord: Apple(2) APPLE(5) banana(4) éclair(3) melon(1)
        NearestCase{"byWord", "", 0, false}, NearestCase{"byWord", "apple", 0, false},
        NearestCase{"byWord", "APPLF", 2, false}, NearestCase{"byWord", "ECL", 3, false},
        NearestCase{"byWord", "\u00e9", 3, false}, NearestCase{"byWord", "m", 4, false},
        NearestCase{"byWord", "zz", 4, true},
        // byDescription: crunchy green Sweet yellow zest
        NearestCase{"byDescription", "", 0, false}, NearestCase{"byDescription", "S", 2, false},
        NearestCase{"byDescription", "ZEST", 4, false}, NearestCase{"byDescription", "zf", 4, true},
        // byWordDescription compares the text with the word
        NearestCase{"byWordDescription", "B", 2, false}, NearestCase{"byWordDescription", "\u00ff", 4, true},
        // primary order by Counter
        NearestCase{"", "", 0, false}, NearestCase{"", "3", 2, false}, NearestCase{"", "9", 4, true}));

TEST_F(WordTable, TwoObjectsSeeEachOthersChangesAtTheNextReRead)
{
    create();
    fill({{"A", "1"}, {"B", "2"}, {"C", "3"}});
    TTableDBF main, editor;
    main.setTableName(path());
    main.setIndexName("byWord");
    main.open();
    editor.setTableName(path());
    editor.setIndexName("byWord");
    editor.open();

    editor.appendRecord({QVariant(), "AA", "new"});
    // The new AA sorts between A and B, so B is now row 2 for the editor, while it remains row 1
    // for the main object.
    editor.setRecNo(2); // B
    editor.deleteRecord();
    editor.findNearest("C");
    editor.edit();
    editor.setFieldAsString("Description", "three");
    editor.post();

    // Not before the re-read: the old rows, deleted record included, stay readable.
    EXPECT_EQ(main.recordCount(), 3);
    EXPECT_EQ(main.rowFieldText(1, 1), "B");
    EXPECT_EQ(main.rowFieldText(2, 2), "3");
    // The cursor can still be put on a row whose record another object has deleted.
    main.setRecNo(1);
    EXPECT_EQ(main.fieldAsString("Word"), "B");

    main.refresh();
    EXPECT_EQ(column(main, "Word"), QStringList({"A", "AA", "C"}));
    EXPECT_EQ(column(main, "Description"), QStringList({"1", "new", "three"}));
}

TEST_F(WordTable, ExclusiveIsSharedByTheObjectsOfOneProcess)
{
    // Exclusive mode shuts out other processes (see the process tests); the editor's object in
    // the same program keeps working beside the main window's exclusive one, also after a pack.
    create();
    fill({{"A", "1"}, {"B", "2"}});
    TTableDBF a, b;
    a.setTableName(path());
    b.setTableName(path());
    a.setExclusive(true);
    a.open();
    // The second object does not ask for exclusive use, and is let in because both are in the same
    // process.
    ASSERT_NO_THROW(b.open());
    b.setIndexName("byWord");
    b.appendRecord({QVariant(), "C", "3"});
    a.refresh();
    EXPECT_EQ(a.recordCount(), 3);
    // Packing rewrites the storage under the other object, whose view dates from before it and
    // must remain usable.
    a.pack();
    EXPECT_NO_THROW(b.findNearest("B"));
    EXPECT_EQ(b.fieldAsString("Word"), "B");
    a.close();
    b.close();
    b.open();
    // The same pair in the other order: the shared object is open first and the exclusive one
    // joins it.
    EXPECT_NO_THROW(a.open()); // exclusive beside an object of its own process
    EXPECT_TRUE(a.exclusive());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("kwirdel.lck")));
}

TEST_F(WordTable, SignalsFollowTheViewAndTheCursor)
{
    create();
    fill({{"A", ""}, {"B", ""}, {"C", ""}});
    TTableDBF t;
    t.setTableName(path());
    int views = 0;
    QList<int> moves;
    QObject::connect(&t, &TTableDBF::viewChanged, [&] { ++views; });
    QObject::connect(&t, &TTableDBF::currentChanged, [&](int row) { moves << row; });
    t.open();
    EXPECT_EQ(views, 1);
    t.next();
    t.next();
    t.next(); // at the end: no move
    // Opening reports a new view but no cursor move, so the list holds just the two steps. The
    // third next() sets eof() and stays on row 2.
    EXPECT_EQ(moves, QList<int>({1, 2}));
    EXPECT_TRUE(t.eof());
    t.setIndexName("byWord");
    EXPECT_EQ(views, 2);
    // The new order starts from its first row, though the cursor stood on the last.
    EXPECT_EQ(t.recNo(), 0);
    t.close();
    EXPECT_EQ(views, 3);
}

} // namespace

#include "common/Matchers.h"
#include "store/TDataSource.h"

namespace {

TEST_F(WordTable, FieldSignatureFollowsTheRecordThroughChanges)
{
    create();
    fill({{"A", "big red apple"}, {"B", "small blue sea"}});
    TTableDBF t;
    t.setTableName(path());
    t.open();
    const int clue = t.fieldIndex("Description");
    t.setRecNo(1);
    EXPECT_EQ(t.fieldSignature(clue), ClueSignature(u"small blue sea"));
    t.edit();
    t.setFieldAsString("Description", "green tree");
    t.post();
    EXPECT_EQ(t.fieldAsString("Description"), "green tree");
    EXPECT_EQ(t.fieldSignature(clue), ClueSignature(u"green tree"));
    t.appendRecord({QVariant(), "C", "yellow sun"});
    // Appending puts the cursor on the new record, so its signature is read without a move.
    EXPECT_EQ(t.fieldSignature(clue), ClueSignature(u"yellow sun"));
    t.setFiltered(true);
    QList<quint64> seen;
    // Filtering is already on, so setting the callback runs it over all records before the call
    // returns. Each signature must be that of the record being judged, not of the cursor's, hence
    // three different values in Counter order.
    t.setOnFilterRecord([&](TTableDBF &table, bool &accept) {
        seen << table.fieldSignature(clue);
        accept = true;
    });
    EXPECT_EQ(seen, QList<quint64>({ClueSignature(u"big red apple"), ClueSignature(u"green tree"),
                                    ClueSignature(u"yellow sun")}));
}

TEST_F(WordTable, DataSourceShowsTheViewAndFollowsTheCursor)
{
    create();
    fill({{"B", "two"}, {"A", "one"}, {"C", "three"}});
    TTableDBF t;
    t.setTableName(path());
    // The model may be built on a closed table: it has no rows and no current row until the open
    // resets it.
    TDataSource model(&t, {"Word", "Description"});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.currentRow(), -1);
    int resets = 0;
    QList<int> rows;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &TDataSource::currentRowChanged, [&](int row) { rows << row; });
    t.open();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Description");
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "B");
    t.setIndexName("byWord");
    // By word, A comes first, so the same model now shows its description in row 0.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "one");
    t.findNearest("C");
    EXPECT_EQ(model.currentRow(), 2);
    // Only the last signal is checked, since opening and reordering may have reported rows of
    // their own.
    EXPECT_EQ(rows.last(), 2);
    t.close();
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace

#include "store/QueryResult.h"

#include <functional>

namespace {

// Copies the three fields as text, so that a result can be compared before and after a change.
QList<QStringList> ResultRows(const QueryResult &r)
{
    QList<QStringList> rows;
    for (int row = 0; row < r.count(); ++row)
        rows << QStringList{r.fieldText(row, 0), r.fieldText(row, 1), r.fieldText(row, 2)};
    return rows;
}

TEST_F(WordTable, ResultTakenKeepsItsRowsWhileTheTableChanges)
{
    struct Case {
        const char *name;
        std::function<void(TTableDBF &)> change;
        // An empty list means that no rows are left, as after a filter that rejects everything or
        // after closing.
        QStringList wordsAfter; // what the table then shows
    };
    const std::vector<Case> cases{
        {"filter", [](TTableDBF &t) { t.setFilter("word='C*'"); }, {"C"}},
        {"record filter",
         [](TTableDBF &t) { t.setOnFilterRecord([](TTableDBF &, bool &accept) { accept = false; }); },
         {}},
        {"unfiltered", [](TTableDBF &t) { t.setFiltered(false); }, {"A", "AB", "B", "C"}},
        {"order", [](TTableDBF &t) { t.setIndexName("byDescription"); }, {"AB", "A"}},
        {"append",
         [](TTableDBF &t) {
             t.appendRecord({QVariant(), "AA", "five"});
         },
         {"A", "AA", "AB"}},
        {"edit",
         [](TTableDBF &t) {
             // The first row is A; renamed to AZ it moves behind AB.
             t.first();
             t.edit();
             t.setFieldAsString("Word", "AZ");
             t.post();
         },
         {"AB", "AZ"}},
        {"delete",
         [](TTableDBF &t) {
             t.first();
             t.deleteRecord();
         },
         {"AB"}},
        {"append elsewhere",
         [this](TTableDBF &t) {
             // A write through another object is not seen by `t` until the refresh, so that call
             // is what replaces its result.
             TTableDBF other;
             other.setTableName(path());
             other.open();
             other.appendRecord({QVariant(), "AC", "six"});
             t.refresh();
         },
         {"A", "AB", "AC"}},
        {"pack", [](TTableDBF &t) { t.pack(); }, {"A", "AB"}},
        {"close", [](TTableDBF &t) { t.close(); }, {}},
    };
    // Counters follow the order of the fill below (B 1, A 2, C 3, AB 4), while the rows follow the
    // words.
    const QList<QStringList> taken{{"2", "A", "one"}, {"4", "AB", "four"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new table whose counters begin at 1 again, otherwise `taken`
        // would not match. The previous case's objects are gone by now, which matters because an
        // open table cannot be replaced.
        create();
        fill({{"B", "two"}, {"A", "one"}, {"C", "three"}, {"AB", "four"}});
        TTableDBF t;
        t.setTableName(path());
        t.setIndexName("byWord");
        t.setFilter("word='A*'");
        t.setFiltered(true);
        t.open();
        // Holding this pointer keeps the old rows readable after the table has moved on to another
        // result.
        const std::shared_ptr<const QueryResult> before = t.result();
        // One model is tied to the result taken, the other to the table, so the same change must
        // leave the first alone and reach the second.
        TDataSource fixed(before, {"Word", "Description"});
        TDataSource following(&t, {"Word"});
        ASSERT_EQ(ResultRows(*before), taken);

        c.change(t);

        EXPECT_EQ(ResultRows(*before), taken);
        EXPECT_EQ(before->id(1), 4);
        EXPECT_EQ(fixed.rowCount(), 2);
        EXPECT_EQ(fixed.data(fixed.index(1, 1)).toString(), "four");
        // A bare result has no cursor, so its model has no current row.
        EXPECT_EQ(fixed.currentRow(), -1);
        // The table, its count and its grid read the new result.
        QStringList words;
        for (int row = 0; row < t.recordCount(); ++row)
            words << t.rowFieldText(row, 1);
        EXPECT_EQ(words, c.wordsAfter);
        EXPECT_EQ(t.result()->count(), t.recordCount());
        ASSERT_EQ(following.rowCount(), c.wordsAfter.size());
        for (int row = 0; row < following.rowCount(); ++row)
            EXPECT_EQ(following.data(following.index(row, 0)).toString(), c.wordsAfter.at(row));
        // Even a pack, which shows the same words, produces a new result object. As `before` still
        // owns the old one, the new one cannot have the same address by chance.
        EXPECT_NE(t.result(), before);
    }
}

TEST_F(WordTable, ResultReadsNothingOutsideItsRowsAndFields)
{
    create();
    fill({{"A", "one"}});
    TTableDBF t;
    t.setTableName(path());
    EXPECT_EQ(t.result()->count(), 0); // closed: the empty result, never null
    EXPECT_EQ(t.result()->fieldCount(), 0);
    t.open();
    const std::shared_ptr<const QueryResult> r = t.result();
    ASSERT_EQ(r->count(), 1);
    EXPECT_EQ(r->fieldIndex("description"), 2);
    EXPECT_EQ(r->fieldIndex("Nothing"), -1);
    // With one row and three fields, each pair lies one step outside on one side, and the answer
    // is an empty text.
    for (const auto &[row, field] : std::vector<std::pair<int, int>>{{-1, 1}, {1, 1}, {0, -1}, {0, 3}})
        EXPECT_EQ(r->fieldText(row, field), QString()) << row << "," << field;
    EXPECT_EQ(r->id(1), -1);
    // A null result is accepted by the model and treated as having no rows.
    const TDataSource none(std::shared_ptr<const QueryResult>(), {"Word"});
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_FALSE(none.data(none.index(0, 0)).isValid());
}

} // namespace
