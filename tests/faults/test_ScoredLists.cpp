// Scored lists through the real tool: a ".dict" list is read as scored by its name, the note on a
// list whose numbers were kept as clues leads to a table with the scores, never to one that holds
// the words twice, and a word list's table keeps the scores where another program reads them.
#include "ImportRun.h"
#include "store/TTableDBF.h"
#include "support/CoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Joins a bare file name to the temporary folder and returns the path as bytes, the form in which
// the runs take their arguments and Stored takes its table. Where a QString path is needed, the
// tests turn it back with QFile::decodeName.
QByteArray Name(const QTemporaryDir &dir, const QByteArray &file)
{
    return QFile::encodeName(dir.filePath(QString::fromUtf8(file)));
}

// The table as another program reads it: its columns, then Word, Description and, where the table
// has it, Score of each record in Counter order, each value as SQL quotes it (a number that is
// stored as text would be quoted, a missing value is NULL).
QStringList Stored(const QByteArray &table)
{
    QStringList out;
    sqlite3 *db = nullptr;
    // Opened read-only and without the create flag, so a table that was never made gives "cannot
    // open" in the result instead of a new empty database that would hide the failure.
    if (sqlite3_open_v2(table.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite normally hands back a handle even when opening fails, so it is closed on this
        // path too.
        sqlite3_close(db);
        return {QStringLiteral("cannot open")};
    }
    // Runs one statement and gathers one column of its result as text. A statement that cannot be
    // prepared yields SQLite's message as the only entry, so a missing table or field shows up in
    // the failed comparison of the test that asked.
    const auto rows = [&](const char *sql, int column) {
        QStringList found;
        sqlite3_stmt *q = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) != SQLITE_OK)
            return QStringList{QString::fromUtf8(sqlite3_errmsg(db))};
        while (sqlite3_step(q) == SQLITE_ROW)
            found << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, column)));
        // Both statements must be finalized before the close at the end: sqlite3_close refuses a
        // connection that still has one open.
        sqlite3_finalize(q);
        return found;
    };
    // Column 1 of table_info is the field's name. The names come in the table's own order, so the
    // joined string checks the order of the fields as well as their presence.
    const QStringList columns = rows("PRAGMA table_info(records)", 1);
    out << columns.join(u',');
    // The query is chosen by the fields found, because naming Score in a table without it would
    // fail to prepare. quote() is also what keeps a record with a missing value readable: joining
    // a bare NULL with || would make the whole row NULL, while quote() gives the word NULL, as in
    // 'ASH'|NULL|-2.
    out << rows(columns.contains(QLatin1String("Score"))
                    ? "SELECT quote(Word) || '|' || quote(Description) || '|' || quote(Score) FROM records "
                      "ORDER BY Counter"
                    : "SELECT quote(Word) || '|' || quote(Description) FROM records ORDER BY Counter",
                0);
    sqlite3_close(db);
    return out;
}

// The two sets of fields a table can have here, written as Stored joins them; one of them is the
// first entry of each expected result that is compared whole.
const QString kListColumns = QStringLiteral("Counter,Word,Description,Score");
const QString kWordColumns = QStringLiteral("Counter,Word,Description");

// Both lists have the same shape, a word and a whole number, so the contents alone cannot say
// whether the numbers are scores or clues. Only the file's name or an option decides, and that is
// what the tests vary.
const QByteArray kScores = "AARDVARK;50\nABACUS;30\n";
const QByteArray kYears = "HASTINGS;1066\nAGINCOURT;1415\n";

} // namespace

TEST(ScoredLists, ADictListIsScoredUnlessToldNot)
{
    // Each case imports one list into a new table. The bytes are often the same while the name or
    // the options change, so a different result can only come from those.
    const struct {
        const char *name;
        QByteArray file;
        // An empty score is accepted when another field follows, as in "ELM;;shade" and "ASH;;",
        // but "ELM;" or a bare "ELM" is refused. In the .txt case with a quoted tab, the line is
        // split at that tab, so the word becomes OAK;5;"a and the clue b".
        QByteArray bytes;
        QList<QByteArray> options;
        // With exit code 1 the whole import is refused: the good line "OAK;5" before the bad one
        // is not kept either. Words left out by --min-score are no error, so that case still ends
        // with 0.
        int exitCode;
        // Each entry is the word, a bar and the clue; the score is not shown. So "AARDVARK|" means
        // that 50 was read as a score, and "AARDVARK|50" that it was kept as the clue.
        QStringList records;
        const char *says; // in the output or the messages; nullptr: no note on the numbers
    } cases[] = {
        {"by its name", "l.dict", kScores, {}, 0, {"AARDVARK|", "ABACUS|"}, nullptr},
        {"in capitals", "L.DICT", kScores, {}, 0, {"AARDVARK|", "ABACUS|"}, nullptr},
        {"told not", "l.dict", kScores, {"--not-scored"}, 0, {"AARDVARK|50", "ABACUS|30"}, nullptr},
        {"another name", "l.txt", kScores, {}, 0, {"AARDVARK|50", "ABACUS|30"}, "kept as the clue"},
        {"a name ending otherwise",
         "l.dict.txt",
         kScores,
         {},
         0,
         {"AARDVARK|50", "ABACUS|30"},
         "kept as the clue"},
        {"years in a dict", "l.dict", kYears, {}, 0, {"HASTINGS|", "AGINCOURT|"}, nullptr},
        {"with clues and without scores",
         "l.dict",
         "OAK;5;a tree\nELM;;shade\nASH;;\nYEW;7\n",
         {},
         0,
         {"OAK|a tree", "ELM|shade", "ASH|", "YEW|"},
         nullptr},
        {"numbers as clues", "l.dict", "ELM;;1066\nOAK;;7\n", {}, 0, {"ELM|1066", "OAK|7"}, nullptr},
        {"a header", "l.dict", "word;score\nOAK;5\n", {}, 0, {"OAK|"}, nullptr},
        {"tab-separated", "l.dict", "OAK\t5\nELM\t7\ttall\n", {}, 0, {"OAK|", "ELM|tall"}, nullptr},
        {"a tab between quotes", "l.dict", "OAK;5;\"a\tb\"\n", {}, 0, {"OAK|a\tb"}, nullptr},
        // Elsewhere a tab anywhere says the list is tab-separated.
        {"a tab between quotes elsewhere", "l.txt", "OAK;5;\"a\tb\"\n", {}, 0, {"OAK;5;\"a|b\""}, nullptr},
        {"a tab between quotes in a CSV list", "l.csv", "OAK,\"a\tb\"\n", {}, 0, {"OAK|a\tb"}, nullptr},
        {"a word without its score", "l.dict", "OAK;5\nELM\n", {}, 1, {}, "the score is missing"},
        {"a word with an empty score alone", "l.dict", "OAK;5\nELM;\n", {}, 1, {}, "the score is missing"},
        {"a clue as the score",
         "l.dict",
         "OAK;tall\n",
         {},
         1,
         {},
         "the score \"tall\" is not a whole number"},
        {"a clue, told not", "l.dict", "OAK;tall\n", {"--not-scored"}, 0, {"OAK|tall"}, nullptr},
        {"a minimum",
         "l.dict",
         "OAK;5\nELM;;shade\nASH;2\n",
         {"--min-score", "3"},
         0,
         {"OAK|"},
         "Left out 1 word scored below 3.\nLeft out 1 word without a score.\n"},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto &c : cases) {
        // The number is raised here and used again in the next statement, so the first case gets
        // t1.db and 1l.dict. All cases share one folder, and a repeated table name would turn a
        // new table into an append.
        const QByteArray table = Name(dir, "t" + QByteArray::number(++n) + ".db");
        // The number goes in front of the name because the ending has to stay as the case gives
        // it: it decides how the list is read.
        const QByteArray list = Name(dir, QByteArray::number(n) + c.file);
        WriteBytes(list, c.bytes);
        QList<QByteArray> args = c.options;
        args << table << list;
        const ImportRun r = RunImport(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err.toStdString();
        // Both streams are searched together, so a case need not say whether its text is a count
        // in the output or a message among the errors.
        const QString said = r.out + r.err;
        if (c.says) {
            EXPECT_TRUE(said.contains(QLatin1String(c.says))) << c.name << ": " << said.toStdString();
        } else {
            // The note on numbers kept as clues suggests a run with --scored, so this text must be
            // absent where no note is due. Naming --not-scored would not trip the check, since it
            // does not contain "--scored".
            EXPECT_FALSE(said.contains(QLatin1String("--scored"))) << c.name << ": " << said.toStdString();
        }
        if (c.exitCode == 0) {
            EXPECT_EQ(TableRecords(QFile::decodeName(table)), c.records) << c.name;
        } else {
            // A refused import must leave no table file behind, not even an empty one.
            EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(table))) << c.name;
        }
    }
}

// The note names the run that makes a new table with the scores, the run's own reading options
// kept; what it names adds no word twice.
TEST(ScoredLists, TheNoteOnNumbersKeptAsCluesLeadsToANewTable)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    const QByteArray years = Name(dir, "years.txt");
    WriteBytes(years, kYears);
    const QByteArray counts = Name(dir, "counts.txt");
    WriteBytes(counts, "ONE;1\nTWO;2\n");
    const QByteArray words = Name(dir, "words.txt");
    WriteBytes(words, "OAK;a tree\n");
    // The space in this name makes the suggested command need quotes around the path.
    const QByteArray spaced = Name(dir, "my years.txt");
    WriteBytes(spaced, kYears);
    // Lower-case words, for the case that passes --upper and expects to find it again in the
    // suggested run.
    const QByteArray upper = Name(dir, "upper.txt");
    WriteBytes(upper, "hastings;1066\nagincourt;1415\n");
    // The expected messages are put together from these pieces and compared whole, so any change
    // to the tool's wording has to be made here too. This piece ends with the line break after
    // which the suggested command stands, indented by four spaces.
    const QString scoresLine =
        QStringLiteral("kwirdel-import: If the numbers are scores, do not import the list "
                       "again: its words would go in a second time. Make a new table with "
                       "it read as scored instead, and use it in place of %1:\n");
    // Comes once for each list whose numbers were kept, ahead of the single advice that covers
    // them all: the case with years.txt and counts.txt expects it twice.
    const QString kept = QStringLiteral(
        "kwirdel-import: %1: nearly every second field is a whole number; it was kept as the clue.\n");
    const QString last =
        QStringLiteral("kwirdel-import: --not-scored keeps the numbers as clues without this note.\n");
    // An existing table for the appends, and one in the way of the first name a note would give.
    ASSERT_EQ(RunImport({"-q", Name(dir, "held.db"), words}).exitCode, 0);
    // With this file present, the advice for taken.db cannot name taken-scored.db and has to go on
    // to taken-scored-2.db. held.db, made just before, turns its case into an append.
    ASSERT_EQ(RunImport({"-q", Name(dir, "taken-scored.db"), words}).exitCode, 0);
    const struct {
        const char *name;
        // The options case gives them in another order than the note repeats them, and -s comes
        // back as --separator: the note writes a command of its own and does not echo the one
        // typed. The table's name is derived too, E.DB giving E-scored.db and a plain f giving
        // f-scored.db.
        QList<QByteArray> args;
        QString err; // %1 the folder
    } cases[] = {
        {"a new table",
         {Name(dir, "a.db"), years},
         kept.arg(d + "/years.txt") + scoresLine.arg(d + "/a.db") + "    kwirdel-import --create --scored " +
             d + "/a-scored.db " + d + "/years.txt\n" + last},
        {"quiet",
         {"-q", Name(dir, "b.db"), years},
         kept.arg(d + "/years.txt") + scoresLine.arg(d + "/b.db") + "    kwirdel-import --create --scored " +
             d + "/b-scored.db " + d + "/years.txt\n" + last},
        {"two lists and another input",
         {Name(dir, "c.db"), years, words, counts},
         kept.arg(d + "/years.txt") + kept.arg(d + "/counts.txt") +
             "kwirdel-import: If the numbers are scores, do not import the lists again: their words would go "
             "in a "
             "second time. Make a new table with them read as scored instead, and use it in place of " +
             d + "/c.db:\n    kwirdel-import --create --scored " + d + "/c-scored.db " + d + "/years.txt " +
             d + "/counts.txt\nkwirdel-import: Then import this run's other inputs into " + d +
             "/c-scored.db as before.\n" + last},
        {"an append",
         {Name(dir, "held.db"), years},
         kept.arg(d + "/years.txt") + scoresLine.arg(d + "/held.db") +
             "    kwirdel-import --create --scored " + d + "/held-scored.db " + d +
             "/years.txt\nkwirdel-import: Then import into " + d +
             "/held-scored.db, as before, the other inputs that " + d + "/held.db was made from.\n" + last},
        {"a name taken",
         {Name(dir, "taken.db"), years},
         kept.arg(d + "/years.txt") + scoresLine.arg(d + "/taken.db") +
             "    kwirdel-import --create --scored " + d + "/taken-scored-2.db " + d + "/years.txt\n" + last},
        {"the reading options kept",
         {"--upper", "-s", "semicolon", "--skip-bad", "--cut-clues", "--keep-duplicates", Name(dir, "E.DB"),
          upper},
         kept.arg(d + "/upper.txt") + scoresLine.arg(d + "/E.DB") +
             "    kwirdel-import --create --skip-bad --upper --cut-clues --keep-duplicates --scored "
             "--separator "
             "semicolon " +
             d + "/E-scored.db " + d + "/upper.txt\n" + last},
        {"the sample",
         {"--sample", Name(dir, "f"), years},
         kept.arg(d + "/years.txt") + scoresLine.arg(d + "/f") + "    kwirdel-import --sample --scored " + d +
             "/f-scored.db " + d + "/years.txt\n" + last},
        {"a name a shell splits",
         {Name(dir, "g.db"), spaced},
         kept.arg(d + "/my years.txt") + scoresLine.arg(d + "/g.db") +
             "    kwirdel-import --create --scored " + d + "/g-scored.db '" + d + "/my years.txt'\n" + last},
    };
    for (const auto &c : cases) {
        const ImportRun r = RunImport(c.args);
        // The note is advice only: the import has been done, so the run still ends with 0.
        EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err.toStdString();
        // Compared as std::string, which gtest prints as readable text when the two differ.
        EXPECT_EQ(r.err.toStdString(), c.err.toStdString()) << c.name;
    }

    // The run the note names, as given, makes the table with the scores and leaves the first
    // one as it is; run again it is refused, so that nothing goes in twice.
    const ImportRun note = RunImport({"-q", Name(dir, "h.db"), years});
    const QStringList lines = note.err.split(u'\n');
    // The first line says what was kept, the second gives the advice and the third holds the
    // command. The check has to stop the test, since lines[2] is read next.
    ASSERT_GE(lines.size(), 3);
    const QString prefix = QStringLiteral("    kwirdel-import ");
    ASSERT_TRUE(lines[2].startsWith(prefix)) << note.err.toStdString();
    QList<QByteArray> suggested;
    // Splitting at spaces stands in for the shell, which holds only while no argument has a space
    // in it or needs quotes. That is why this run uses years.txt and not "my years.txt".
    for (const QString &arg : lines[2].mid(prefix.size()).split(u' '))
        suggested << QFile::encodeName(arg);
    const ImportRun made = RunImport(suggested);
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    // In the new table the numbers are no longer clues, while h.db below still has 1066 and 1415
    // as the clues it was given.
    EXPECT_EQ(TableRecords(QFile::decodeName(Name(dir, "h-scored.db"))),
              (QStringList{"HASTINGS|", "AGINCOURT|"}));
    EXPECT_EQ(TableRecords(QFile::decodeName(Name(dir, "h.db"))),
              (QStringList{"HASTINGS|1066", "AGINCOURT|1415"}));
    // The same arguments again: --create does not append to a table that is there, so the table
    // must still hold two records afterwards, not four.
    const ImportRun twice = RunImport(suggested);
    EXPECT_EQ(twice.exitCode, 1);
    EXPECT_TRUE(twice.err.contains(QLatin1String("exists already"))) << twice.err.toStdString();
    EXPECT_EQ(TableRecords(QFile::decodeName(Name(dir, "h-scored.db"))),
              (QStringList{"HASTINGS|", "AGINCOURT|"}));
    // The records compared above do not show scores, so the table is read directly to see that
    // 1066 and 1415 arrived in Score, as numbers and with no clue.
    EXPECT_EQ(Stored(Name(dir, "h-scored.db")),
              (QStringList{kListColumns, "'HASTINGS'|NULL|1066", "'AGINCOURT'|NULL|1415"}));
}

// A new table made from input read as scored, in any of the ways it comes to be, keeps each
// record's score in its field Score; the own table, the sample and a table of lists that are not
// scored keep the word table's fields.
TEST(ScoredLists, ANewTableMadeFromScoredInputKeepsTheScores)
{
    // Covers the mixtures a record can have: a score and a clue, a clue alone, and a negative
    // score alone. The plain list has no scores, so its word gets NULL when both go into one
    // scored table.
    const QByteArray dict = "OAK;5;a tree\nELM;;shade\nASH;-2\n";
    const QByteArray plain = "FIR\tconifer\n";
    const struct {
        const char *name;
        QList<QByteArray> options;
        QList<std::pair<QByteArray, QByteArray>> inputs; // file name, bytes
        const char *table;
        // The name given to the tool and the file it makes can differ: "a" becomes a.db, and
        // caps/KWIRDEL.DB becomes caps/KWIRDEL.db. The import gets the first and Stored opens the
        // second.
        const char *file; // the table's data file, as the name resolves
        QStringList stored;
    } cases[] = {
        {"a .dict",
         {},
         {{"w.dict", dict}},
         "list.db",
         "list.db",
         {kListColumns, "'OAK'|'a tree'|5", "'ELM'|'shade'|NULL", "'ASH'|NULL|-2"}},
        {"--scored",
         {"--scored"},
         {{"w.txt", "OAK;5\nELM;7\n"}},
         "a",
         "a.db",
         {kListColumns, "'OAK'|NULL|5", "'ELM'|NULL|7"}},
        {"--min-score",
         {"--min-score", "5"},
         {{"w.txt", "OAK;5\nELM;4\nYEW;9;tree\n"}},
         "b.db",
         "b.db",
         {kListColumns, "'OAK'|NULL|5", "'YEW'|'tree'|9"}},
        {"a clue after the number",
         {},
         {{"w.txt", "OAK;5;a tree\nELM;7\n"}},
         "c.db",
         "c.db",
         {kListColumns, "'OAK'|'a tree'|5", "'ELM'|NULL|7"}},
        {"a header naming the score",
         {},
         {{"w.csv", "word,score\nOAK,5\n"}},
         "d.db",
         "d.db",
         {kListColumns, "'OAK'|NULL|5"}},
        {"a scored list and a plain one",
         {},
         {{"w.dict", dict}, {"p.txt", plain}},
         "e.db",
         "e.db",
         {kListColumns, "'OAK'|'a tree'|5", "'ELM'|'shade'|NULL", "'ASH'|NULL|-2", "'FIR'|'conifer'|NULL"}},
        {"the own table",
         {},
         {{"w.dict", dict}},
         "own/kwirdel.db",
         "own/kwirdel.db",
         {kWordColumns, "'OAK'|'a tree'", "'ELM'|'shade'", "'ASH'|NULL"}},
        {"the own table in capitals",
         {},
         {{"w.dict", dict}},
         "caps/KWIRDEL.DB",
         "caps/KWIRDEL.db",
         {kWordColumns, "'OAK'|'a tree'", "'ELM'|'shade'", "'ASH'|NULL"}},
        {"the sample",
         {"--sample"},
         {{"w.dict", "oak;5;a tree\n"}},
         "sample.db",
         "sample.db",
         {kWordColumns, "'OAK'|'a tree'"}},
        {"numbers kept as clues",
         {},
         {{"w.txt", "OAK;5\nELM;7\n"}},
         "f.db",
         "f.db",
         {kWordColumns, "'OAK'|'5'", "'ELM'|'7'"}},
        {"--not-scored",
         {"--not-scored"},
         {{"w.dict", "OAK;5\n"}},
         "g.db",
         "g.db",
         {kWordColumns, "'OAK'|'5'"}},
        {"word and clue", {}, {{"p.txt", plain}}, "h.db", "h.db", {kWordColumns, "'FIR'|'conifer'"}},
    };
    QTemporaryDir dir;
    // The own table's name is tried in two spellings, each in a folder of its own: where file
    // names ignore case, both would otherwise be one file and the second import an append to the
    // first.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("own")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("caps")));
    // Counts the inputs over all cases, not within each one, because names such as w.txt come back
    // with other bytes.
    int n = 0;
    for (const auto &c : cases) {
        QList<QByteArray> args = c.options;
        args << Name(dir, c.table);
        for (const auto &[file, bytes] : c.inputs) {
            const QByteArray input = Name(dir, QByteArray::number(++n) + file);
            WriteBytes(input, bytes);
            args << input;
        }
        const ImportRun r = RunImport(args);
        // Stops at the first import that fails, as there would be no table worth reading.
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err.toStdString();
        EXPECT_EQ(Stored(Name(dir, c.file)), c.stored) << c.name;
    }
}

// An append keeps the scores where the table has the field, and leaves it empty for records
// without one; a record the table holds stays out whatever its score. A table without the field
// takes the words and drops the scores.
TEST(ScoredLists, AnAppendKeepsTheScoresWhereTheTableHasTheField)
{
    QTemporaryDir dir;
    const QByteArray list = Name(dir, "list.db");
    const QByteArray plain = Name(dir, "plain.db");
    const QByteArray first = Name(dir, "first.dict");
    WriteBytes(first, "OAK;5;a tree\nELM;;shade\n");
    const QByteArray more = Name(dir, "more.dict");
    // OAK and ELM are in the table already with the same clues but other scores, 5 and none; only
    // NEW is new. This shows that the score plays no part in telling whether a record is held.
    WriteBytes(more, "OAK;77;a tree\nNEW;9\nELM;3;shade\n");
    const QByteArray words = Name(dir, "words.txt");
    WriteBytes(words, "FIR\tconifer\n");
    // The first table is made from scored input and so gets the field Score; the second, from a
    // plain list, does not. The appends below depend on that difference.
    ASSERT_EQ(RunImport({"-q", list, first}).exitCode, 0);
    ASSERT_EQ(RunImport({"-q", plain, words}).exitCode, 0);

    const ImportRun added = RunImport({list, more, words});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    // Four records are read, three from more.dict and one from words.txt. NEW and FIR go in, OAK
    // and ELM stay out.
    EXPECT_EQ(added.out, QStringLiteral("Added 2 records to %1.\nLeft out 2 records already in the table.\n")
                             .arg(QFile::decodeName(list)));
    // OAK keeps 5 and does not take 77, and ELM stays without a score although the new list gives
    // it 3: a record left out does not update the one that is held.
    EXPECT_EQ(Stored(list), (QStringList{kListColumns, "'OAK'|'a tree'|5", "'ELM'|'shade'|NULL",
                                         "'NEW'|NULL|9", "'FIR'|'conifer'|NULL"}));
    const QByteArray ranked = Name(dir, "ranked.dict");
    WriteBytes(ranked, "TOP;50;best\nLOW;1;worst\n");
    // The minimum works on an append as on a new table: TOP with 50 goes in, LOW with 1 is left
    // out.
    const ImportRun chosen = RunImport({"-q", "--min-score", "10", list, ranked});
    ASSERT_EQ(chosen.exitCode, 0) << chosen.err.toStdString();
    // Entry 0 is the list of fields and 1 to 4 are the records from before, so what starts at 5 is
    // just what this run added.
    EXPECT_EQ(Stored(list).mid(5), QStringList{"'TOP'|'best'|50"});

    const ImportRun dropped = RunImport({"-q", plain, more});
    ASSERT_EQ(dropped.exitCode, 0) << dropped.err.toStdString();
    // The fields are still those of a word table: an append does not add Score, and 77, 9 and 3
    // are dropped without failing the run. The new words follow FIR in the order of their list.
    EXPECT_EQ(Stored(plain), (QStringList{kWordColumns, "'FIR'|'conifer'", "'OAK'|'a tree'", "'NEW'|NULL",
                                          "'ELM'|'shade'"}));
}
