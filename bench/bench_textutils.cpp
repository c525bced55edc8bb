// Cost per record of the word-pattern and clue tests that the record filter runs, plain and prepared,
// on the WordNet sample's words and clues as the import fits them to the table's fields.
#include "bench/BenchSample.h"
#include "common/Matchers.h"
#include "common/TextUtils.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Record {
    QString word;
    QString description;
    quint64 signature = 0;
};

// The sample once over, words upper-cased as the pattern tests take them.
const std::vector<Record> &Records()
{
    static const std::vector<Record> records = [] {
        std::vector<Record> list;
        for (const WordEntry &e : SampleRecords())
            list.push_back(Record{e.word.toUpper(), e.clue, ClueSignature(e.clue)});
        return list;
    }();
    return records;
}

const QString patterns[] = {QStringLiteral("C*T"),     QStringLiteral("**A**"),    QStringLiteral("S*****"),
                            QStringLiteral("*RO*"),    QStringLiteral("B****E**"), QStringLiteral("QU**"),
                            QStringLiteral("***I*G*"), QStringLiteral("P*****")};
const QString wholeClues[] = {QStringLiteral("small bird"),         QStringLiteral("river"),
                              QStringLiteral("capital city"),       QStringLiteral("disease"),
                              QStringLiteral("musical instrument"), QStringLiteral("genus of")};
const QString prefixClues[] = {QStringLiteral("+anc"), QStringLiteral("+bird fam"), QStringLiteral("+music")};

void Finish(benchmark::State &state, size_t perIteration, long matched)
{
    const double tested = double(perIteration) * double(state.iterations());
    // Shown in seconds per record with an SI prefix: "8.3n" is 8.3 ns.
    state.counters["per_record"] =
        benchmark::Counter(tested, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["matched"] = double(matched);
}

// The plain clue test costs microseconds a call, so it runs over a slice of the table.
size_t Slice(const std::vector<Record> &records, size_t limit)
{
    return std::min(records.size(), limit);
}

void BM_MatchPattern(benchmark::State &state)
{
    const auto &records = Records();
    long matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const QString &p : patterns)
            for (const Record &r : records)
                matched += MatchPattern(p, r.word);
        benchmark::DoNotOptimize(matched);
    }
    Finish(state, std::size(patterns) * records.size(), matched);
}
BENCHMARK(BM_MatchPattern)->Unit(benchmark::kMillisecond);

void BM_PatternMatcher(benchmark::State &state)
{
    const auto &records = Records();
    long matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const QString &p : patterns) {
            const PatternMatcher matcher(p);
            for (const Record &r : records)
                matched += matcher.matches(r.word);
        }
        benchmark::DoNotOptimize(matched);
    }
    Finish(state, std::size(patterns) * records.size(), matched);
}
BENCHMARK(BM_PatternMatcher)->Unit(benchmark::kMillisecond);

// The anagram test beside the pattern test: the same words, letters to rearrange instead of places.
const QString anagrams[] = {QStringLiteral("TEALS"),  QStringLiteral("ACT"),     QStringLiteral("S*****"),
                            QStringLiteral("ORE*"),   QStringLiteral("RAINBOW"), QStringLiteral("QU**"),
                            QStringLiteral("GNI***"), QStringLiteral("PARTS")};

void BM_AnagramMatcher(benchmark::State &state)
{
    const auto &records = Records();
    long matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const QString &a : anagrams) {
            const AnagramMatcher matcher(a);
            for (const Record &r : records)
                matched += matcher.matches(r.word);
        }
        benchmark::DoNotOptimize(matched);
    }
    Finish(state, std::size(anagrams) * records.size(), matched);
}
BENCHMARK(BM_AnagramMatcher)->Unit(benchmark::kMillisecond);

// As the filter pass runs it: the kept letter key first, the full test only where it fits.
void BM_AnagramMatcherWithKey(benchmark::State &state)
{
    const auto &records = Records();
    std::vector<quint64> keys;
    keys.reserve(records.size());
    for (const Record &r : records)
        keys.push_back(AnagramKey(r.word));
    long matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const QString &a : anagrams) {
            const AnagramMatcher matcher(a);
            const quint64 required = matcher.requiredKey();
            for (size_t i = 0; i < records.size(); ++i)
                matched += AnagramKeyFits(keys[i], required) && matcher.matches(records[i].word);
        }
        benchmark::DoNotOptimize(matched);
    }
    Finish(state, std::size(anagrams) * records.size(), matched);
}
BENCHMARK(BM_AnagramMatcherWithKey)->Unit(benchmark::kMillisecond);

// Making the letter keys that the filter pass keeps per record: done once over the whole order by
// the first anagram question, so its cost per record times the records is that question's extra.
void BM_AnagramKey(benchmark::State &state)
{
    const auto &records = Records();
    quint64 all = 0;
    for (auto _ : state) {
        for (const Record &r : records)
            all ^= AnagramKey(r.word);
        benchmark::DoNotOptimize(all);
    }
    Finish(state, records.size(), 0);
}
BENCHMARK(BM_AnagramKey)->Unit(benchmark::kMillisecond);

void BM_MatchClue(benchmark::State &state, bool prefix)
{
    const auto &records = Records();
    const size_t n = Slice(records, 20000);
    long matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const QString &q : prefix ? std::vector<QString>(std::begin(prefixClues), std::end(prefixClues))
                                       : std::vector<QString>(std::begin(wholeClues), std::end(wholeClues)))
            for (size_t i = 0; i < n; ++i)
                matched += MatchClue(q, records[i].description, true);
        benchmark::DoNotOptimize(matched);
    }
    Finish(state, (prefix ? std::size(prefixClues) : std::size(wholeClues)) * n, matched);
}
BENCHMARK_CAPTURE(BM_MatchClue, whole, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatchClue, prefix, true)->Unit(benchmark::kMillisecond);

// withSignature: skip the records whose kept signature lacks the query's required bits first.
void BM_ClueMatcher(benchmark::State &state, bool prefix, bool withSignature)
{
    const auto &records = Records();
    const std::vector<QString> queries =
        prefix ? std::vector<QString>(std::begin(prefixClues), std::end(prefixClues))
               : std::vector<QString>(std::begin(wholeClues), std::end(wholeClues));
    long matched = 0;
    long tested = 0;
    for (auto _ : state) {
        matched = 0;
        tested = 0;
        for (const QString &q : queries) {
            const ClueMatcher matcher(q, true);
            const quint64 required = matcher.requiredSignature();
            for (const Record &r : records) {
                if (withSignature && (r.signature & required) != required)
                    continue;
                ++tested;
                matched += matcher.matches(r.description);
            }
        }
        benchmark::DoNotOptimize(matched);
    }
    Finish(state, queries.size() * records.size(), matched);
    state.counters["full_tests"] = double(tested) / double(queries.size() * records.size());
}
BENCHMARK_CAPTURE(BM_ClueMatcher, whole, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ClueMatcher, whole_signature, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ClueMatcher, prefix, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ClueMatcher, prefix_signature, true, true)->Unit(benchmark::kMillisecond);

void BM_ClueSignature(benchmark::State &state)
{
    const auto &records = Records();
    quint64 all = 0;
    for (auto _ : state) {
        for (const Record &r : records)
            all |= ClueSignature(r.description);
        benchmark::DoNotOptimize(all);
    }
    Finish(state, records.size(), 0);
}
BENCHMARK(BM_ClueSignature)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
