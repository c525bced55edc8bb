/*
 * Checks that CountWordRecords gives the number of records in a word table on disk without leaving
 * a trace in its directory, and that it refuses other files with a message naming them. The
 * fixture's helpers write word tables, a table with different fields and raw bytes into a
 * temporary directory; the tests then count by path and look at what the directory holds
 * afterwards.
 */
#include "store/RecordCount.h"

#include "support/CoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RecordCountTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir_.filePath(name); }
    // Hidden files are listed too, so a side file with a dotted name would show; the fixed name
    // order makes two listings comparable.
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    void wordTable(const QString &name, int records) const
    {
        QList<QVariantList> rows;
        for (int i = 0; i < records; ++i)
            rows.append({QVariant(), QStringLiteral("WORD%1").arg(i), QStringLiteral("Clue %1").arg(i)});
        TTableDBF table;
        MakeWordTable(table, path(name), rows);
        table.close();
    }

    // A table of the engine's with fields of its own.
    void otherTable(const QString &name) const
    {
        TTableDBF table;
        table.setTableName(path(name));
        table.fieldDefs() = {{QStringLiteral("Id"), TFieldType::ftAutoInc},
                             {QStringLiteral("Title"), TFieldType::ftString, 40}};
        table.createTable();
    }

    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        // The file object closes on leaving the helper, so the bytes are on disk before a test
        // counts them.
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

private:
    QTemporaryDir dir_;
};

TEST_F(RecordCountTest, CountsTheRecordsAndLeavesTheFilesAsTheyWere)
{
    for (const int records : {0, 1, 250}) {
        SCOPED_TRACE(records);
        const QString name = QStringLiteral("t%1.db").arg(records);
        wordTable(name, records);
        const QStringList before = files();
        EXPECT_EQ(CountWordRecords(path(name)), records);
        EXPECT_EQ(files(), before);
    }
}

TEST_F(RecordCountTest, AFileThatIsNoWordTableIsRefusedByName)
{
    writeFile("text.db", "CAT\tSmall domestic animal\n");
    writeFile("empty.db", "");
    otherTable("other.db");
    // A directory whose name looks like a table's must be refused like a missing file.
    ASSERT_TRUE(QDir().mkpath(path("folder.db")));
    const struct {
        const char *file;
        const char *why;
    } cases[] = {
        {"missing.db", "Cannot open table: %1 (no such file)"},
        {"folder.db", "Cannot open table: %1 (no such file)"},
        {"text.db", "Table file is damaged or not a table: %1"},
        {"empty.db", "Table file is damaged or not a table: %1 (not a word table)"},
        {"other.db", "Table file is damaged or not a table: %1 (not a word table)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString error = ErrorOf([&] { CountWordRecords(path(c.file)); });
        // Only the start is compared, so a message may go on with further detail.
        EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.why).arg(path(c.file)))) << error.toStdString();
        EXPECT_FALSE(QFile::exists(path(c.file) + "-wal")) << "a log was left";
    }
    EXPECT_FALSE(QFile::exists(path("missing.db"))) << "the count made the file";
}

} // namespace
