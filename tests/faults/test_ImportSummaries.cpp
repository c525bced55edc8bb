// What the import tool says it did, word for word: counts of one in the singular, and records
// left out named for where their twin was, the table or the run itself.
#include "ImportRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// EXPECT is used and not ASSERT, as gtest's ASSERT macros need a function that returns void. A
// file of the same name is overwritten. The bytes are flushed when f is destroyed on return, so a
// run started with the returned path reads the whole list.
QByteArray Write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_EQ(f.write(bytes), bytes.size());
    return QFile::encodeName(path);
}

// Five characters over the 40 that a word keeps. One case adds an x to make a word of 46: cut to
// 40, both words read the same, and they stay two records as their clues, long and longer, differ.
const QByteArray kLongWord(45, 'w');
// At 91 characters it is over the 80 that a clue keeps, so the same text serves for the cut and,
// with --shorten-clues, for the shortening.
const QByteArray kLongClue =
    "a clue that runs on and on well past the eighty characters that the clue field holds in all";

} // namespace

// A record left out counts as already in the table when the table held it before the run, however
// often the input gives it. With oak in the table, the input oak, oak, elm, elm, ash adds elm and
// ash, leaves out two for the table and one, the second elm, for the input. With --keep-duplicates
// both oaks are added again.
TEST(ImportSummaries, EachCountIsWordedForItsNumberAndLeftOutRecordsForTheirCause)
{
    struct Case {
        const char *what;
        QByteArray before; // the table's records before the run; none: the run makes it
        QList<QByteArray> options;
        QList<QByteArray> lists;
        int exitCode;
        // An empty string means that the run must put nothing in its output, as when bad lines
        // stop it.
        const char *out; // %1 is the table
        const char *err; // the end of the messages; none: no message at all
    } cases[] = {
        {"one record into a new table",
         {},
         {},
         {"oak\ta\n"},
         0,
         "Made the word table %1 with 1 record.\n",
         ""},
        {"two records into a new table",
         {},
         {},
         {"oak\ta\nelm\tb\n"},
         0,
         "Made the word table %1 with 2 records.\n",
         ""},
        {"one record added", "ash\tc\n", {}, {"oak\ta\n"}, 0, "Added 1 record to %1.\n", ""},
        {"two records added", "ash\tc\n", {}, {"oak\ta\nelm\tb\n"}, 0, "Added 2 records to %1.\n", ""},
        {"a repeat in the input of a new table",
         {},
         {},
         {"oak\ta\noak\ta\n"},
         0,
         "Made the word table %1 with 1 record.\nLeft out 1 record repeated in the input.\n",
         ""},
        {"repeats across the inputs of a new table",
         {},
         {},
         {"oak\ta\nelm\tb\n", "oak\ta\nelm\tb\n"},
         0,
         "Made the word table %1 with 2 records.\nLeft out 2 records repeated in the input.\n",
         ""},
        {"repeats in the input only, into a table",
         "ash\tc\n",
         {},
         {"oak\ta\noak\ta\nelm\tb\nelm\tb\n"},
         0,
         "Added 2 records to %1.\nLeft out 2 records repeated in the input.\n",
         ""},
        {"one in the table only",
         "oak\ta\n",
         {},
         {"oak\ta\nelm\tb\n"},
         0,
         "Added 1 record to %1.\nLeft out 1 record already in the table.\n",
         ""},
        {"all in the table, one of them twice",
         "oak\ta\nelm\tb\n",
         {},
         {"oak\ta\nelm\tb\nelm\tb\n"},
         0,
         "Added 0 records to %1.\nLeft out 3 records already in the table.\n",
         ""},
        {"in the table and repeated in the input",
         "oak\ta\n",
         {},
         {"oak\ta\noak\ta\nelm\tb\nelm\tb\nash\tc\n"},
         0,
         "Added 2 records to %1.\nLeft out 2 records already in the table.\nLeft out 1 record repeated in "
         "the input.\n",
         ""},
        {"kept when asked",
         "oak\ta\n",
         {"--keep-duplicates"},
         {"oak\ta\noak\ta\n"},
         0,
         "Added 2 records to %1.\n",
         ""},
        {"one bad line skipped, one word cut",
         {},
         {"--skip-bad"},
         {"oak\ta\n\tx\n" + kLongWord + "\tlong\n"},
         0,
         "Made the word table %1 with 2 records.\nSkipped 1 bad line.\n"
         "Cut 1 word to 40 characters and 0 clues to 80 characters.\n",
         "; line skipped\n"},
        {"two bad lines skipped, words and a clue cut",
         {},
         {"--skip-bad"},
         {"oak\t" + kLongClue + "\n\tx\n\ty\n" + kLongWord + "\tlong\n" + kLongWord + "x\tlonger\n"},
         0,
         "Made the word table %1 with 3 records.\nSkipped 2 bad lines.\n"
         "Cut 2 words to 40 characters and 1 clue to 80 characters.\n",
         "; line skipped\n"},
        {"one bad line",
         {},
         {},
         {"oak\ta\n\tx\n"},
         1,
         "",
         "kwirdel-import: 1 bad line; nothing was added. Mend it, or give --skip-bad to add the other "
         "records.\n"},
        {"two bad lines",
         {},
         {},
         {"oak\ta\n\tx\n\ty\n"},
         1,
         "",
         "kwirdel-import: 2 bad lines; nothing was added. Mend them, or give --skip-bad to add the other "
         "records.\n"},
        {"one word scored below",
         {},
         {"--min-score", "50"},
         {"AARDVARK;50\nABACUS;30\n"},
         0,
         "Made the word table %1 with 1 record.\nLeft out 1 word scored below 50.\n",
         ""},
        {"two words scored below",
         {},
         {"--min-score", "50"},
         {"AARDVARK;50\nABACUS;30\nABBEY;20\n"},
         0,
         "Made the word table %1 with 1 record.\nLeft out 2 words scored below 50.\n",
         ""},
        {"one word with a digit",
         {},
         {"--sample"},
         {"cat\tSmall animal\n10000\tTen thousand\n"},
         0,
         "Made the word table %1 with 1 record.\nLeft out 1 word that holds a digit.\n",
         ""},
        {"two words with a digit",
         {},
         {"--sample"},
         {"cat\tSmall animal\n10000\tTen thousand\n101st\tA unit\n"},
         0,
         "Made the word table %1 with 1 record.\nLeft out 2 words that hold a digit.\n",
         ""},
        {"one clue shortened",
         {},
         {"--shorten-clues"},
         {"oak\t" + kLongClue + "\n"},
         0,
         "Made the word table %1 with 1 record.\n"
         "Shortened 1 clue to at most 80 characters where it reads well.\n",
         ""},
        {"two clues shortened",
         {},
         {"--shorten-clues"},
         {"oak\t" + kLongClue + "\nelm\t" + kLongClue + "\n"},
         0,
         "Made the word table %1 with 2 records.\n"
         "Shortened 2 clues to at most 80 characters where they read well.\n",
         ""},
    };
    // One folder serves all the cases; the number n in each file name keeps a case from meeting
    // the table or the lists of another.
    QTemporaryDir dir;
    int n = 0;
    for (const Case &c : cases) {
        // n goes up here, once for each case, and the names below reuse its value. This path is
        // also what %1 in the expected output becomes.
        const QString table = dir.filePath(QStringLiteral("t%1.db").arg(++n));
        // The earlier records go in by a run of the tool itself. If that run fails the counts
        // below mean nothing, so ASSERT ends the test. With no earlier records there is no table
        // file yet, and the tool says "Made" where it would otherwise say "Added".
        if (!c.before.isEmpty()) {
            const QByteArray before = Write(dir, QStringLiteral("before%1.txt").arg(n), c.before);
            ASSERT_EQ(RunImport({"-q", QFile::encodeName(table), before}).exitCode, 0) << c.what;
        }
        QList<QByteArray> args = c.options;
        args << QFile::encodeName(table);
        // The arguments are the options, the table, then the lists. Each list is a file of its
        // own: the sixth case passes list6-0.txt and list6-1.txt, so its repeats span two inputs.
        for (qsizetype k = 0; k < c.lists.size(); ++k)
            args << Write(dir, QStringLiteral("list%1-%2.txt").arg(n).arg(k), c.lists[k]);
        const ImportRun r = RunImport(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.err.toStdString();
        // QString::arg warns when the text has no place marker, so an empty expectation goes round
        // it. A null QString and an empty one compare equal.
        EXPECT_EQ(r.out, *c.out ? QString::fromUtf8(c.out).arg(table) : QString()) << c.what;
        // Only the end is compared, as lines about single records can come before it. Every string
        // ends with the empty string, so a case that expects silence needs the exact comparison in
        // the other branch.
        if (*c.err)
            EXPECT_TRUE(r.err.endsWith(QString::fromUtf8(c.err))) << c.what << ": " << r.err.toStdString();
        else
            EXPECT_EQ(r.err, QString()) << c.what;
    }
}

TEST(ImportSummaries, TheExportCountsWhatItWrote)
{
    QTemporaryDir dir;
    // Each record ends in a newline, so counting newlines gives the number of records, 1 and then
    // 2. The count also names the table, t1.db or t2.db, so each list makes a new one.
    for (const QByteArray &list : {QByteArray("oak\ta\n"), QByteArray("oak\ta\nelm\tb\n")}) {
        const QByteArray table =
            QFile::encodeName(dir.filePath(QStringLiteral("t%1.db").arg(list.count('\n'))));
        ASSERT_EQ(RunImport({"-q", table, Write(dir, QStringLiteral("l.txt"), list)}).exitCode, 0);
        // On the second list out.txt still holds the first export, so the count is also checked
        // when a file is replaced.
        const QByteArray out = QFile::encodeName(dir.filePath(QStringLiteral("out.txt")));
        // Without an output file the records come back in r.out. The count is expected in r.err
        // both ways, which keeps it out of the exported text.
        for (const QList<QByteArray> &args :
             {QList<QByteArray>{"--export", table, out}, QList<QByteArray>{"--export", table}}) {
            const ImportRun r = RunImport(args);
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_EQ(r.err, list.count('\n') == 1 ? QStringLiteral("Wrote 1 record.\n")
                                                   : QStringLiteral("Wrote 2 records.\n"));
        }
    }
}
