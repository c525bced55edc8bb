// File names that are not UTF-8, as an older system or another language's settings leave them:
// the import tool reads and writes exactly the files the command line names, and refuses what
// it cannot reach by that name rather than use another file.
#include "ImportRun.h"

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A temporary folder whose files are made and looked at by their bytes.
class ByteFolder {
public:
    ByteFolder() : root_(QFile::encodeName(dir_.path())) {}

    QByteArray path(const QByteArray &name) const { return root_ + '/' + name; }

    void write(const QByteArray &name, const QByteArray &bytes) const
    {
        const int fd = ::open(path(name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name.toStdString();
        const bool whole = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        ::close(fd);
        ASSERT_TRUE(whole);
    }

    void mkdir(const QByteArray &name) const { ASSERT_EQ(::mkdir(path(name).constData(), 0755), 0); }

    // The file's bytes; empty when there is none.
    std::optional<QByteArray> read(const QByteArray &name) const
    {
        const int fd = ::open(path(name).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        QByteArray all;
        char buffer[4096];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            all.append(buffer, got);
        ::close(fd);
        return all;
    }

    // The names in a folder (the root when empty), as the system lists them.
    QSet<QByteArray> names(const QByteArray &folder = {}) const
    {
        QSet<QByteArray> out;
        struct CloseDir {
            void operator()(DIR *d) const { ::closedir(d); }
        };
        const std::unique_ptr<DIR, CloseDir> dir(
            ::opendir((folder.isEmpty() ? root_ : path(folder)).constData()));
        if (!dir)
            return out;
        while (const dirent *entry = ::readdir(dir.get())) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                out.insert(name);
        }
        return out;
    }

private:
    QTemporaryDir dir_;
    QByteArray root_;
};

const QByteArray kList = "oak\tA tree\nelm\tAnother tree\n";

} // namespace

// Inputs named by bytes that are not UTF-8 are read, their records go in, and the messages show
// the name with the odd bytes written out.
TEST(ImportFileNames, InputsAreReadByTheirOwnBytes)
{
    ByteFolder dir;
    dir.write("lat\xe9.txt", kList);
    dir.mkdir("d\xff");
    dir.write("d\xff/data.noun",
              "00001740 03 n 01 self-direction 0 000 | the ability to act independently\n");
    dir.write("bad\xe9.txt", "oak\tA tree\nbad\x01line\tclue\n");
    // %1 in the texts is the folder.
    struct Case {
        const char *what;
        QByteArray input;
        int exitCode;
        QString out;
        QString err;
    } cases[] = {
        {"a word list",
         "lat\xe9.txt",
         0,
         QStringLiteral("Made the word table %1/t1.db with 2 records.\n"),
         {}},
        {"a WordNet folder", "d\xff", 0, QStringLiteral("Made the word table %1/t2.db with 1 record.\n"), {}},
        {"a bad line",
         "bad\xe9.txt",
         1,
         {},
         QStringLiteral("%1/bad\\xE9.txt:2: the control character U+0001 at column 4\n"
                        "kwirdel-import: 1 bad line; nothing was added. Mend it, or give --skip-bad to add "
                        "the other records.\n")},
        {"a name that is not there",
         "no\xe9.txt",
         1,
         {},
         QStringLiteral("kwirdel-import: There is no input %1/no\\xE9.txt.\n")},
    };
    const QString root = QFile::decodeName(dir.path({}).chopped(1));
    int n = 0;
    for (const Case &c : cases) {
        const QByteArray table = "t" + QByteArray::number(++n) + ".db";
        const ImportRun r = RunImport({dir.path(table), dir.path(c.input)});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.err.toStdString();
        EXPECT_EQ(r.out, c.out.isEmpty() ? QString() : c.out.arg(root)) << c.what;
        EXPECT_EQ(r.err, c.err.isEmpty() ? QString() : c.err.arg(root)) << c.what;
        EXPECT_EQ(dir.names().contains(table), c.exitCode == 0) << c.what;
    }
    // Read back as text: the records of the list and the folder.
    const ImportRun list = RunImport({"--export", dir.path("t1.db")});
    EXPECT_EQ(list.out, QString::fromUtf8(kList));
    const ImportRun folder = RunImport({"--export", dir.path("t2.db")});
    EXPECT_EQ(folder.out, QStringLiteral("self-direction\tthe ability to act independently\n"));
}

// An export goes to exactly the file named, in a folder named by any bytes, replacing what was
// there; nothing appears under any other name.
TEST(ImportFileNames, TheExportIsWrittenUnderTheNameGiven)
{
    ByteFolder dir;
    dir.write("list.txt", kList);
    ASSERT_EQ(RunImport({"-q", dir.path("t.db"), dir.path("list.txt")}).exitCode, 0);
    dir.mkdir("d\xff");
    dir.write("old\xe9.txt", "what was there before\n");
    const QSet<QByteArray> before = dir.names();
    for (const QByteArray &name : {QByteArray("o\xff.txt"), QByteArray("d\xff/out.txt"),
                                   QByteArray("d\xff/o\xe9.txt"), QByteArray("old\xe9.txt")}) {
        const ImportRun r = RunImport({"--export", dir.path("t.db"), dir.path(name)});
        EXPECT_EQ(r.exitCode, 0) << name.toStdString() << ": " << r.err.toStdString();
        EXPECT_EQ(r.err, QStringLiteral("Wrote 2 records.\n")) << name.toStdString();
        EXPECT_EQ(dir.read(name), kList) << name.toStdString();
    }
    EXPECT_EQ(dir.names(), before + QSet<QByteArray>{"o\xff.txt"});
    EXPECT_EQ(dir.names("d\xff"), (QSet<QByteArray>{"out.txt", "o\xe9.txt"}));
    // The table is no output whatever bytes lead to it.
    ASSERT_EQ(::symlink("t.db", dir.path("link\xff").constData()), 0);
    const ImportRun refused = RunImport({"--export", dir.path("t.db"), dir.path("link\xff")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QLatin1String("link\\xFF is the table or one of its files")))
        << refused.err.toStdString();
    const ImportRun asInput = RunImport({dir.path("t.db"), dir.path("link\xff")});
    EXPECT_EQ(asInput.exitCode, 1);
    EXPECT_TRUE(asInput.err.contains(QLatin1String("link\\xFF is the table or one of its files")))
        << asInput.err.toStdString();
    EXPECT_EQ(RunImport({"--export", dir.path("t.db")}).out, QString::fromUtf8(kList));
}

// The table layer names a table's files as text, so a table whose name or folder is not UTF-8
// cannot be reached by its name: it is refused, and no table appears under another name.
TEST(ImportFileNames, ATableNameThatIsNotTextIsRefused)
{
    ByteFolder dir;
    dir.write("list.txt", kList);
    dir.mkdir("d\xff");
    dir.write("x\xff.db", "a file of that name\n");
    struct Case {
        QStringList options;
        QByteArray table;
    } cases[] = {
        {{}, "t\xff.db"},
        {{}, "d\xff/kwirdel.db"},
        {{QStringLiteral("--create")}, "t\xe9"},
        {{}, "x\xff.db"},
    };
    for (const Case &c : cases) {
        QList<QByteArray> args;
        for (const QString &o : c.options)
            args << o.toUtf8();
        const ImportRun r = RunImport(args + QList<QByteArray>{dir.path(c.table), dir.path("list.txt")});
        EXPECT_EQ(r.exitCode, 1) << c.table.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String("is not UTF-8 text"))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String("\\xFF")) || r.err.contains(QLatin1String("\\xE9")))
            << r.err.toStdString();
        const ImportRun e = RunImport({"--export", dir.path(c.table), dir.path("out.txt")});
        EXPECT_EQ(e.exitCode, 1) << c.table.toStdString();
        EXPECT_TRUE(e.err.contains(QLatin1String("is not UTF-8 text"))) << e.err.toStdString();
    }
    EXPECT_EQ(dir.names(), (QSet<QByteArray>{"list.txt", "d\xff", "x\xff.db"}));
    EXPECT_EQ(dir.names("d\xff"), QSet<QByteArray>());
    EXPECT_EQ(dir.read("x\xff.db"), QByteArray("a file of that name\n"));
    // Through a link the same: the table's file is the link's target.
    ASSERT_EQ(::symlink("d\xff", dir.path("folder").constData()), 0);
    const ImportRun linked = RunImport({dir.path("folder/kwirdel.db"), dir.path("list.txt")});
    EXPECT_EQ(linked.exitCode, 1) << linked.err.toStdString();
    EXPECT_EQ(dir.names("d\xff"), QSet<QByteArray>());
}
