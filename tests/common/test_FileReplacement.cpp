#include "common/FileReplacement.h"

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

void Chmod(const QString &name, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), mode), 0) << qPrintable(name);
}

// The folder's names, one line.
std::string Names(const QString &dir)
{
    return QDir(dir)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)
        .join(QStringLiteral(", "))
        .toStdString();
}

bool Replace(const QString &path, const QByteArray &bytes, const QString &modeFrom = QString(),
             bool inPlace = false)
{
    FileReplacement file(path, modeFrom);
    file.setInPlaceFallback(inPlace);
    return file.open() && file.write(bytes.constData(), bytes.size()) && file.commit();
}

struct Umask {
    mode_t was;
    explicit Umask(mode_t m) : was(::umask(m)) {}
    ~Umask() { ::umask(was); }
};

} // namespace

// Whatever lies in the file's place, the new bytes land in a file of that name, and whatever a link
// there points to keeps its bytes.
TEST(FileReplacement, ReplacesALinkNeverWritesThroughIt)
{
    const QByteArray victimBytes("the victim's own bytes\n");
    const struct {
        const char *state;
        std::function<void(const QString &path, const QString &victim)> make;
        bool victimThere;
    } cases[] = {
        {"a link to a file", [](const QString &p, const QString &v) { QFile::link(v, p); }, true},
        {"a link to a link to a file",
         [](const QString &p, const QString &v) {
             QFile::link(v, p + QStringLiteral(".hop"));
             QFile::link(p + QStringLiteral(".hop"), p);
         },
         true},
        {"a link to nothing", [](const QString &p, const QString &v) { QFile::link(v, p); }, false},
        {"a plain file", [](const QString &p, const QString &) { Write(p, "old bytes"); }, true},
        {"nothing", [](const QString &, const QString &) {}, true},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir, elsewhere;
        const QString path = dir.filePath(QStringLiteral("side.xg0"));
        const QString victim = elsewhere.filePath(QStringLiteral("victim"));
        if (c.victimThere)
            Write(victim, victimBytes);
        c.make(path, victim);
        ASSERT_TRUE(Replace(path, "new bytes")) << c.state;
        EXPECT_EQ(Read(path).toStdString(), "new bytes") << c.state;
        EXPECT_FALSE(QFileInfo(path).isSymLink()) << c.state;
        if (c.victimThere) {
            EXPECT_EQ(Read(victim).toStdString(), victimBytes.toStdString()) << c.state;
        } else {
            EXPECT_FALSE(QFileInfo::exists(victim)) << c.state;
        }
        EXPECT_EQ(Names(dir.path()).find(".new-"), std::string::npos) << c.state << ": " << Names(dir.path());
    }
}

// A file not committed, or one whose writing failed, leaves the old file and nothing beside it.
TEST(FileReplacement, AnUnfinishedWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("side.xsg"));
    Write(path, "old bytes");
    {
        FileReplacement file(path);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("half", 4));
    }
    EXPECT_EQ(Read(path).toStdString(), "old bytes");
    EXPECT_EQ(Names(dir.path()), "side.xsg");
    // A folder in the file's place cannot be replaced, whoever runs the test.
    const QString taken = dir.filePath(QStringLiteral("taken"));
    ASSERT_TRUE(QDir().mkdir(taken));
    Write(taken + QStringLiteral("/inside"), "kept");
    FileReplacement file(taken);
    ASSERT_TRUE(file.open());
    file.write("x", 1);
    EXPECT_FALSE(file.commit());
    EXPECT_FALSE(file.errorString().isEmpty());
    EXPECT_EQ(Read(taken + QStringLiteral("/inside")).toStdString(), "kept");
    EXPECT_EQ(Names(dir.path()), "side.xsg, taken");
}

// The new file's permission bits: those of the file named to give them, else those of the plain file
// it replaces, else a new file's.
TEST(FileReplacement, TakesThePermissionBitsItIsGiven)
{
    const Umask umask(022);
    const struct {
        const char *state;
        int from;     // the bits of the file named to give them, -1: none named
        int old;      // the bits of the file replaced, -1: none there
        mode_t wants; // the new file's
    } cases[] = {
        {"from a private table", 0600, -1, 0600},
        {"from a private table, over an open file", 0600, 0644, 0600},
        {"from a table its group writes", 0660, -1, 0660},
        {"from a table anyone reads, over a private file", 0644, 0600, 0644},
        {"none named, over a private file", -1, 0600, 0600},
        {"none named, nothing there", -1, -1, 0644},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("side"));
        const QString table = dir.filePath(QStringLiteral("table.db"));
        if (c.from >= 0) {
            Write(table, "records");
            Chmod(table, mode_t(c.from));
        }
        if (c.old >= 0) {
            Write(path, "old");
            Chmod(path, mode_t(c.old));
        }
        ASSERT_TRUE(Replace(path, "new", c.from >= 0 ? table : QString())) << c.state;
        EXPECT_EQ(ModeOf(path), c.wants) << c.state;
    }
    // A name that gives no file gives no bits.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("side"));
    ASSERT_TRUE(Replace(path, "new", dir.filePath(QStringLiteral("no table.db"))));
    EXPECT_EQ(ModeOf(path), mode_t(0644));
}

// A folder whose permission bits forbid writing takes no new file, from the superuser either; a
// plain file there whose own bits allow it may be written in place, a link there never.
TEST(FileReplacement, AFolderThatForbidsWritingTakesNoNewFile)
{
    const QByteArray victimBytes("the victim's own bytes\n");
    const struct {
        const char *state;
        const char *present; // "file", "link", "read-only file" or nothing
        bool inPlace;
        bool written;
    } cases[] = {
        {"nothing there", nullptr, false, false},
        {"nothing there, in place allowed", nullptr, true, false},
        {"a plain file", "file", false, false},
        {"a plain file, in place allowed", "file", true, true},
        {"a file that forbids writing, in place allowed", "read-only file", true, false},
        {"a link, in place allowed", "link", true, false},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir, elsewhere;
        const QString path = dir.filePath(QStringLiteral("kwirdel.INI"));
        const QString victim = elsewhere.filePath(QStringLiteral("victim"));
        Write(victim, victimBytes);
        const std::string present = c.present ? c.present : "";
        if (present == "file" || present == "read-only file") {
            Write(path, "old");
            Chmod(path, present == "file" ? 0644 : 0444);
        } else if (present == "link") {
            ASSERT_TRUE(QFile::link(victim, path));
        }
        const std::string before = Names(dir.path());
        SetWritable(dir.path(), false);
        FileReplacement file(path);
        file.setInPlaceFallback(c.inPlace);
        const bool opened = file.open();
        const bool written = opened && file.write("new", 3) && file.commit();
        SetWritable(dir.path(), true);
        EXPECT_EQ(written, c.written) << c.state;
        if (!opened) {
            EXPECT_FALSE(file.errorString().isEmpty()) << c.state;
        }
        EXPECT_EQ(Names(dir.path()), before) << c.state;
        EXPECT_EQ(Read(victim).toStdString(), victimBytes.toStdString()) << c.state;
        if (present == "file" || present == "read-only file") {
            EXPECT_EQ(Read(path).toStdString(), c.written ? "new" : "old") << c.state;
        }
    }
}
