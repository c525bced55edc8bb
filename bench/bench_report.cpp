// The word list report on a synthetic table of 100,000 records in byWord order.
#include "report/PrintUnit.h"
#include "report/TableDataSource.h"
#include "store/TTableDBF.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRecords = 100000;

QString RandomText(QRandomGenerator &rng, int minLength, int maxLength, char16_t first)
{
    QString text(int(rng.bounded(minLength, maxLength + 1)), Qt::Uninitialized);
    for (auto &c : text)
        c = QChar(char16_t(first + rng.bounded(26)));
    return text;
}

struct WordTable {
    QTemporaryDir dir;
    TTableDBF table;

    WordTable()
    {
        table.setTableName(dir.filePath(QStringLiteral("kwirdel.db")));
        table.fieldDefs() = {{QStringLiteral("Counter"), TFieldType::ftAutoInc, 0, false},
                             {QStringLiteral("Word"), TFieldType::ftString, 40, false},
                             {QStringLiteral("Description"), TFieldType::ftString, 80, false}};
        table.indexDefs() = {{QString(), QStringLiteral("Counter"), ixPrimary}};
        table.createTable();
        table.open();
        QRandomGenerator rng(77);
        QList<QVariantList> batch;
        for (int i = 0; i < kRecords; ++i) {
            QString clue;
            for (int w = int(rng.bounded(3, 11)); w > 0; --w)
                clue += RandomText(rng, 2, 9, u'a') + QLatin1Char(' ');
            batch.append({QVariant(), RandomText(rng, 3, 15, u'A'), clue.trimmed().left(80)});
        }
        table.appendRecords(batch);
        table.close();
        table.addIndex(QStringLiteral("byWord"), QStringLiteral("Word"), ixCaseInsensitive);
        table.open();
        table.setIndexName(QStringLiteral("byWord"));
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
