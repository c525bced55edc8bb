/*
 * Checks how PrepareWordTable brings a word table into use, working on real files in a temporary
 * directory. The fixture makes a table with known records, a test then removes, damages or
 * replaces some of the files, and the result is judged by the way reported, the state of the
 * object and the files left behind. Short and Long follow from whether the secondary index file
 * exists when the call is made. The orders are checked by reading the words back under one index
 * after another. A last test covers the specs that describe the word record.
 */
#include "store/WordTable.h"

#include "store/TTableDBF.h"
#include "store/bdeunit.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace WordTable;

// A program directory holding a word table, prepared the way the main window does it.
class Prepare : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString appDir;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The trailing slash is needed because file() and makeTable() join directory and name
        // without a separator.
        appDir = dir.path() + u'/';
        // The default session is shared by the whole test program, so passwords left by an earlier
        // test would still be known here.
        TSession::Default().RemoveAllPasswords();
    }
    QString file(const QString &name) const { return appDir + name; }

    // A table of the word layout with records and all four indexes, as after a normal run.
    void makeTable(const QString &inDir, bool secondary = true)
    {
        TTableDBF t;
        TFieldSpecs specs;
        SetWordTableFieldSpecs(specs);
        CreateTableFromSpec(t, inDir + FileName, QString(), specs);
        if (secondary)
            AddSecondaryIndexes(t);
        t.open();
        // The null first value leaves Counter to be numbered by the table. The texts make the
        // orders differ: as added pear, Apple, banana; by word Apple, banana, pear; by description
        // Curved, red, Zesty, so banana, Apple, pear. A case-sensitive description order would put
        // Zesty before red and be noticed.
        t.appendRecord({QVariant(), "pear", "Zesty fruit"});
        t.appendRecord({QVariant(), "Apple", "red fruit"});
        t.appendRecord({QVariant(), "banana", "Curved fruit"});
        t.close();
    }

    static QStringList words(TTableDBF &t)
    {
        QStringList out;
        // Walks in the order of the index now set and leaves the table at its end.
        for (t.first(); !t.eof(); t.next())
            out << t.fieldAsString(WordField);
        return out;
    }

    // The hash shows changed content; the time also shows a file rewritten with the same bytes.
    struct Stamp {
        QByteArray hash;
        QDateTime modified;
        bool operator==(const Stamp &) const = default;
    };
    Stamp stamp(const QString &name) const
    {
        QFile f(file(name));
        // A file that can't be opened gives an empty stamp, and two such stamps compare equal. A
        // test must therefore check that the hash isn't empty before it relies on a comparison.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return {QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256),
                QFileInfo(f).lastModified()};
    }
};

TEST_F(Prepare, AllFilesPresentOpensWithoutTouchingAnIndex)
{
    makeTable(appDir);
    const Stamp px = stamp(PrimaryIndexFile), xg0 = stamp(SecondaryIndexFile);
    ASSERT_FALSE(px.hash.isEmpty());
    ASSERT_FALSE(xg0.hash.isEmpty());

    TTableDBF t;
    EXPECT_EQ(PrepareWordTable(t, appDir), TPrepareWay::Short);
    EXPECT_TRUE(t.active());
    EXPECT_EQ(t.tableName(), file(FileName));
    EXPECT_TRUE(t.indexName().isEmpty());
    EXPECT_EQ(words(t), QStringList({"pear", "Apple", "banana"})); // primary order: appending
    EXPECT_EQ(stamp(PrimaryIndexFile), px);
    EXPECT_EQ(stamp(SecondaryIndexFile), xg0);
}

TEST_F(Prepare, MissingSecondaryIndexFileRebuildsAllFourIndexes)
{
    makeTable(appDir);
    ASSERT_TRUE(QFile::remove(file(SecondaryIndexFile)));
    // A damaged primary index is thrown away, not trusted.
    {
        // The inner block closes the file, and so writes out its bytes, before PrepareWordTable
        // looks at it.
        QFile px(file(PrimaryIndexFile));
        ASSERT_TRUE(px.open(QIODevice::WriteOnly | QIODevice::Truncate));
        px.write("not an index");
    }

    TTableDBF t;
    EXPECT_EQ(PrepareWordTable(t, appDir), TPrepareWay::Long);
    EXPECT_TRUE(t.active());
    EXPECT_TRUE(QFile::exists(file(PrimaryIndexFile)));
    EXPECT_TRUE(QFile::exists(file(SecondaryIndexFile)));
    EXPECT_EQ(words(t), QStringList({"pear", "Apple", "banana"}));
    t.setIndexName(ByWord);
    EXPECT_EQ(words(t), QStringList({"Apple", "banana", "pear"}));
    t.setIndexName(ByDescription);
    EXPECT_EQ(words(t), QStringList({"banana", "Apple", "pear"}));
    t.setIndexName(ByWordDescription);
    EXPECT_EQ(words(t), QStringList({"Apple", "banana", "pear"}));
    t.close();

    // A second object finds the files written by the first one, so the long way must leave behind
    // what the short way needs.
    TTableDBF again;
    EXPECT_EQ(PrepareWordTable(again, appDir), TPrepareWay::Short);
    EXPECT_TRUE(again.active());
}

TEST_F(Prepare, TableWithOnlyItsPrimaryIndexGetsTheSecondaryOnes)
{
    makeTable(appDir, false); // as left by "Create new database"
    ASSERT_FALSE(QFile::exists(file(SecondaryIndexFile)));
    TTableDBF t;
    EXPECT_EQ(PrepareWordTable(t, appDir), TPrepareWay::Long);
    t.setIndexName(ByWord);
    EXPECT_EQ(words(t), QStringList({"Apple", "banana", "pear"}));
}

TEST_F(Prepare, MissingTableWithSecondaryIndexFileIsSilentAndLeavesTheObjectClosed)
{
    makeTable(appDir);
    ASSERT_TRUE(QFile::remove(file(FileName)));
    TTableDBF t;
    // The secondary index file is still there, so the short way is reported although there is no
    // table to open. The caller has to look at active() to learn that.
    EXPECT_NO_THROW(EXPECT_EQ(PrepareWordTable(t, appDir), TPrepareWay::Short));
    EXPECT_FALSE(t.active());
}

TEST_F(Prepare, DamagedTableOnTheShortWayIsReportedAndLeftAsItWas)
{
    makeTable(appDir);
    QFile db(file(FileName));
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    // The intact bytes are kept in memory because each round overwrites the same file.
    const QByteArray whole = db.readAll();
    db.close();
    const struct {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"emptied", QByteArray()},
        {"cut to its first page", whole.left(4096)},
        {"overwritten", QByteArray(4096, 'x')},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
        db.write(c.content);
        db.close();
        // Listed after the damage and before the call, hidden files included, so that a file added
        // or removed by the failed opening shows up.
        const QStringList before = QDir(appDir).entryList(QDir::Files | QDir::Hidden);
        TTableDBF t;
        QString message;
        try {
            PrepareWordTable(t, appDir);
        } catch (const EDatabaseError &e) {
            message = e.message();
        }
        // The message stays empty when nothing is raised, so this check also fails if the damage
        // goes unnoticed.
        EXPECT_TRUE(message.startsWith("Table file is damaged or not a table: " +
                                       QFileInfo(file(FileName)).canonicalFilePath()))
            << c.name << ": " << message.toStdString();
        EXPECT_FALSE(t.active()) << c.name;
        ASSERT_TRUE(db.open(QIODevice::ReadOnly));
        EXPECT_EQ(db.readAll(), c.content) << c.name;
        db.close();
        EXPECT_EQ(QDir(appDir).entryList(QDir::Files | QDir::Hidden), before) << c.name;
    }
}

TEST_F(Prepare, SecondaryIndexFileThatLiesIsRebuiltOnTheShortWay)
{
    // An index file is a cache of the orders: whatever is wrong with it, every search of the
    // word table works afterwards, and the next start finds a file naming all three indexes.
    const auto build = [&](const QString &inDir, const QStringList &newWords) {
        // The descriptions of makeTable() stay, so the new words go to Zesty, red and Curved in
        // that order.
        makeTable(inDir);
        TTableDBF t;
        t.setTableName(inDir + FileName);
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            // No index is set, so the walk follows the primary order and changing Word doesn't
            // move the record within it. recNo() serves as a position in newWords, counted from
            // zero.
            t.setFieldAsString(WordField, newWords.at(t.recNo()));
            t.post();
        }
    };
    // The same records, keys and number of changes, other words: its orders must not be taken.
    QTemporaryDir otherDir;
    const QString other = otherDir.path() + u'/';
    // By word, this table's records stand in the order 1, 2, 3. Applied to COT, CUT, CAT of the
    // table under test, that order would give COT, CUT, CAT instead of CAT, COT, CUT, so a foreign
    // index taken as it is gets noticed.
    build(other, {"CAT", "COT", "CUT"});
    const auto copyOther = [&] {
        // QFile::copy doesn't overwrite an existing file, so the old one has to go first.
        QFile::remove(file(SecondaryIndexFile));
        ASSERT_TRUE(QFile::copy(other + SecondaryIndexFile, file(SecondaryIndexFile)));
    };
    const auto writeBytes = [&](const QByteArray &bytes) {
        QFile f(file(SecondaryIndexFile));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // Leaves a readable index file in which ByWordDescription is missing.
    const auto twoOfThree = [&] {
        QFile::remove(file(SecondaryIndexFile));
        TTableDBF t;
        t.setTableName(file(FileName));
        t.addIndex(ByWord, WordField, ixCaseInsensitive);
        t.addIndex(ByDescription, DescriptionField, ixCaseInsensitive);
    };
    const struct {
        const char *name;
        std::function<void()> spoil;
    } cases[] = {
        {"copied from another table", copyOther},
        {"random bytes", [&] { writeBytes(QByteArray::fromHex("8e1f77a0c3d4e5f60718293a4b5c6d7e8f90")); }},
        {"emptied", [&] { writeBytes(QByteArray()); }},
        {"two of three indexes", twoOfThree},
    };
    for (const auto &c : cases) {
        // Removes the directory itself too, so it is made again; no case sees files of the one
        // before.
        QDir(appDir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(appDir));
        build(appDir, {"COT", "CUT", "CAT"});
        c.spoil();
        // The second start opens what the first one left, which shows that the repair reached the
        // disk.
        for (int start = 0; start < 2; ++start) {
            TTableDBF t;
            ASSERT_NO_THROW(PrepareWordTable(t, appDir)) << c.name;
            ASSERT_TRUE(t.active()) << c.name;
            t.setIndexName(ByWord);
            EXPECT_EQ(words(t), QStringList({"CAT", "COT", "CUT"})) << c.name << ", start " << start;
            t.setIndexName(ByDescription);
            // Curved belongs to CAT, red to CUT and Zesty to COT.
            EXPECT_EQ(words(t), QStringList({"CAT", "CUT", "COT"})) << c.name << ", start " << start;
            t.setIndexName(ByWordDescription);
            EXPECT_EQ(words(t), QStringList({"CAT", "COT", "CUT"})) << c.name << ", start " << start;
        }
    }
}

TEST_F(Prepare, NoTableAndNoSecondaryIndexFileRaisesExactlyOneError)
{
    TTableDBF t;
    int errors = 0;
    QString message;
    try {
        PrepareWordTable(t, appDir);
    } catch (const EDatabaseError &e) {
        ++errors;
        message = e.message();
    }
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(t.active());
    // A failed start must not leave a new table file behind, which a later start could take for
    // the real one.
    EXPECT_FALSE(QFile::exists(file(FileName)));
}

TEST_F(Prepare, UsesTheProgramDirectoryWhateverTheCurrentDirectory)
{
    makeTable(appDir);
    QTemporaryDir elsewhere;
    const QString otherDir = elsewhere.path() + u'/';
    {
        // A table of the same name in the current directory. If the name were resolved against
        // that directory, the words read below would be "decoy".
        TTableDBF other;
        other.setTableName(otherDir + FileName);
        other.fieldDefs() = WordTable::Fields();
        other.indexDefs() = {{QString(), "Counter", ixPrimary}};
        other.createTable();
        other.open();
        other.appendRecord({QVariant(), "decoy", "in the current directory"});
    }
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    TTableDBF t;
    PrepareWordTable(t, appDir);
    // The current directory belongs to the whole process, so it is put back before the checks and
    // before the temporary directory goes.
    QDir::setCurrent(previous);
    EXPECT_EQ(t.filePath(), QFileInfo(file(FileName)).absoluteFilePath());
    EXPECT_EQ(words(t), QStringList({"pear", "Apple", "banana"}));
}

TEST(WordTableSpecs, DescribeTheWordRecord)
{
    TFieldSpecs specs;
    // A used slot and a count beyond the word record show that both are reset, not just the first
    // three slots overwritten.
    specs[7] = QStringLiteral("left over");
    specs.setCount(7);
    SetWordTableFieldSpecs(specs);
    EXPECT_EQ(specs.count(), 3);
    EXPECT_EQ(specs[1], QStringLiteral("+ Counter"));
    EXPECT_EQ(specs[2], QStringLiteral("S Word 40"));
    EXPECT_EQ(specs[3], QStringLiteral("S Description 80"));
    EXPECT_TRUE(specs[7].isEmpty());
}

} // namespace
