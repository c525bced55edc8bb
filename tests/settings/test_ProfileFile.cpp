#include "settings/ProfileFile.h"

#include "common/Errors.h"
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

#include <functional>

namespace {

using FileTest::ModeOf;
using FileTest::Read;
using FileTest::Write;

// Saves one key as the placement and the stored settings do; the error's message, or "".
QString SaveKey(const QString &ini, const QString &value)
{
    try {
        TProfileFile::Update(ini, [&](TProfileFile &file) {
            file.writeString(QStringLiteral("TMainForm"), QStringLiteral("Left"), value);
        });
    } catch (const EWriteError &e) {
        return e.message();
    }
    return QString();
}

QString ReadKey(const QString &ini)
{
    return TProfileFile(ini).readString(QStringLiteral("TMainForm"), QStringLiteral("Left"));
}

} // namespace

// The settings file behind a link: the link gives way to the file, and what it points to keeps its
// bytes. In a folder that takes no new files, where the file could only be written in place, a link
// is refused.
TEST(ProfileFileLinks, AreReplacedNeverWrittenThrough)
{
    const QByteArray victimBytes("[Other]\r\nsecret=kept\r\n");
    const struct {
        const char *state;
        bool folderWritable;
        bool saved;
    } cases[] = {
        {"in a folder that can be written", true, true},
        {"in a folder that forbids writing", false, false},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir, elsewhere;
        const QString ini = dir.filePath(QStringLiteral("kwirdel.ini"));
        const QString victim = elsewhere.filePath(QStringLiteral("victim.ini"));
        Write(victim, victimBytes);
        ASSERT_TRUE(QFile::link(victim, ini));
        SetWritable(dir.path(), c.folderWritable);
        const QString error = SaveKey(ini, QStringLiteral("40"));
        SetWritable(dir.path(), true);
        EXPECT_EQ(Read(victim).toStdString(), victimBytes.toStdString()) << c.state;
        if (c.saved) {
            EXPECT_TRUE(error.isEmpty()) << c.state << ": " << qPrintable(error);
            EXPECT_FALSE(QFileInfo(ini).isSymLink()) << c.state;
            EXPECT_EQ(ReadKey(ini), QStringLiteral("40")) << c.state;
            // What the file held through the link is read and kept, as any other section is.
            EXPECT_EQ(TProfileFile(ini).readString(QStringLiteral("Other"), QStringLiteral("secret")),
                      QStringLiteral("kept"))
                << c.state;
        } else {
            EXPECT_EQ(error, QStringLiteral("Unable to write to ") + ini) << c.state;
            EXPECT_TRUE(QFileInfo(ini).isSymLink()) << c.state;
        }
    }
}

// A plain settings file in a folder that takes no new files is still written, in place.
TEST(ProfileFileLinks, APlainFileInAFolderThatForbidsWritingIsWrittenInPlace)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("kwirdel.ini"));
    ASSERT_TRUE(SaveKey(ini, QStringLiteral("10")).isEmpty());
    SetWritable(dir.path(), false);
    const QString error = SaveKey(ini, QStringLiteral("20"));
    SetWritable(dir.path(), true);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    EXPECT_EQ(ReadKey(ini), QStringLiteral("20"));
}

// The settings file shows what was searched for: beside a word table it takes the table's
// permission bits, new or rewritten; without one it keeps its own or gets a new file's.
TEST(ProfileFileModes, FollowTheWordTableBesideIt)
{
    const mode_t umaskWas = ::umask(022);
    const struct {
        const char *state;
        int table; // -1: no table in the folder
        int old;   // -1: no settings file yet
        mode_t wants;
    } cases[] = {
        {"new, beside a private table", 0600, -1, 0600},
        {"rewritten, beside a private table", 0600, 0644, 0600},
        {"new, beside a table its group writes", 0660, -1, 0660},
        {"rewritten, no table", -1, 0600, 0600},
        {"new, no table", -1, -1, 0644},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("kwirdel.ini"));
        const QString table = dir.filePath(WordTable::FileName);
        if (c.table >= 0) {
            Write(table, "records");
            ASSERT_EQ(::chmod(QFile::encodeName(table).constData(), mode_t(c.table)), 0);
        }
        if (c.old >= 0) {
            Write(ini, "[TMainForm]\r\nTop=5\r\n");
            ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), mode_t(c.old)), 0);
        }
        ASSERT_TRUE(SaveKey(ini, QStringLiteral("40")).isEmpty()) << c.state;
        EXPECT_EQ(ModeOf(ini), c.wants) << c.state;
        EXPECT_EQ(ReadKey(ini), QStringLiteral("40")) << c.state;
    }
    ::umask(umaskWas);
}
