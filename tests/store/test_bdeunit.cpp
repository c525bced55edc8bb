/*
 * Checks how text specs become table fields, from the parser alone up to tables on disk.
 * FieldDefsFromSpec is run on single specs, good and bad, and TFieldSpecs on its slot numbers and
 * count. CreateTableFromSpec then turns the slots in use into real files, and the tests open the
 * result to read back names, values and record counts. The last tests protect a table with a
 * password, which depends on the passwords known to the default session. That session outlives a
 * test, so the fixture clears it before and after.
 */
#include "store/bdeunit.h"

#include "store/TTableDBF.h"
#include "store/WordTable.h"
#include "support/CoreTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ---- splitting one spec ----

struct Field {
    const char *name;
    TFieldType type;
    // Zero for the types that take no size.
    int size;
};

struct SpecCase {
    const char *spec;
    // Empty when the spec defines no field, which is not an error.
    std::vector<Field> fields;
};

class SpecFields : public ::testing::TestWithParam<SpecCase> {};

TEST_P(SpecFields, DefinesTheseFieldsInOrder)
{
    const SpecCase &c = GetParam();
    const QList<TFieldDef> defs = FieldDefsFromSpec(QString::fromUtf8(c.spec));
    // Stops here on a different count, so the loop can't reach past the end of defs.
    ASSERT_EQ(defs.size(), qsizetype(c.fields.size())) << c.spec;
    for (size_t i = 0; i < c.fields.size(); ++i) {
        EXPECT_EQ(defs[qsizetype(i)].name, QString::fromUtf8(c.fields[i].name)) << c.spec;
        EXPECT_EQ(defs[qsizetype(i)].type, c.fields[i].type) << c.spec;
        EXPECT_EQ(defs[qsizetype(i)].size, c.fields[i].size) << c.spec;
        EXPECT_FALSE(defs[qsizetype(i)].required) << c.spec;
    }
}

using enum TFieldType;
INSTANTIATE_TEST_SUITE_P(
    Specs, SpecFields,
    ::testing::Values(SpecCase{"+ Counter", {{"Counter", ftAutoInc, 0}}},
                      SpecCase{"S Word 40", {{"Word", ftString, 40}}},
                      // every word position is examined: one slot, two fields
                      SpecCase{"S Word 40 S Description 80",
                               {{"Word", ftString, 40}, {"Description", ftString, 80}}},
                      SpecCase{"S Word 40 I Count", {{"Word", ftString, 40}, {"Count", ftInteger, 0}}},
                      // a name that is a type letter starts another field
                      SpecCase{"S I 10", {{"I", ftString, 10}, {"10", ftInteger, 0}}},
                      SpecCase{"I Num C Price D Day M Notes + Id",
                               {{"Num", ftInteger, 0},
                                {"Price", ftCurrency, 0},
                                {"Day", ftDate, 0},
                                {"Notes", ftMemo, 0},
                                {"Id", ftAutoInc, 0}}},
                      SpecCase{"   S   Word   40   ", {{"Word", ftString, 40}}},
                      SpecCase{"x y S Word 5 z", {{"Word", ftString, 5}}},
                      // type letters are case-sensitive and exactly one character
                      SpecCase{"s Word 40", {}}, SpecCase{"Str Word 40 ++ Id", {}}, SpecCase{"", {}}));

struct BadSpec {
    const char *spec;
    const char *message;
};

class SpecRejected : public ::testing::TestWithParam<BadSpec> {};

TEST_P(SpecRejected, WithAMessage)
{
    // ErrorOf catches EDatabaseError; an exception of an unrelated type would escape and fail the
    // test. A spec that is accepted gives "<no error>".
    EXPECT_EQ(ErrorOf([&] { FieldDefsFromSpec(QString::fromUtf8(GetParam().spec)); }),
              QString::fromUtf8(GetParam().message));
}

// A size must be a number as a whole, so "40x" is refused rather than read as 40. Zero is a number
// but no valid size, and has its own message. "I Count S Word" shows that a good field in front
// doesn't save a bad one behind it.
INSTANTIATE_TEST_SUITE_P(
    Specs, SpecRejected,
    ::testing::Values(BadSpec{"S Word", "Field 'Word' needs a size"},
                      BadSpec{"S Word forty", "Field 'Word' needs a numeric size, not 'forty'"},
                      BadSpec{"S Word 40x", "Field 'Word' needs a numeric size, not '40x'"},
                      BadSpec{"I Count S Word", "Field 'Word' needs a size"},
                      BadSpec{"S Word 0", "Field 'Word' has an invalid size: 0"},
                      BadSpec{"I", "Field spec 'I' has no field name after 'I'"}));

TEST(FieldSpecSlots, AreNumberedFromOneTo255)
{
    TFieldSpecs specs;
    specs[1] = QStringLiteral("first");
    specs[255] = QStringLiteral("last");
    EXPECT_EQ(*specs.begin(), QStringLiteral("first"));
    EXPECT_EQ(*(specs.end() - 1), QStringLiteral("last"));
    // Iteration covers all 255 slots, whatever the count says.
    EXPECT_EQ(specs.end() - specs.begin(), 255);
    EXPECT_THROW(specs[0], EKwirdelError);
    EXPECT_THROW(specs[256], EKwirdelError);
    // Filling slots doesn't change the count; it has to be set separately, or the slots are not in
    // use.
    EXPECT_EQ(specs.count(), 0);
    specs.setCount(255);
    EXPECT_EQ(specs.count(), 255);
    EXPECT_THROW(specs.setCount(256), EKwirdelError);
    EXPECT_THROW(specs.setCount(-1), EKwirdelError);
    // A refused count leaves the former one standing.
    EXPECT_EQ(specs.count(), 255);
    specs.clear();
    for (const QString &s : specs)
        EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(specs.count(), 0);
}

// ---- creating tables on real files ----

class CreateFromSpec : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The files of one table share their base name and differ in the suffix: .db for the table,
    // .px and .xg0 for its indexes.
    QString path(const QString &suffix = QStringLiteral(".db")) const
    {
        return dir.filePath("kwirdel" + suffix);
    }

    TFieldSpecs specs;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TSession::Default().RemoveAllPasswords();
    }
    // Passwords added by a test would otherwise stay in the shared session and could open tables
    // in later tests.
    void TearDown() override { TSession::Default().RemoveAllPasswords(); }

    // An old word table with records and all four indexes.
    void makeOldTable()
    {
        TTableDBF t;
        TFieldSpecs wordSpecs;
        SetWordTableFieldSpecs(wordSpecs);
        CreateTableFromSpec(t, path(), QString(), wordSpecs);
        AddSecondaryIndexes(t);
        t.open();
        t.appendRecord({QVariant(), "APPLE", "a fruit"});
        t.appendRecord({QVariant(), "PEAR", "another fruit"});
        t.close();
        // Tests that expect this file to vanish or to survive would prove nothing if it had not
        // been there.
        ASSERT_TRUE(QFile::exists(path(".xg0")));
    }

    static QStringList fieldNames(TTableDBF &t)
    {
        QStringList names;
        for (int f = 0; f < t.fieldCount(); ++f)
            names << t.fieldName(f);
        return names;
    }

    int openCount(TTableDBF &t)
    {
        // Opening raises an error if the table can't be read, so a returned count also shows that
        // the table is usable. It is closed again for whatever the caller does next.
        t.open();
        const int n = t.recordCount();
        t.close();
        return n;
    }
};

TEST_F(CreateFromSpec, ReplacesAWordTableByAnEmptyOneWithOnlyItsPrimaryIndex)
{
    makeOldTable();
    TTableDBF t;
    t.setTableName(path());
    // The object is open on the old table when it is told to replace it, so the creation has to
    // cope with an active object.
    t.open();
    SetWordTableFieldSpecs(specs);
    CreateTableFromSpec(t, path(), QString(), specs);

    EXPECT_FALSE(t.active());
    EXPECT_EQ(t.tableName(), path());
    EXPECT_TRUE(t.databaseName().isEmpty());
    EXPECT_EQ(t.tableType(), TTableType::ttParadox);
    ASSERT_EQ(t.indexDefs().size(), 1);
    EXPECT_EQ(t.indexDefs()[0].name, QString());
    EXPECT_EQ(t.indexDefs()[0].fields, QStringLiteral("Counter"));
    EXPECT_EQ(t.indexDefs()[0].options & ixPrimary, ixPrimary);
    // The old secondary indexes describe records that are gone, so their file must go with them.
    EXPECT_FALSE(QFile::exists(path(".xg0")));
    EXPECT_TRUE(QFile::exists(path(".px")));

    t.open();
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_EQ(fieldNames(t), QStringList({"Counter", "Word", "Description"}));
    // Any error will do; "<no error>" would mean that an index of the old table can still be
    // chosen.
    EXPECT_NE(ErrorOf([&] { t.setIndexName(WordTable::ByWord); }), QStringLiteral("<no error>"));
    // 45 characters for a field of 40: the value is cut to its first 40 and no error is raised.
    t.appendRecord({QVariant(), QString(45, u'W'), "clue"});
    t.first();
    EXPECT_EQ(t.fieldAsString("Word"), QString(40, u'W'));
    EXPECT_FALSE(t.fieldAsString("Counter").isEmpty());
}

TEST_F(CreateFromSpec, OneSlotMayHoldTwoFields)
{
    specs[1] = QStringLiteral("+ Counter");
    specs[2] = QStringLiteral("S Word 40 S Description 80");
    // Counts slots, not fields: two slots give three fields here.
    specs.setCount(2);
    TTableDBF t;
    CreateTableFromSpec(t, path(), QString(), specs);
    t.open();
    EXPECT_EQ(fieldNames(t), QStringList({"Counter", "Word", "Description"}));
}

TEST_F(CreateFromSpec, NameWordsThatAreTypeLettersStartFurtherFields)
{
    specs[1] = QStringLiteral("+ Counter");
    specs[2] = QStringLiteral("S I 10");
    specs.setCount(2);
    TTableDBF t;
    CreateTableFromSpec(t, path(), QString(), specs);
    t.open();
    EXPECT_EQ(fieldNames(t), QStringList({"Counter", "I", "10"}));
    // The values go by position: the text to the string field I, which keeps 10 characters, and 42
    // to the integer field named 10. "twelve let" is six letters, a space and three more letters.
    t.appendRecord({QVariant(), "twelve letters", "42"});
    t.first();
    EXPECT_EQ(t.fieldAsString("I"), QStringLiteral("twelve let"));
    EXPECT_EQ(t.fieldAsString("10"), QStringLiteral("42"));
}

TEST_F(CreateFromSpec, EveryTypeTakesValuesByPositionAndGivesThemBackAsText)
{
    // The second word of the first slot, Id, becomes the field of the primary index, whatever else
    // that slot defines.
    specs[1] = QStringLiteral("+ Id I Count C Price");
    specs[2] = QStringLiteral("D Day M Notes S Code 3");
    specs.setCount(2);
    TTableDBF t;
    CreateTableFromSpec(t, path(), QString(), specs);
    ASSERT_EQ(t.indexDefs().size(), 1);
    EXPECT_EQ(t.indexDefs()[0].fields, QStringLiteral("Id")); // second word of slot 1
    t.open();
    const QString longNote(500, u'n');
    t.appendRecord({QVariant(), "-7", "12.5", "2024-02-29", longNote, "ABCDE"});
    // Null is accepted for each field: Id is numbered by the table and the others stay empty.
    t.appendRecord({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    t.first();
    EXPECT_EQ(t.fieldAsString("Id"), QStringLiteral("1"));
    EXPECT_EQ(t.fieldAsString("Count"), QStringLiteral("-7"));
    // Compared as a number, so the check doesn't depend on how many decimals the text shows.
    EXPECT_EQ(t.fieldAsString("Price").toDouble(), 12.5);
    EXPECT_EQ(t.fieldAsString("Day"), QStringLiteral("2024-02-29"));
    EXPECT_EQ(t.fieldAsString("Notes"), longNote); // a memo has no size limit
    EXPECT_EQ(t.fieldAsString("Code"), QStringLiteral("ABC"));
    t.next();
    EXPECT_EQ(t.fieldAsString("Id"), QStringLiteral("2"));
    for (const char *optional : {"Count", "Price", "Day", "Notes", "Code"})
        EXPECT_TRUE(t.fieldAsString(optional).isEmpty()) << optional;
}

TEST_F(CreateFromSpec, MissingSizeFailsTheWholeOperationAndKeepsTheOldTable)
{
    makeOldTable();
    specs[1] = QStringLiteral("+ Counter");
    // The faulty slot stands between two good ones; the good ones must not lead to a table with
    // part of the fields.
    specs[2] = QStringLiteral("S Word");
    specs[3] = QStringLiteral("S Description 80");
    specs.setCount(3);
    TTableDBF t;
    EXPECT_EQ(ErrorOf([&] { CreateTableFromSpec(t, path(), QString(), specs); }),
              QStringLiteral("Field 'Word' needs a size"));
    EXPECT_FALSE(t.active());
    EXPECT_EQ(t.tableName(), path()); // the settings made before the failure stay
    EXPECT_TRUE(QFile::exists(path(".xg0")));
    // Both old records are still there, so the specs are checked before any old file is given up.
    // The object can open the table because its name was set before the failure.
    EXPECT_EQ(openCount(t), 2);
}

TEST_F(CreateFromSpec, SlotsBeyondTheCountAreNotRead)
{
    SetWordTableFieldSpecs(specs);
    // The count is 3 after SetWordTableFieldSpecs. Were slot 4 read, the missing size would raise
    // an error.
    specs[4] = QStringLiteral("S Broken");
    TTableDBF t;
    CreateTableFromSpec(t, path(), QString(), specs);
    t.open();
    EXPECT_EQ(fieldNames(t), QStringList({"Counter", "Word", "Description"}));
}

TEST_F(CreateFromSpec, CountZeroUsesTheObjectsDefinitionsAsTheyStand)
{
    specs[1] = QStringLiteral("S Ignored 5"); // present but not in use
    TTableDBF t;
    // With a count of zero the caller has to supply both the fields and the primary index on the
    // object.
    t.fieldDefs() = {{"Key", TFieldType::ftAutoInc, 0, false}, {"Name", TFieldType::ftString, 12, false}};
    t.indexDefs() = {{QString(), "Key", ixPrimary}};
    CreateTableFromSpec(t, path(), QString(), specs);
    ASSERT_EQ(t.fieldDefs().size(), 2);
    EXPECT_EQ(t.fieldDefs()[1].name, QStringLiteral("Name"));
    t.open();
    EXPECT_EQ(fieldNames(t), QStringList({"Key", "Name"}));
}

// ---- protection ----

QList<QByteArray> filesOfTable(const QString &dirPath)
{
    QList<QByteArray> contents;
    // Hidden files are included, as a table may have companions that a plain listing leaves out;
    // subdirectories are not entered.
    QDirIterator it(dirPath, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            contents << f.readAll();
    }
    return contents;
}

TEST_F(CreateFromSpec, WithAPasswordTheTableOpensOnlyForASessionThatKnowsIt)
{
    const QString password = QStringLiteral("Tr1cky-Passw0rd");
    SetWordTableFieldSpecs(specs);
    TTableDBF t;
    CreateTableFromSpec(t, path(), password, specs);
    EXPECT_FALSE(t.active());
    EXPECT_TRUE(t.exclusive());
    // Creating a protected table also makes its password known to the session, which is why the
    // next open succeeds without a further step.
    EXPECT_TRUE(TSession::Default().passwords().contains(password));

    t.open(); // the right password, known to the session
    t.appendRecord({QVariant(), "SECRET", "a record"});
    t.close();

    // From here on the session stands for one that has not been told the password.
    TSession::Default().RemoveAllPasswords();
    TTableDBF other;
    other.setTableName(path());
    const QString refused = ErrorOf([&] { other.open(); });
    EXPECT_TRUE(refused.contains(QStringLiteral("password"))) << refused.toStdString();
    EXPECT_FALSE(other.active());

    TSession::Default().AddPassword(QStringLiteral("tr1cky-passw0rd")); // case matters
    TSession::Default().AddPassword(QStringLiteral("wrong"));
    EXPECT_NE(ErrorOf([&] { other.open(); }), QStringLiteral("<no error>"));
    EXPECT_FALSE(other.active());

    // The wrong passwords stay in the session: the right one must be found among them, and the two
    // refused openings must not have spoiled the object.
    TSession::Default().AddPassword(password);
    other.open();
    EXPECT_EQ(other.recordCount(), 1);
    other.close();

    const QList<QByteArray> files = filesOfTable(dir.path());
    // With no files the loop below would pass without having looked at anything.
    ASSERT_FALSE(files.isEmpty());
    // QString holds two bytes per UTF-16 unit, hence the doubled size. The password is sought in
    // this form as well as in UTF-8, since either could end up in a file as plain text.
    const QByteArray utf16(reinterpret_cast<const char *>(password.utf16()), password.size() * 2);
    for (const QByteArray &content : files) {
        EXPECT_FALSE(content.contains(password.toUtf8()));
        EXPECT_FALSE(content.contains(utf16));
    }
}

TEST_F(CreateFromSpec, SetTablePasswordRejectsAnEmptyPassword)
{
    SetWordTableFieldSpecs(specs);
    TTableDBF t;
    CreateTableFromSpec(t, path(), QString(), specs);
    EXPECT_EQ(ErrorOf([&] { SetTablePassword(t, QString()); }),
              QStringLiteral("A table password must not be empty"));
    // The session knows no password at this point, so opening succeeds only if the refused call
    // left the table unprotected.
    EXPECT_EQ(openCount(t), 0); // still unprotected
}

TEST_F(CreateFromSpec, SetTablePasswordOnAMissingTableFails)
{
    TTableDBF t;
    t.setTableName(path());
    EXPECT_NE(ErrorOf([&] { SetTablePassword(t, QStringLiteral("pw")); }), QStringLiteral("<no error>"));
    EXPECT_FALSE(t.active());
    // A password that was not put on any table must not stay behind in the session.
    EXPECT_FALSE(TSession::Default().passwords().contains(QStringLiteral("pw")));
}

} // namespace
