// Word list import: reading text, writing a new table, appending, and exporting, on records of the
// WordNet sample. The goal is 1,000,000 records imported into a new table in under 10 s.
#include "bench/BenchSample.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"
#include "tools/import/WordImport.h"
#include "tools/import/WordListReader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

// The records as a list file holds them, one "word<TAB>clue" line each.
QString ListText(qint64 lines)
{
    QByteArray text;
    for (const WordEntry &e : RepeatedSample(lines))
        text += ExportLine(e.word, e.clue) + '\n';
    return QString::fromUtf8(text);
}

std::vector<WordEntry> ListRecords(qint64 count)
{
    return RepeatedSample(count);
}

void BM_ParseWordList(benchmark::State &state)
{
    const QString text = ListText(state.range(0));
    for (auto _ : state) {
        std::vector<WordEntry> records;
        ImportTally tally;
        ParseWordList(text, QStringLiteral("bench.txt"), Separator::Auto, records, tally);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseWordList)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The list of `count` records as a file in dir.
QString WriteListFile(const QTemporaryDir &dir, int count)
{
    const QString list = dir.filePath(QStringLiteral("list.txt"));
    QFile f(list);
    if (!f.open(QIODevice::WriteOnly) || f.write(ListText(count).toUtf8()) < 0)
        throw std::runtime_error("cannot write the list file");
    return list;
}

// A list file read as the tool reads it with --upper: decoded chunk by chunk, split into lines,
// parsed, the words upper-cased. The records are let go of outside the timing, as the tool keeps
// them for the import.
void BM_ReadWordListFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString list = WriteListFile(dir, int(state.range(0)));
    ReadOptions options;
    options.upper = true;
    for (auto _ : state) {
        std::vector<WordEntry> records;
        ImportTally tally;
        ReadWordListFile(list, options, records, tally);
        benchmark::DoNotOptimize(records.data());
        state.PauseTiming();
        records = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadWordListFile)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ImportNewTable(benchmark::State &state)
{
    const std::vector<WordEntry> records = ListRecords(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        state.ResumeTiming();
        ImportRecords(dir.filePath(QStringLiteral("kwirdel.db")), records);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportNewTable)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportNewTable)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole run as the tool does it: a list file read, decoded, parsed and imported.
void BM_ImportListFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString list = WriteListFile(dir, int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(dir.filePath(QStringLiteral("kwirdel.db")));
        QFile::remove(dir.filePath(QStringLiteral("kwirdel.px")));
        QFile::remove(dir.filePath(QStringLiteral("kwirdel.xg0")));
        QFile::remove(dir.filePath(QStringLiteral("kwirdel.xsg")));
        state.ResumeTiming();
        std::vector<WordEntry> records;
        ImportTally tally;
        ReadWordListFile(list, Separator::Auto, records, tally);
        ImportRecords(dir.filePath(QStringLiteral("kwirdel.db")), records);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportListFile)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AppendToTable(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("kwirdel.db"));
    ImportRecords(table, ListRecords(100000));
    const std::vector<WordEntry> records = ListRecords(state.range(0));
    for (auto _ : state)
        ImportRecords(table, records);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendToTable)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A list imported again with the records already in the table left out, as the tool does by
// default: each of the table's records is read inside the commit and looked up among the new ones.
void BM_AppendLeavingOutDuplicates(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("kwirdel.db"));
    const std::vector<WordEntry> records = ListRecords(state.range(0));
    ImportRecords(table, records);
    ImportOptions options;
    options.leaveOutDuplicates = true;
    for (auto _ : state)
        ImportRecords(table, records, options);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendLeavingOutDuplicates)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// What an import adds to leave the table ready: the kept search data of every record made and
// written, on a table whose import wrote it, with the file taken away first.
void BM_KeepSearchData(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("kwirdel.db"));
    ImportRecords(table, ListRecords(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(dir.filePath(QStringLiteral("kwirdel.xsg")));
        TTableDBF t;
        t.setTableName(table);
        t.open();
        state.ResumeTiming();
        t.keepSearchData(t.fieldIndex(WordTable::DescriptionField), t.fieldIndex(WordTable::WordField));
        state.PauseTiming();
        t.close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KeepSearchData)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportTable(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("kwirdel.db"));
    ImportRecords(table, ListRecords(state.range(0)));
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        ExportTable(table, out);
        benchmark::DoNotOptimize(out.data().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExportTable)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
