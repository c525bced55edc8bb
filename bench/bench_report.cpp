// The word list report on a table of 100,000 records of the WordNet sample in byWord order.
#include "bench/BenchSample.h"
#include "report/PrintUnit.h"
#include "report/TableDataSource.h"
#include "store/TTableDBF.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRecords = 100000;

// Opened in byWord order, as the report reads it.
struct WordTable {
    QTemporaryDir dir;
    TTableDBF table;

    WordTable()
    {
        table.setTableName(CopyTable(KeptSampleTable(kRecords).table, dir.path()));
        table.setIndexName(QStringLiteral("byWord"));
        table.open();
    }
};

WordTable &Table()
{
    static WordTable table;
    return table;
}

// Reading the table and laying out every page: what stands between "Print" and the first page.
void BM_PrepareWordList(benchmark::State &state)
{
    WordTable &words = Table();
    TPrintForm form;
    int pages = 0;
    for (auto _ : state) {
        TTableDataSource source(&words.table);
        const TPreparedReport prepared = form.Prepare(source);
        source.finish();
        pages = prepared.pageCount();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["records"] = kRecords;
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrepareWordList)->Unit(benchmark::kMillisecond)->Iterations(3);

// Drawing every prepared page, as printing or saving does.
void BM_WriteWordListPdf(benchmark::State &state)
{
    WordTable &words = Table();
    TPrintForm form;
    TTableDataSource source(&words.table);
    const TPreparedReport prepared = form.Prepare(source);
    QTemporaryDir dir;
    for (auto _ : state)
        prepared.writePdf(dir.filePath(QStringLiteral("list.pdf")), kReportTitle);
    state.counters["pages"] = prepared.pageCount();
}
BENCHMARK(BM_WriteWordListPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
