// Several word lists searched after the own table, as the search window asks them: the own table
// and three lists, five million records in all, opened and asked the search window's questions,
// side by side with the sqlite3 shell reading every table and grep answering the same question on
// all their texts, as bench_realtext does for one table; and "show all records" and the Score
// order over every row of them.
//
// The records are real text: one stream of the WordNet sample, each pass over it pairing its words
// with the glosses a step further on than the pass before, so that the passes hold other word and
// clue pairs while their texts stay the sample's. Each table is a slice of that stream, and the
// slices overlap, so that each list holds pairs a table before it holds too, which it must leave
// out. Two lists are scored; the last one has a minimum score.
//
// By default the tables are the ones a user meets: the WordNet sample as the own table and the
// French, Polish and German lists of the packages wfrench, wpolish and wngerman (about 5.2 million
// records; KWIRDEL_WORDLISTS names another folder of them) as three lists, made by kwirdel-import.
// KWIRDEL_BENCH_LISTS=scored asks the slices of the sample described above instead, two of them
// scored; KWIRDEL_BENCH_LISTS=small makes a tenth of those, for a quick run. The texts and tables
// are built once into the kept data's "lists-<kind>" folder and kept (delete it to rebuild them).
// Run from a Release build.
#include "bench/BenchSample.h"
#include "bench/RealText.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"
#include "tools/import/ExportFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <stdexcept>

namespace {

bool Small()
{
    return qgetenv("KWIRDEL_BENCH_LISTS") == "small";
}

bool Dictionaries()
{
    return !Small() && qgetenv("KWIRDEL_BENCH_LISTS") != "scored";
}

// The slices are measured in units: twenty of them in all.
qsizetype Unit()
{
    return Small() ? 25000 : 250000;
}

struct Slice {
    const char *name;
    qsizetype from; // in units of the stream
    qsizetype to;
    bool scored;
    int minScore;
};

// The own table first, then the lists in their priority; each list overlaps the table before it.
const std::vector<Slice> &Slices()
{
    static const std::vector<Slice> slices{
        {"own", 0, 4, false, 0},
        {"Lexicon", 3, 11, false, 0},
        {"Scored", 10, 14, true, 0},
        {"Best", 13, 17, true, 30},
    };
    return slices;
}

QString Folder()
{
    return BenchDataDir() + (Dictionaries() ? QStringLiteral("/lists-dictionaries")
                             : Small()      ? QStringLiteral("/lists-small")
                                            : QStringLiteral("/lists-large"));
}

QString SliceFolder(const Slice &s)
{
    return Folder() + QLatin1Char('/') + QString::fromLatin1(s.name);
}

// How far each pass over the sample moves its glosses on from its words.
constexpr qsizetype kGlossStep = 7919;

WordEntry StreamRecord(qsizetype at)
{
    const std::vector<WordEntry> &sample = SampleRecords();
    const qsizetype n = qsizetype(sample.size());
    const qsizetype pass = at / n;
    return {sample[size_t(at % n)].word, sample[size_t((at + pass * kGlossStep) % n)].clue};
}

// 1 to 100, and none for one record in 64, as a scored list keeps unrated words.
std::optional<int> StreamScore(qsizetype at)
{
    if (at % 64 == 63)
        return std::nullopt;
    return int(quint64(at) * 2654435761u % 100) + 1;
}

const QStringList &ImportArgs()
{
    // Duplicates kept, as the shell reads every record.
    static const QStringList args{QStringLiteral("--create"), QStringLiteral("--quiet"),
                                  QStringLiteral("--skip-bad"), QStringLiteral("--keep-duplicates")};
    return args;
}

QString TextOf(const QString &folder)
{
    return folder + QStringLiteral("/words.txt");
}

// kwirdel-import makes no Score field, so a scored list is made here as it makes a table: every
// order from the start, the records in one batch, the orders and search data written before the
// table closes.
void MakeScoredTable(const Slice &s, const QString &path)
{
    TTableDBF table;
    table.setTableName(path);
    table.setTableType(TTableType::ttParadox);
    table.fieldDefs() = WordTable::Fields();
    table.fieldDefs().append({QStringLiteral("Score"), TFieldType::ftInteger, 0, false});
    table.indexDefs() = WordTable::Indexes();
    table.createTable();
    table.setIndexName(WordTable::ByWordDescription);
    table.open();
    QList<QVariantList> rows;
    for (qsizetype at = s.from * Unit(); at < s.to * Unit(); ++at) {
        const WordEntry r = StreamRecord(at);
        const std::optional<int> score = StreamScore(at);
        rows.append({QVariant(), r.word, r.clue, score ? QVariant(*score) : QVariant()});
    }
    table.appendRecords(rows);
    table.flushBuffers();
    table.keepSearchData(table.fieldIndex(WordTable::DescriptionField),
                         table.fieldIndex(WordTable::WordField));
    table.close();
}

// grep reads the text; a list without scores is imported from it.
void WriteSlice(const Slice &s, const QString &folder)
{
    QSaveFile text(TextOf(folder));
    if (!text.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write a list's text");
    for (qsizetype at = s.from * Unit(); at < s.to * Unit(); ++at) {
        const WordEntry r = StreamRecord(at);
        text.write(ExportLine(r.word, r.clue) + '\n');
    }
    if (!text.commit())
        throw std::runtime_error("cannot write a list's text");
    QDir(folder).mkpath(QStringLiteral("imported"));
    QDir(folder).mkpath(QStringLiteral("table"));
    const QString imported = folder + QStringLiteral("/imported/kwirdel.db");
    if (s.scored)
        MakeScoredTable(s, imported);
    else if (QProcess::execute(QStringLiteral(KWIRDEL_IMPORT_PROGRAM),
                               ImportArgs() + QStringList{imported, TextOf(folder)}) != 0)
        throw std::runtime_error("kwirdel-import could not make a list's table");
    CopyTable(imported, folder + QStringLiteral("/table"));
}

// The questions of bench_wordlists, and one that no record answers.
std::vector<BenchQuestion> Questions()
{
    return {
        {"pattern", QStringLiteral("C*T**"), QString(), {QStringLiteral("-i"), QStringLiteral("^c.t..\t")}},
        {"clue_word",
         QStringLiteral("*****"),
         QStringLiteral("fish"),
         {QStringLiteral("-i"), QStringLiteral("-E"), QStringLiteral("^.{5}\t.*\\<fish\\>")}},
        {"clue_words",
         QString(),
         QStringLiteral("small tree"),
         {QStringLiteral("-i"), QStringLiteral("-E"),
          QStringLiteral("\t(.*\\<small\\>.*\\<tree\\>|.*\\<tree\\>.*\\<small\\>)")}},
        {"both",
         QStringLiteral("C****"),
         QStringLiteral("genus"),
         {QStringLiteral("-i"), QStringLiteral("-E"), QStringLiteral("^c....\t.*\\<genus\\>")}},
        // Many rows: every word of ten letters.
        {"length",
         QStringLiteral("**********"),
         QString(),
         {QStringLiteral("-E"), QStringLiteral("^.{10}\t")}},
        // grep's nearest question lets through every mix of the letters (see bench_realtext).
        {"anagram",
         QStringLiteral("NASTIER"),
         QString(),
         {QStringLiteral("-i"), QStringLiteral("-E"), QStringLiteral("^[aeinrst]{7}\t")},
         true},
        {"none", QStringLiteral("QXZ**"), QString(), {QStringLiteral("-i"), QStringLiteral("^qxz..\t")}},
    };
}

QString DictionaryFolder()
{
    const QByteArray env = qgetenv("KWIRDEL_WORDLISTS");
    return env.isEmpty() ? QStringLiteral("/usr/share/dict") : QString::fromLocal8Bit(env);
}

// grep reads every record as kwirdel-import made it: the table written out as text.
void WriteTableText(const QString &table, const QString &path)
{
    QSaveFile text(path);
    if (!text.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write a list's text");
    TTableDBF t;
    t.setTableName(table);
    t.open();
    const int word = t.fieldIndex(WordTable::WordField);
    const int clue = t.fieldIndex(WordTable::DescriptionField);
    for (int row = 0; row < t.recordCount(); ++row)
        text.write(ExportLine(t.rowFieldText(row, word), t.rowFieldText(row, clue)) + '\n');
    t.close();
    if (!text.commit())
        throw std::runtime_error("cannot write a list's text");
}

// A table kwirdel-import makes of the source, its text, and a copy of it opened in place.
void ImportWhole(const QString &folder, const QString &source)
{
    QDir(folder).mkpath(QStringLiteral("imported"));
    QDir(folder).mkpath(QStringLiteral("table"));
    const QString imported = folder + QStringLiteral("/imported/kwirdel.db");
    if (QProcess::execute(QStringLiteral(KWIRDEL_IMPORT_PROGRAM),
                          ImportArgs() + QStringList{imported, source}) != 0)
        throw std::runtime_error("kwirdel-import could not make a list's table");
    WriteTableText(imported, TextOf(folder));
    CopyTable(imported, folder + QStringLiteral("/table"));
}

RealTextData MakeDictionaries()
{
    const QString own = Folder() + QStringLiteral("/own");
    MakeWhole(own, [](const QString &making) {
        QSaveFile text(making + QStringLiteral("/sample.txt"));
        if (!text.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the sample's text");
        for (const WordEntry &r : SampleRecords())
            text.write(ExportLine(r.word, r.clue) + '\n');
        if (!text.commit())
            throw std::runtime_error("cannot write the sample's text");
        ImportWhole(making, making + QStringLiteral("/sample.txt"));
    });
    RealTextData data;
    data.table = own + QStringLiteral("/table/kwirdel.db");
    data.text = TextOf(own);
    data.grepLocale = QStringLiteral("C.UTF-8");
    data.imported = own + QStringLiteral("/imported/kwirdel.db");
    data.importSource = own + QStringLiteral("/sample.txt");
    data.importArgs = ImportArgs();
    data.importProgram = QStringLiteral(KWIRDEL_IMPORT_PROGRAM);
    data.questions = Questions();
    for (const char *name : {"french", "polish", "ngerman"}) {
        const QString source = DictionaryFolder() + QLatin1Char('/') + QLatin1String(name);
        if (!QFileInfo(source).isFile())
            throw std::runtime_error("no " + source.toStdString() +
                                     " (install wfrench, wpolish and wngerman)");
        const QString folder = Folder() + QLatin1Char('/') + QLatin1String(name);
        MakeWhole(folder, [&](const QString &making) { ImportWhole(making, source); });
        RealTextList list;
        list.name = QLatin1String(name);
        list.table = folder + QStringLiteral("/table/kwirdel.db");
        list.text = TextOf(folder);
        list.imported = folder + QStringLiteral("/imported/kwirdel.db");
        data.lists.push_back(std::move(list));
    }
    return data;
}

RealTextData Make()
{
    if (Dictionaries())
        return MakeDictionaries();
    for (const Slice &s : Slices())
        MakeWhole(SliceFolder(s), [&](const QString &making) { WriteSlice(s, making); });
    RealTextData data;
    const QString own = SliceFolder(Slices().front());
    data.table = own + QStringLiteral("/table/kwirdel.db");
    data.text = TextOf(own);
    data.grepLocale = QStringLiteral("C");
    data.imported = own + QStringLiteral("/imported/kwirdel.db");
    data.importSource = data.text;
    data.importArgs = ImportArgs();
    data.importProgram = QStringLiteral(KWIRDEL_IMPORT_PROGRAM);
    data.questions = Questions();
    for (size_t i = 1; i < Slices().size(); ++i) {
        const Slice &s = Slices()[i];
        const QString folder = SliceFolder(s);
        RealTextList list;
        list.name = QString::fromLatin1(s.name);
        list.table = folder + QStringLiteral("/table/kwirdel.db");
        list.text = TextOf(folder);
        list.imported = folder + QStringLiteral("/imported/kwirdel.db");
        list.minScore = s.minScore;
        if (s.scored) {
            const qsizetype from = s.from * Unit();
            list.score = [from](qsizetype line) { return StreamScore(from + line); };
        }
        data.lists.push_back(std::move(list));
    }
    return data;
}

} // namespace

int main(int argc, char **argv)
{
    return RealTextMain(argc, argv, Make);
}
