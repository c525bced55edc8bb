// The export's formats through the real tool: the lines each writes, its wrong usages, and a table
// exported in each read back by the import as the same records, the texts exactly.
#include "ImportRun.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"
#include "tools/import/WordImport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

QByteArray Name(const QTemporaryDir &dir, const char *file)
{
    return QFile::encodeName(dir.filePath(QLatin1String(file)));
}

QByteArray ReadBytes(const QByteArray &path)
{
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Every record as another reader of the file sees it, in the order of adding: each text quoted
// as SQL quotes it, so that an empty text and a missing one differ, and so do blanks.
QStringList StoredRecords(const QByteArray &table)
{
    QStringList out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(table.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("cannot open")};
    }
    sqlite3_stmt *q = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT quote(Word) || '|' || quote(Description) FROM records ORDER BY Counter",
                           -1, &q, nullptr) == SQLITE_OK) {
        while (sqlite3_step(q) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    return out;
}

// Word, Description and Score of every record in the order of adding, each quoted as SQL quotes
// it: a score kept as text would be quoted, a missing one is NULL.
QStringList StoredWithScores(const QByteArray &table)
{
    QStringList out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(table.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("cannot open")};
    }
    sqlite3_stmt *q = nullptr;
    if (sqlite3_prepare_v2(
            db,
            "SELECT quote(Word) || '|' || quote(Description) || '|' || quote(Score) FROM records "
            "ORDER BY Counter",
            -1, &q, nullptr) == SQLITE_OK) {
        while (sqlite3_step(q) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
    } else {
        out << QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    return out;
}

// A table of the records, made as any writer of the table layer would make it.
void MakeTable(const QByteArray &table, const std::vector<std::pair<QString, QString>> &records)
{
    std::vector<WordEntry> entries;
    for (const auto &[w, c] : records)
        entries.push_back({w, c});
    ImportRecords(QFile::decodeName(table), entries);
}

} // namespace

TEST(ExportRoundTrips, EachFormatWritesItsLines)
{
    QTemporaryDir dir;
    const QByteArray table = Name(dir, "small.db");
    MakeTable(table, {{"OAK", "A tree, tall"},
                      {"ELM", "say \"hi\""},
                      {"ASH", ""},
                      {"HASTINGS", "1066"},
                      {"a;b", " x"},
                      {QStringLiteral("CAF\u00C9"), "tab\there"}});
    const QByteArray tsv = "OAK\tA tree, tall\nELM\tsay \"hi\"\nASH\t\nHASTINGS\t1066\na;b\t\" x\"\n"
                           "CAF\xC3\x89\t\"tab\there\"\n";
    const QByteArray dict =
        "OAK;;A tree, tall\nELM;;\"say \"\"hi\"\"\"\nASH;;\nHASTINGS;;1066\n\"a;b\";;\" x\"\n"
        "CAF\xC3\x89;;\"tab\there\"\n";
    const QByteArray csv =
        "OAK,\"A tree, tall\"\nELM,\"say \"\"hi\"\"\"\nASH,\nHASTINGS,1066\n\"a;b\",\" x\"\n"
        "CAF\xC3\x89,\"tab\there\"\n";
    const struct {
        QList<QByteArray> options;
        const char *output; // nullptr: the standard output
        QByteArray lines;
    } cases[] = {
        {{}, "out.txt", tsv},
        {{}, "out.tsv", tsv},
        {{}, "out", tsv},
        {{}, nullptr, tsv},
        {{}, "out.dict", dict},
        {{}, "OUT.DICT", dict},
        {{}, "out.csv", csv},
        {{"--format", "csv"}, "f1.txt", csv},
        {{"--format=dict"}, nullptr, dict},
        {{"--format", "tsv"}, "f2.csv", tsv},
        {{"--format", "DICT"}, "f3.csv", dict},
        // The last one given counts, as for every option.
        {{"--format", "csv", "--format", "dict"}, "f4.txt", dict},
    };
    for (const auto &c : cases) {
        QList<QByteArray> args{"--export", "-q"};
        args += c.options;
        args << table;
        const QByteArray output = c.output ? Name(dir, c.output) : QByteArray();
        if (c.output)
            args << output;
        const QByteArray captured = Name(dir, "stdout");
        const ImportRun r = RunImport(args, c.output ? QByteArray() : captured);
        const std::string what = QString::fromUtf8(args.join(' ')).toStdString();
        EXPECT_EQ(r.exitCode, 0) << what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << what << ": " << r.err.toStdString();
        EXPECT_EQ(ReadBytes(c.output ? output : captured), c.lines) << what;
    }
    // Where the first record reads as a line naming the columns, one that does goes first.
    const struct {
        const char *word, *clue, *output;
        QByteArray lines;
    } headed[] = {
        {"word", "clue", "h.txt", "word\tclue\nword\tclue\n"},
        {"word", "clue", "h.csv", "word,clue\nword,clue\n"},
        {"word;score", "", "h.dict", "word;score;clue\n\"word;score\";;\n"},
        {"word,score", "", "h2.csv", "word,clue\n\"word,score\",\n"},
        {"word", "score", "h.dict", "word;;score\n"},
    };
    int n = 0;
    for (const auto &h : headed) {
        const QByteArray one = Name(dir, QByteArray("one" + QByteArray::number(++n) + ".db").constData());
        MakeTable(one, {{h.word, h.clue}});
        const QByteArray output = Name(dir, h.output);
        ASSERT_EQ(RunImport({"--export", "-q", one, output}).exitCode, 0) << h.output;
        EXPECT_EQ(ReadBytes(output), h.lines) << h.word << " " << h.clue << " " << h.output;
    }
}

TEST(ExportRoundTrips, AWrongFormatIsWrongUsage)
{
    QTemporaryDir dir;
    const QByteArray table = Name(dir, "t.db");
    MakeTable(table, {{"OAK", "A tree"}});
    const QByteArray list = Name(dir, "list.txt");
    WriteBytes(list, "ELM\tshade\n");
    const QByteArray output = Name(dir, "out.txt");
    const struct {
        QList<QByteArray> args;
        QString message;
    } cases[] = {
        {{"--export", "--format", "xml", table, output},
         QStringLiteral("Unknown format \"xml\": use tsv, dict or csv.")},
        {{"--export", "--format", "txt", table, output},
         QStringLiteral("Unknown format \"txt\": use tsv, dict or csv.")},
        {{"--export", "--format=", table, output},
         QStringLiteral("Unknown format \"\": use tsv, dict or csv.")},
        {{"--export", "--format", ".csv", table, output},
         QStringLiteral("Unknown format \".csv\": use tsv, dict or csv.")},
        // The first wrong one is told, even when a later one is right.
        {{"--export", "--format", "tab", "--format", "csv", table, output},
         QStringLiteral("Unknown format \"tab\": use tsv, dict or csv.")},
        {{"--export", table, output, "--format"}, QStringLiteral("--format needs a value.")},
        {{"--format", "csv", table, list},
         QStringLiteral("--format chooses the export's format and needs --export.")},
        {{"--export", "-f", "csv", table, output}, QStringLiteral("Unknown option -f.")},
    };
    for (const auto &c : cases) {
        const std::string what = QString::fromUtf8(c.args.join(' ')).toStdString();
        const ImportRun r = RunImport(c.args);
        EXPECT_EQ(r.exitCode, 64) << what;
        EXPECT_EQ(r.err.toStdString(),
                  QStringLiteral("kwirdel-import: %1 Try --help.\n").arg(c.message).toStdString())
            << what;
        EXPECT_TRUE(r.out.isEmpty()) << what;
        EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(output))) << what;
    }
    EXPECT_EQ(StoredRecords(table), QStringList{QStringLiteral("'OAK'|'A tree'")});
}

// Records a list in each format must carry: separators, quotes, blanks at the ends, tabs, numbers
// as clues and as words, words that name the columns, texts beyond Latin-1, an empty clue.
TEST(ExportRoundTrips, EachFormatReadsBackAsTheSameRecords)
{
    QTemporaryDir dir;
    const std::vector<std::pair<QString, QString>> records = {
        {"word", "clue"},
        {"OAK", "A tree, tall; old"},
        {"ELM", "Its \"wych\" kind"},
        {"\"Hamlet\"", "Danish prince"},
        {"5'11\"", "a height"},
        {"  lead", "trail  "},
        {"tab\tin", "clue\twith tab"},
        {QStringLiteral("NA\u00CFVE"), QStringLiteral("\u00E9tat \u2018x\u2019 \u20AC \U0001F600")},
        {"ASH", ""},
        {"HASTINGS", "1066"},
        {"AGINCOURT", "1415"},
        {"1066", "a year"},
        {"word", "score"},
        {"word;score", "7"},
        {"a,b", "x;y"},
        {"OAK", "A tree, tall; old"}, // twice in the table: an export keeps both
    };
    const QByteArray source = Name(dir, "source.db");
    MakeTable(source, records);
    const QStringList original = StoredRecords(source);
    ASSERT_EQ(original.size(), qsizetype(records.size()));
    int n = 0;
    for (const char *file : {"out.txt", "out.tsv", "out.dict", "out.csv"}) {
        const QByteArray output = Name(dir, file);
        const ImportRun exported = RunImport({"--export", source, output});
        ASSERT_EQ(exported.exitCode, 0) << file << ": " << exported.err.toStdString();
        EXPECT_EQ(exported.err, QStringLiteral("Wrote 16 records.\n")) << file;

        // A new table of the export; the repeated record goes in once, as from any list.
        const QByteArray copy = Name(dir, QByteArray("copy" + QByteArray::number(++n) + ".db").constData());
        const ImportRun fresh = RunImport({copy, output});
        EXPECT_EQ(fresh.exitCode, 0) << file << ": " << fresh.err.toStdString();
        EXPECT_TRUE(fresh.err.isEmpty() || fresh.err.contains(QLatin1String("kept as the clue")))
            << file << ": " << fresh.err.toStdString();
        EXPECT_EQ(fresh.out,
                  QStringLiteral("Made the word table %1 with 15 records.\nLeft out 1 record repeated "
                                 "in the input.\n")
                      .arg(QFile::decodeName(copy)))
            << file;
        EXPECT_EQ(StoredRecords(copy), original.mid(0, 15)) << file << "\n" << ReadBytes(output).constData();

        // Into the table it came from, it adds nothing.
        const ImportRun again = RunImport({source, output});
        EXPECT_EQ(again.exitCode, 0) << file << ": " << again.err.toStdString();
        EXPECT_EQ(again.out,
                  QStringLiteral("Added 0 records to %1.\nLeft out 16 records already in the table.\n")
                      .arg(QFile::decodeName(source)))
            << file;
        EXPECT_EQ(StoredRecords(source), original) << file;
    }
}

// A word table of a later version keeps a score with each word: a ".dict" export writes it, and
// the others read past it.
TEST(ExportRoundTrips, ADictExportCarriesTheScoresOfATableThatHasThem)
{
    QTemporaryDir dir;
    const QByteArray table = Name(dir, "scored.db");
    {
        TTableDBF t;
        t.setTableName(QFile::decodeName(table));
        t.setTableType(TTableType::ttParadox);
        t.fieldDefs() = WordTable::Fields();
        t.fieldDefs().append({QStringLiteral("Score"), TFieldType::ftInteger, 0, false});
        t.indexDefs() = WordTable::Indexes();
        t.createTable();
        t.open();
        t.appendRecord({QVariant(), QStringLiteral("OAK"), QStringLiteral("A tree"), 50});
        t.appendRecord({QVariant(), QStringLiteral("ELM"), QStringLiteral("1066"), QVariant()});
        t.appendRecord({QVariant(), QStringLiteral("ASH"), QString(), -3});
        t.appendRecord({QVariant(), QStringLiteral("YEW"), QStringLiteral("a;b"), 0});
    }
    const struct {
        const char *output;
        QByteArray lines;
    } cases[] = {
        {"out.dict", "OAK;50;A tree\nELM;;1066\nASH;-3;\nYEW;0;\"a;b\"\n"},
        {"out.txt", "OAK\tA tree\nELM\t1066\nASH\t\nYEW\ta;b\n"},
        {"out.csv", "OAK,A tree\nELM,1066\nASH,\nYEW,\"a;b\"\n"},
    };
    for (const auto &c : cases) {
        const QByteArray output = Name(dir, c.output);
        const ImportRun r = RunImport({"--export", "-q", table, output});
        ASSERT_EQ(r.exitCode, 0) << c.output << ": " << r.err.toStdString();
        EXPECT_EQ(ReadBytes(output), c.lines) << c.output;
    }
    // Read back as scored, every word is kept, a score or none; a minimum leaves out the rest.
    const QByteArray copy = Name(dir, "copy.db");
    const QByteArray dict = Name(dir, "out.dict");
    ASSERT_EQ(RunImport({copy, dict}).exitCode, 0);
    EXPECT_EQ(StoredRecords(copy), StoredRecords(table));
    EXPECT_EQ(StoredRecords(copy),
              (QStringList{"'OAK'|'A tree'", "'ELM'|'1066'", "'ASH'|NULL", "'YEW'|'a;b'"}));
    const QByteArray chosen = Name(dir, "chosen.db");
    const ImportRun r = RunImport({"--min-score", "0", chosen, dict});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out,
              QStringLiteral("Made the word table %1 with 2 records.\nLeft out 1 word scored below 0.\nLeft "
                             "out 1 word without a score.\n")
                  .arg(QFile::decodeName(chosen)));
    EXPECT_EQ(StoredRecords(chosen), (QStringList{"'OAK'|'A tree'", "'YEW'|'a;b'"}));
}

// A word list's table made from a ".dict" list exports its scores, and a new table made from the
// export holds the same words, clues and scores, each as the first stores them.
TEST(ExportRoundTrips, AListTableGoesThroughADictExportWithItsScores)
{
    QTemporaryDir dir;
    const QByteArray list = Name(dir, "list.dict");
    WriteBytes(list, "OAK;50;A tree, tall\n"
                     "ELM;;\"say \"\"hi\"\"\"\n"
                     "ASH;-3;\n"
                     "YEW;0;\"a;b\"\n"
                     "TOP;2147483647;\" x\"\n"
                     "LOW;-2147483648;\"tab\there\"\n"
                     "HASTINGS;7;1066\n"
                     "word;1;clue\n");
    const QByteArray table = Name(dir, "list.db");
    ASSERT_EQ(RunImport({"-q", table, list}).exitCode, 0);
    const QStringList stored = StoredWithScores(table);
    ASSERT_EQ(stored, (QStringList{"'OAK'|'A tree, tall'|50", "'ELM'|'say \"hi\"'|NULL", "'ASH'|NULL|-3",
                                   "'YEW'|'a;b'|0", "'TOP'|' x'|2147483647", "'LOW'|'tab\there'|-2147483648",
                                   "'HASTINGS'|'1066'|7", "'word'|'clue'|1"}));
    const QByteArray exported = Name(dir, "out.dict");
    ASSERT_EQ(RunImport({"--export", "-q", table, exported}).exitCode, 0);
    const QByteArray copy = Name(dir, "copy.db");
    const ImportRun back = RunImport({"-q", copy, exported});
    ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
    EXPECT_EQ(StoredWithScores(copy), stored);
    const QByteArray again = Name(dir, "again.dict");
    ASSERT_EQ(RunImport({"--export", "-q", copy, again}).exitCode, 0);
    EXPECT_EQ(ReadBytes(again), ReadBytes(exported));
}
