// The search window's commands on a word table of 1,000,000 records of the WordNet sample, from the
// call to the grid's model being ready, and the same word-pattern question answered by grep on the
// records exported as text. Run from a Release build.
#include "bench/BenchSample.h"
#include "common/TextUtils.h"
#include "search/MainUnit.h"
#include "store/TDataSource.h"
#include "store/TTableDBF.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr int kRecords = 1000000;

// The words of a clue of the sample drawn with seed: the first drawn clue with count words of four
// letters or more, so a question of them finds at least that record.
QStringList DrawClueWords(quint32 seed, int count)
{
    for (const WordEntry &e : DrawSample(256, seed)) {
        // As the clue test cleans them.
        QStringList words;
        for (const QString &raw : e.clue.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString word = CleanWord(raw);
            if (word.size() >= 4)
                words << word;
        }
        if (words.size() >= count)
            return words.first(count);
    }
    throw std::runtime_error("no clue of the sample has enough words");
}

struct Fixture {
    QTemporaryDir dir; // the program folder: a copy of the kept table, the window's own files beside
    QString textPath;
    QStringList clueWords;   // for the clue questions
    QStringList prefixWords; // for the prefix question
    std::unique_ptr<TMainForm> form;
};

// Built on first use, gone before the application object.
std::unique_ptr<Fixture> shared;

Fixture &Shared()
{
    if (!shared) {
        const KeptTable kept = KeptSampleTable(kRecords);
        shared = std::make_unique<Fixture>();
        shared->textPath = kept.text;
        CopyTable(kept.table, shared->dir.path());
        shared->clueWords = DrawClueWords(2024, 2);
        shared->prefixWords = DrawClueWords(2025, 2);
        shared->form = std::make_unique<TMainForm>(shared->dir.path() + QLatin1Char('/'));
        shared->form->show();
        QApplication::processEvents();
    }
    return *shared;
}

// The grid's model is ready when it knows its rows and gives the first screenful.
int Ready(TMainForm &form)
{
    const int rows = form.DataSource1->rowCount();
    for (int r = 0; r < std::min(rows, 8); ++r)
        benchmark::DoNotOptimize(form.DataSource1->index(r, 1).data());
    return rows;
}

void SetInputs(TMainForm &form, const QString &word, const QString &clue)
{
    if (form.ShowAll)
        form.Showallrecords1Click();
    form.ComboBox1->setEditText(word);
    form.ComboBox2->setEditText(clue);
}

void RunSearch(benchmark::State &state, const QString &word, const QString &clue)
{
    TMainForm &form = *Shared().form;
    SetInputs(form, word, clue);
    int rows = 0;
    for (auto _ : state) {
        form.DFWImageButton1Click();
        rows = Ready(form);
    }
    state.counters["rows"] = rows;
}

void BM_SearchPattern(benchmark::State &state)
{
    RunSearch(state, QStringLiteral("C*T**"), QString());
}

void BM_SearchClueWords(benchmark::State &state)
{
    RunSearch(state, QString(), Shared().clueWords.join(QLatin1Char(' ')));
}

void BM_SearchCluePrefixes(benchmark::State &state)
{
    const QStringList &v = Shared().prefixWords;
    RunSearch(state, QString(), QLatin1Char('+') + v[0].left(3) + QLatin1Char(' ') + v[1].left(3));
}

void BM_SearchBoth(benchmark::State &state)
{
    RunSearch(state, QStringLiteral("C*T**"), Shared().clueWords[0]);
}

void SetAnagram(TMainForm &form, bool on)
{
    if (form.Anagramsearch1->isChecked() != on)
        form.Anagramsearch1->trigger();
}

void RunAnagram(benchmark::State &state, const QString &letters, const QString &clue)
{
    SetAnagram(*Shared().form, true);
    RunSearch(state, letters, clue);
    SetAnagram(*Shared().form, false);
}

// The first anagram question after the pattern questions: the order's letter keys are made here.
void BM_SearchAnagramFirst(benchmark::State &state)
{
    RunAnagram(state, QStringLiteral("TEALS"), QString());
}

void BM_SearchAnagram(benchmark::State &state)
{
    RunAnagram(state, QStringLiteral("TEALS"), QString());
}

void BM_SearchAnagramWildcards(benchmark::State &state)
{
    RunAnagram(state, QStringLiteral("E*R**"), QString());
}

void BM_SearchAnagramAndClue(benchmark::State &state)
{
    RunAnagram(state, QStringLiteral("E*R**"), Shared().clueWords[0]);
}

void BM_ShowAll(benchmark::State &state)
{
    TMainForm &form = *Shared().form;
    SetInputs(form, QStringLiteral("C*T**"), QString());
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (form.ShowAll)
            form.Showallrecords1Click();
        state.ResumeTiming();
        form.Showallrecords1Click();
        rows = Ready(form);
    }
    state.counters["rows"] = rows;
}

void BM_TitleClick(benchmark::State &state)
{
    TMainForm &form = *Shared().form;
    SetInputs(form, QStringLiteral("C*T**"), Shared().clueWords[0]);
    form.DFWImageButton1Click();
    bool word = true;
    int rows = 0;
    for (auto _ : state) {
        form.RxDBGrid1TitleBtnClick(word ? QStringLiteral("Word") : QStringLiteral("Description"));
        rows = Ready(form);
        word = !word;
    }
    state.counters["rows"] = rows;
}

// One iteration answers the question both ways; the ratio is ours over grep's.
void BM_PatternAgainstGrep(benchmark::State &state)
{
    TMainForm &form = *Shared().form;
    SetInputs(form, QStringLiteral("C*T**"), QString());
    double ours = 0;
    double grep = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        form.DFWImageButton1Click();
        const int rows = Ready(form);
        ours += clock.nsecsElapsed() / 1e6;

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        process.setProcessEnvironment(env);
        process.setStandardOutputFile(QStringLiteral("/dev/null"));
        clock.restart();
        // Counting makes grep read the whole text: with its output thrown away it stops at the
        // first match.
        process.start(QStringLiteral("grep"), {QStringLiteral("-c"), QStringLiteral("-i"),
                                               QStringLiteral("^c.t..\t"), Shared().textPath});
        process.waitForFinished(-1);
        grep += clock.nsecsElapsed() / 1e6;

        QProcess count;
        count.setProcessEnvironment(env);
        count.start(QStringLiteral("grep"), {QStringLiteral("-c"), QStringLiteral("-i"),
                                             QStringLiteral("^c.t..\t"), Shared().textPath});
        count.waitForFinished(-1);
        if (count.readAllStandardOutput().trimmed().toInt() != rows) {
            state.SkipWithError("grep and the search disagree");
            return;
        }
    }
    state.counters["ours_ms"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["grep_ms"] = benchmark::Counter(grep, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = grep > 0 ? ours / grep : 0;
}

} // namespace

BENCHMARK(BM_SearchPattern)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchClueWords)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchCluePrefixes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchBoth)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchAnagramFirst)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SearchAnagram)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchAnagramWildcards)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchAnagramAndClue)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ShowAll)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TitleClick)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PatternAgainstGrep)->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared.reset();
    return 0;
}
