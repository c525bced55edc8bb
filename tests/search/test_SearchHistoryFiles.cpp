#include "search/SearchHistory.h"

#include "store/WordTable.h"
#include "support/CoreTestSupport.h"
#include "support/FileTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileTest::ModeOf;
using FileTest::Read;
using FileTest::Write;

} // namespace

// A history file behind a link: the link gives way to the file, and what it points to keeps its
// bytes, whether the list is written whole or merged with what the file held.
TEST(HistoryFileLinks, AreReplacedNeverWrittenThrough)
{
    const QByteArray victimBytes("OLD\r\nITEMS\r\n");
    const struct {
        const char *state;
        bool merged; // saved by a run that had not read the file
    } cases[] = {{"written whole", false}, {"merged with what it held", true}};
    for (const auto &c : cases) {
        QTemporaryDir dir, elsewhere;
        const QString path = dir.filePath(QStringLiteral("history1"));
        const QString victim = elsewhere.filePath(QStringLiteral("victim"));
        Write(victim, victimBytes);
        ASSERT_TRUE(QFile::link(victim, path));
        if (c.merged) {
            THistoryFile file(path);
            ASSERT_TRUE(file.save({QStringLiteral("CAT")})) << c.state;
        } else {
            ASSERT_TRUE(WriteHistoryFile(path, {QStringLiteral("CAT")})) << c.state;
        }
        EXPECT_EQ(Read(victim).toStdString(), victimBytes.toStdString()) << c.state;
        EXPECT_FALSE(QFileInfo(path).isSymLink()) << c.state;
        EXPECT_EQ(Read(path).toStdString(), c.merged ? "OLD\r\nITEMS\r\nCAT\r\n" : "CAT\r\n") << c.state;
    }
}

// A folder whose permission bits forbid writing gets no history file, from the superuser either.
TEST(HistoryFileLinks, AFolderThatForbidsWritingGetsNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history1"));
    SetWritable(dir.path(), false);
    const bool written = WriteHistoryFile(path, {QStringLiteral("CAT")});
    SetWritable(dir.path(), true);
    EXPECT_FALSE(written);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The histories show what was searched for: beside a word table they take the table's permission
// bits, new or rewritten.
TEST(HistoryFileModes, FollowTheWordTableBesideIt)
{
    const mode_t umaskWas = ::umask(022);
    const struct {
        const char *state;
        int table; // -1: no table in the folder
        int old;   // -1: no history file yet
        mode_t wants;
    } cases[] = {
        {"new, beside a private table", 0600, -1, 0600},
        {"rewritten, beside a private table", 0600, 0644, 0600},
        {"new, beside a table its group reads", 0640, -1, 0640},
        {"rewritten, no table", -1, 0600, 0600},
        {"new, no table", -1, -1, 0644},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history2"));
        const QString table = dir.filePath(WordTable::FileName);
        if (c.table >= 0) {
            Write(table, "records");
            ASSERT_EQ(::chmod(QFile::encodeName(table).constData(), mode_t(c.table)), 0);
        }
        if (c.old >= 0) {
            Write(path, "OLD\r\n");
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(c.old)), 0);
        }
        ASSERT_TRUE(WriteHistoryFile(path, {QStringLiteral("CAT")})) << c.state;
        EXPECT_EQ(ModeOf(path), c.wants) << c.state;
    }
    ::umask(umaskWas);
}
