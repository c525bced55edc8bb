// The table engine on word tables of 100,000 and 1,000,000 records of the WordNet sample.
#include "bench/BenchSample.h"
#include "common/Matchers.h"
#include "common/TextUtils.h"
#include "store/TTableDBF.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Times opening, filtering, reordering, searching and appending on word tables, and measures the
// memory two open tables take. Each benchmark gets its record count from its Arg and asks table()
// for the entry of that size, which is prepared on first use and shared by the later benchmarks.
// It then opens TTableDBF objects of its own on the copy at path. The one that appends copies the
// kept table again, so the shared copy keeps its record count. The filter benchmarks set a handler
// and read recordCount() inside the timed part, so the pass is measured whichever call runs it.
struct Table {
    QString kept;
    std::unique_ptr<QTemporaryDir> dir;
    QString path; // a copy in dir
    qint64 textBytes = 0;
};

// Built, when not kept from an earlier run, in a child process, so the sample's memory never
// counts against the table's.
const Table &table(int records)
{
    // References handed out stay valid when another size is added, since a std::map does not move
    // its entries. An entry goes in only at the end, so a throw on the way leaves none and the
    // next call tries again.
    static std::map<int, Table> tables;
    auto it = tables.find(records);
    if (it != tables.end())
        return it->second;
    const pid_t pid = fork();
    // The child leaves by _exit on both paths: a return would run the benchmarks a second time,
    // and exit() would run the static destructors and flush the stdio buffers inherited from the
    // parent.
    if (pid == 0) {
        try {
            KeptSampleTable(records);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "%s\n", error.what());
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    // A failed fork is tested first, because waitpid(-1) would wait for whichever child there is.
    // WEXITSTATUS means something only after WIFEXITED, so a child killed by a signal counts as a
    // failure too.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("cannot build the benchmark table");
    Table t;
    t.kept = KeptSampleTable(records).table;
    t.dir = std::make_unique<QTemporaryDir>();
    t.path = CopyTable(t.kept, t.dir->path());
    TTableDBF reader;
    reader.setTableName(t.path);
    reader.open();
    // Counts the word and the clue as UTF-8, leaving out field 0 and the separators: CAFÉ adds 5
    // bytes, not 4.
    for (int row = 0; row < reader.recordCount(); ++row)
        t.textBytes +=
            reader.rowFieldText(row, 1).toUtf8().size() + reader.rowFieldText(row, 2).toUtf8().size();
    return tables.emplace(records, std::move(t)).first->second;
}

qint64 residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    // The second number of statm is the resident size in pages: 2500 pages of 4096 bytes give
    // 10,240,000. A result of 0 means it could not be read.
    return parts.size() > 1 ? parts.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

void BM_Open(benchmark::State &state)
{
    const Table &t = table(int(state.range(0)));
    for (auto _ : state) {
        TTableDBF table;
        table.setTableName(t.path);
        table.open();
        benchmark::DoNotOptimize(table.recordCount());
        // Closed with the clock stopped, so the destructor, which runs in timed code, finds the
        // table already closed.
        state.PauseTiming();
        table.close();
        state.ResumeTiming();
    }
}

void BM_Memory(benchmark::State &state)
{
    const Table &t = table(int(state.range(0)));
    for (auto _ : state) {
        // Read after table() has done its work, so the difference covers just the two opens below.
        const qint64 before = residentBytes();
        TTableDBF a;
        a.setTableName(t.path);
        a.setIndexName(QStringLiteral("byWord"));
        a.open();
        TTableDBF b; // a second object on the same file, as the editor has
        b.setTableName(t.path);
        b.open();
        const qint64 after = residentBytes();
        state.counters["text_MB"] = double(t.textBytes) / 1e6;
        state.counters["resident_MB"] = double(after) / 1e6;
        state.counters["table_MB"] = double(after - before) / 1e6;
        // Taken from the whole process, not from the growth: 80 MB resident for 50 MB of text
        // gives 1.6.
        state.counters["x_text"] = double(after) / double(t.textBytes);
    }
}

void BM_ReapplyTrivial(benchmark::State &state)
{
    const Table &t = table(int(state.range(0)));
    TTableDBF table;
    table.setTableName(t.path);
    table.setIndexName(QStringLiteral("byWord"));
    table.open();
    table.setFiltered(true);
    for (auto _ : state) {
        table.setOnFilterRecord([](TTableDBF &, bool &accept) { accept = true; });
        benchmark::DoNotOptimize(table.recordCount());
    }
}

void BM_ReapplyWordPattern(benchmark::State &state)
{
    const Table &t = table(int(state.range(0)));
    TTableDBF table;
    table.setTableName(t.path);
    table.setIndexName(QStringLiteral("byWord"));
    table.open();
    table.setFiltered(true);
    const int word = table.fieldIndex(QStringLiteral("Word"));
    // Each asterisk stands for one letter, so MARKET fits (A second, E fifth) and CAMERA does not.
    const QString pattern = QStringLiteral("*A**E*");
    int shown = 0;
    for (auto _ : state) {
        table.setOnFilterRecord(
            [&](TTableDBF &t, bool &accept) { accept = MatchPattern(pattern, t.fieldText(word)); });
        shown = table.recordCount();
    }
    state.counters["shown"] = shown;
}

// The same question the way the search window asks it: the prepared matcher, with the length
// promised to the table so that the pass skips the other records on its kept lists.
void BM_ReapplyPreparedPattern(benchmark::State &state)
{
    const Table &t = table(int(state.range(0)));
    TTableDBF table;
    table.setTableName(t.path);
    table.setIndexName(QStringLiteral("byWord"));
    table.open();
    table.setFiltered(true);
    const int word = table.fieldIndex(QStringLiteral("Word"));
    const PatternMatcher pattern(QStringLiteral("*A**E*"));
    // The hint may drop only records the handler would refuse, since a skipped record never
    // reaches it; here both ask for length 6.
    table.setOnFilterHint([&](const TTableDBF &) {
        return TTableDBF::TFilterHint{{LengthCheck{word, pattern.length()}}};
    });
    int shown = 0;
    for (auto _ : state) {
        table.setOnFilterRecord([&](TTableDBF &t, bool &accept) {
            accept = t.fieldLength(word) == pattern.length() && pattern.matches(t.fieldView(word));
        });
        shown = table.recordCount();
    }
    state.counters["shown"] = shown;
}

// The first question after the table opens: the pass builds its kept lists of the order first.
void BM_FirstPatternAfterOpen(benchmark::State &state)
{
    const Table &t = table(int(state.range(0)));
    TTableDBF table;
    table.setTableName(t.path);
    table.setIndexName(QStringLiteral("byWord"));
    const PatternMatcher pattern(QStringLiteral("C*T**"));
    // Known only once the table is open, so the hint captures it by reference and sees the value
    // set in the loop.
    int word = -1;
    table.setOnFilterHint([&](const TTableDBF &) {
        // One byte a letter, the first lowest: C and T give 0x540043. The mask leaves out the
        // second byte, so CAT, 0x544143, still agrees.
        const quint32 c = 'C' | 'T' << 16;
        return TTableDBF::TFilterHint{{LengthCheck{word, pattern.length()}, HeadCheck{word, c, 0xFF00FF}}};
    });
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Filter and handler are cleared before the reopening, so no pass of the previous question
        // can run untimed and build the lists early.
        table.close();
        table.setFiltered(false);
        table.setOnFilterRecord({});
        table.open();
        word = table.fieldIndex(QStringLiteral("Word"));
        table.setFiltered(true);
        state.ResumeTiming();
        table.setOnFilterRecord([&](TTableDBF &t, bool &accept) {
            accept = t.fieldLength(word) == pattern.length() && pattern.matches(t.fieldView(word));
        });
        shown = table.recordCount();
    }
    state.counters["shown"] = shown;
}

void BM_SwitchOrder(benchmark::State &state)
{
    const Table &t = table(int(state.range(0)));
    TTableDBF table;
    table.setTableName(t.path);
    table.open();
    // Neighbours differ, also from the last back to the first, so no call asks for the order
    // already set.
    const QString names[] = {QStringLiteral("byWord"), QStringLiteral("byDescription"),
                             QStringLiteral("byWordDescription"), QString()};
    int i = 0;
    for (auto _ : state)
        table.setIndexName(names[i++ % 4]);
}

void BM_FindNearest(benchmark::State &state)
{
    const Table &t = table(int(state.range(0)));
    TTableDBF table;
    table.setTableName(t.path);
    table.setIndexName(QStringLiteral("byWord"));
    table.open();
    // What a user types: the first one to six letters of a word of the sample.
    QStringList keys;
    // The length follows the number of keys so far: with 8 held it is 1 + 8 % 6 = 3, and STONE
    // gives STO. A shorter word is taken whole.
    for (const WordEntry &e : DrawSample(1024, 7))
        keys << e.word.left(1 + keys.size() % 6);
    int i = 0;
    for (auto _ : state) {
        table.findNearest(keys.at(i++ % keys.size()));
        benchmark::DoNotOptimize(table.recNo());
    }
}

void BM_AppendFlush(benchmark::State &state)
{
    const Table &t = table(int(state.range(0)));
    // Declared before the table, so the table is destroyed before its folder is removed.
    const QTemporaryDir dir;
    TTableDBF table;
    table.setTableName(CopyTable(t.kept, dir.path()));
    table.setIndexName(QStringLiteral("byWord")); // the editor's order
    table.open();
    // Counts on through the run, so each appended word is new: BENCH0, BENCH1.
    int n = 0;
    for (auto _ : state) {
        table.appendRecord(
            {QVariant(), QStringLiteral("BENCH%1").arg(n++), QStringLiteral("appended by the benchmark")});
        table.flushBuffers();
    }
}

} // namespace

BENCHMARK(BM_Open)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
// One iteration, as memory the allocator keeps from a first would raise the starting figure of a
// second and shrink table_MB.
BENCHMARK(BM_Memory)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReapplyTrivial)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReapplyWordPattern)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReapplyPreparedPattern)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// With a fixed count the library does not choose one from the timed part alone, which would repeat
// the untimed reopening many more times.
BENCHMARK(BM_FirstPatternAfterOpen)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SwitchOrder)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNearest)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendFlush)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
