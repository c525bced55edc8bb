#include "bench/RealText.h"

#include "bench/BenchSample.h"
#include "common/Matchers.h"
#include "common/TextUtils.h"
#include "query/ListSearch.h"
#include "search/SearchSession.h"
#include "store/RecordStore.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

RealTextData Data;

QString TablePath()
{
    return Data.table;
}

// The table's text and then the lists', in their priority.
QStringList TextPaths()
{
    QStringList texts{Data.text};
    for (const RealTextList &list : Data.lists)
        texts << list.text;
    return texts;
}

QStringList ListTables()
{
    QStringList tables;
    for (const RealTextList &list : Data.lists)
        tables << list.table;
    return tables;
}

double TextBytes()
{
    double bytes = 0;
    for (const QString &text : TextPaths())
        bytes += double(QFileInfo(text).size());
    return bytes;
}

const BenchQuestion &QuestionNamed(const QString &name)
{
    for (const BenchQuestion &q : Data.questions) {
        if (name == QLatin1String(q.name))
            return q;
    }
    throw std::runtime_error("no such question");
}

// A record's letters sorted: blanks and the punctuation of clue cleaning dropped, each upper-cased.
QString SortedLetters(QStringView text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() > 0x20 && !TextChars::IsDropped(c.unicode()))
            out += c.toUpper();
    }
    std::sort(out.begin(), out.end());
    return out;
}

// What an anagram question must find, counted plainly on the texts, so a fast answer that is wrong
// cannot pass for a result. The clues of these questions are one word each. A list's line counts
// unless a text before it has the same line or its score is under the list's minimum.
int CountAnagramRows(const BenchQuestion &q)
{
    const QString letters = SortedLetters(q.word);
    const QString clue = q.clue.trimmed().toUpper();
    const QStringList texts = TextPaths();
    std::set<QString> earlier; // the lines found in the texts before
    int rows = 0;
    for (qsizetype t = 0; t < texts.size(); ++t) {
        QFile text(texts[t]);
        if (!text.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the text export");
        const RealTextList *list = t > 0 ? &Data.lists[size_t(t - 1)] : nullptr;
        std::set<QString> found;
        for (qsizetype n = 0; !text.atEnd(); ++n) {
            const QString line = QString::fromUtf8(text.readLine()).chopped(1);
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            if (tab < 0 || SortedLetters(QStringView(line).left(tab)) != letters)
                continue;
            bool match = clue.isEmpty();
            for (const QStringView word : QStringView(line).mid(tab + 1).split(u' ')) {
                QString clean;
                for (const QChar c : word) {
                    if (!TextChars::IsDropped(c.unicode()))
                        clean += c.toUpper();
                }
                match = match || clean == clue;
            }
            if (!match || earlier.count(line))
                continue;
            if (list && list->minScore > 0) {
                const std::optional<int> score = list->score ? list->score(n) : std::nullopt;
                if (!score || *score < list->minScore)
                    continue;
            }
            found.insert(line);
            ++rows;
        }
        earlier.insert(found.begin(), found.end());
    }
    return rows;
}

int AnagramRows(const BenchQuestion &q)
{
    static std::map<QString, int> counted;
    const QString key = QString::fromLatin1(q.name);
    const auto it = counted.find(key);
    return it != counted.end() ? it->second : counted[key] = CountAnagramRows(q);
}

qint64 ResidentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// The main window's table object and search session, wired as the window wires them; with word
// lists, the lists follow every question as the window has them follow, and the grid shows their
// merged rows.
struct SearchTable {
    TTableDBF table;
    SearchSession session{table};
    std::unique_ptr<ListSearch> lists;
    bool byScore = false;

    SearchTable(const QString &path, const QStringList &listTables)
    {
        table.setTableName(path);
        table.setFiltered(true);
        session.askNothing();
        table.open();
        if (Data.lists.empty())
            return;
        lists = std::make_unique<ListSearch>([](const QString &message) {
            throw std::runtime_error(("a word list failed: " + message).toStdString());
        });
        std::vector<ListSearch::List> on;
        for (size_t i = 0; i < Data.lists.size(); ++i)
            on.push_back({listTables.value(qsizetype(i)), Data.lists[i].name, Data.lists[i].minScore});
        lists->setLists(on);
    }

    // Types the question in. New modes are chosen on a window that shows nothing, as a mode
    // chosen over a result asks that result's question again, which is not what is measured.
    void enter(const BenchQuestion &q)
    {
        const WordQuery &now = session.query();
        if (now.anagram() != q.anagram || now.extended() != q.extended)
            session.askNothing();
        session.setModes(q.anagram, q.extended, false);
        session.setWord(q.word);
        session.setClue(q.clue);
    }

    int ask(const BenchQuestion &q)
    {
        enter(q);
        return search();
    }

    // Asks as the Search button does and reads what the grid shows first.
    int search()
    {
        session.search();
        return shown();
    }

    // What the grid shows first, once the lists have followed the table.
    int shown()
    {
        if (!lists) {
            const int rows = table.recordCount();
            for (int r = 0; r < std::min(rows, 30); ++r)
                benchmark::DoNotOptimize(table.rowFieldText(r, 1).size() + table.rowFieldText(r, 2).size());
            return rows;
        }
        const std::shared_ptr<const MergedResult> merged = lists->follow(table, byScore);
        const int rows = merged->count();
        for (int r = 0; r < std::min(rows, 30); ++r)
            benchmark::DoNotOptimize(merged->text(r, MergedResult::Column::Word).size() +
                                     merged->text(r, MergedResult::Column::Clue).size() +
                                     merged->text(r, MergedResult::Column::Score).size());
        return rows;
    }
};

// Time on the processor, which other work on the machine does not stretch as it does the clock.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double ChildrenCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// In a fresh process: opens the table, asks the named questions in turn and prints the time of
// each step and the resident memory after opening and at the end.
int RunCold(const QString &table, const QStringList &listTables, const QStringList &names)
{
    QElapsedTimer clock;
    clock.start();
    double cpu = CpuMs();
    SearchTable search(table, listTables);
    std::printf("open_ms %.3f\nopen_cpu %.3f\n", double(clock.nsecsElapsed()) / 1e6, CpuMs() - cpu);
    std::printf("rss_open %lld\n", static_cast<long long>(ResidentBytes()));
    for (const QString &name : names) {
        clock.restart();
        cpu = CpuMs();
        const int rows = search.ask(QuestionNamed(name));
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        std::printf("%s_ms %.3f\n%s_cpu %.3f\n%s_rows %d\n", qPrintable(name), ms, qPrintable(name),
                    CpuMs() - cpu, qPrintable(name), rows);
    }
    std::printf("rss_end %lld\n", static_cast<long long>(ResidentBytes()));
    return 0;
}

// The lists' tables go before the names, each after --list.
std::map<QString, double> Cold(const QStringList &names, const QString &table = TablePath(),
                               const QStringList &listTables = ListTables())
{
    QStringList args{QStringLiteral("--cold"), table};
    for (const QString &list : listTables)
        args << QStringLiteral("--list") << list;
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), args + names);
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        throw std::runtime_error("the measuring process failed");
    std::map<QString, double> out;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> kv = line.split(' ');
        if (kv.size() == 2)
            out[QString::fromLatin1(kv[0])] = kv[1].toDouble();
    }
    return out;
}

struct Spent {
    double ms = 0;  // on the clock
    double cpu = 0; // on the processor
};

// input, when given, is the program's standard input, read from a file as a shell would give it.
Spent Elapsed(const QString &program, const QStringList &args, QByteArray *output = nullptr,
              const QString &locale = QStringLiteral("C"), const QString &input = QString())
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    process.setProcessEnvironment(env);
    if (!output)
        process.setStandardOutputFile(QProcess::nullDevice());
    if (!input.isEmpty())
        process.setStandardInputFile(input);
    QElapsedTimer clock;
    const double cpu = ChildrenCpuMs();
    clock.start();
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() > 1) // grep: 1 is "nothing found"
        throw std::runtime_error(("a measured program failed: " + program).toStdString());
    const Spent spent{double(clock.nsecsElapsed()) / 1e6, ChildrenCpuMs() - cpu};
    if (output)
        *output = process.readAllStandardOutput();
    return spent;
}

// Every table in turn, a list's scores too.
Spent SqliteShell()
{
    Spent all = Elapsed(QStringLiteral("sqlite3"),
                        {TablePath(), QStringLiteral("SELECT Word, Description FROM records")});
    for (const RealTextList &list : Data.lists) {
        const Spent one =
            Elapsed(QStringLiteral("sqlite3"),
                    {list.table, list.score ? QStringLiteral("SELECT Word, Description, Score FROM records")
                                            : QStringLiteral("SELECT Word, Description FROM records")});
        all.ms += one.ms;
        all.cpu += one.cpu;
    }
    return all;
}

// grep -c over every text at once; rows, when given, is the sum of its counts.
Spent GrepTexts(const QStringList &pattern, int *rows = nullptr)
{
    QByteArray out;
    const Spent spent =
        Elapsed(QStringLiteral("grep"), QStringList{QStringLiteral("-c")} + pattern + TextPaths(), &out,
                Data.grepLocale);
    if (rows) {
        *rows = 0;
        // One count a line, after the file's name and a colon when there are several.
        for (const QByteArray &line : out.split('\n')) {
            if (!line.isEmpty())
                *rows += line.mid(line.lastIndexOf(':') + 1).toInt();
        }
    }
    return spent;
}

// Counted, so grep reads the whole text: with its output thrown away it stops at the first match.
Spent Grep(const BenchQuestion &q, int *rows = nullptr)
{
    return GrepTexts(q.grep, rows);
}

// The shell's work in this process: every text of every record, through the C API.
double SqliteApiMs()
{
    QElapsedTimer clock;
    clock.start();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(TablePath()).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open the table with SQLite");
    }
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT Word, Description FROM records", -1, &stmt, nullptr);
    size_t bytes = 0;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_text(stmt, 0));
        benchmark::DoNotOptimize(sqlite3_column_text(stmt, 1));
        bytes += size_t(sqlite3_column_bytes(stmt, 0) + sqlite3_column_bytes(stmt, 1));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    benchmark::DoNotOptimize(bytes);
    return double(clock.nsecsElapsed()) / 1e6;
}

void BM_SqliteShellReadAll(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(SqliteShell().ms / 1e3);
}

void BM_SqliteApiReadAll(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(SqliteApiMs() / 1e3);
}

// Opening in a fresh process, then the shell reading every text; the ratio is ours over its.
void BM_OpenAgainstSqlite(benchmark::State &state)
{
    double ours = 0, shell = 0, oursCpu = 0, shellCpu = 0;
    for (auto _ : state) {
        const std::map<QString, double> r = Cold({});
        const Spent base = SqliteShell();
        ours += r.at(QStringLiteral("open_ms"));
        oursCpu += r.at(QStringLiteral("open_cpu"));
        shell += base.ms;
        shellCpu += base.cpu;
        state.SetIterationTime(r.at(QStringLiteral("open_ms")) / 1e3);
    }
    state.counters["ours_ms"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["sqlite3_ms"] = benchmark::Counter(shell, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = shell > 0 ? ours / shell : 0;
    state.counters["cpu_ratio"] = shellCpu > 0 ? oursCpu / shellCpu : 0;
}

// The first question after opening, in a fresh process, then grep on the text for the same one.
void BM_FirstAgainstGrep(benchmark::State &state, const char *name)
{
    const BenchQuestion &q = QuestionNamed(QString::fromLatin1(name));
    double ours = 0, grep = 0, rows = 0, oursCpu = 0, grepCpu = 0;
    int grepRows = 0;
    const QString key = QString::fromLatin1(name);
    const int expected = q.anagram && !q.extended ? AnagramRows(q) : -1;
    for (auto _ : state) {
        const std::map<QString, double> r = Cold({key});
        const double first = r.at(key + QStringLiteral("_ms"));
        rows = r.at(key + QStringLiteral("_rows"));
        if (expected >= 0 && int(rows) != expected) {
            state.SkipWithError("the anagram question found other records than the letters' count");
            return;
        }
        ours += first;
        oursCpu += r.at(key + QStringLiteral("_cpu"));
        const Spent base = Grep(q, &grepRows);
        grep += base.ms;
        grepCpu += base.cpu;
        state.SetIterationTime(first / 1e3);
    }
    state.counters["cpu_ratio"] = grepCpu > 0 ? oursCpu / grepCpu : 0;
    state.counters["rows"] = rows;
    state.counters["grep_rows"] = grepRows;
    state.counters["ours_ms"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["grep_ms"] = benchmark::Counter(grep, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = grep > 0 ? ours / grep : 0;
}

// Resident memory after opening and after one question of each kind, against the records' size
// as text.
void BM_Memory(benchmark::State &state)
{
    QStringList all;
    for (const BenchQuestion &q : Data.questions)
        all << QString::fromLatin1(q.name);
    const double text = TextBytes();
    for (auto _ : state) {
        const std::map<QString, double> r = Cold(all);
        state.counters["text_MB"] = text / 1e6;
        state.counters["open_MB"] = r.at(QStringLiteral("rss_open")) / 1e6;
        state.counters["asked_MB"] = r.at(QStringLiteral("rss_end")) / 1e6;
        state.counters["x_text"] = r.at(QStringLiteral("rss_end")) / text;
    }
}

std::unique_ptr<SearchTable> warm;

// The table open and each kind asked once before.
SearchTable &Warm()
{
    if (!warm) {
        warm = std::make_unique<SearchTable>(TablePath(), ListTables());
        for (const BenchQuestion &q : Data.questions)
            warm->ask(q);
    }
    return *warm;
}

// Every later question: the table open and each kind asked once before.
void BM_Later(benchmark::State &state, const char *name)
{
    Warm();
    const BenchQuestion &q = QuestionNamed(QString::fromLatin1(name));
    // Another question first, so this one is asked afresh and not merely repeated.
    const BenchQuestion &other = &q == &Data.questions[0] ? Data.questions[1] : Data.questions[0];
    int rows = 0;
    double ours = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        state.PauseTiming();
        warm->ask(other);
        warm->enter(q);
        state.ResumeTiming();
        clock.start();
        rows = warm->search();
        ours += double(clock.nsecsElapsed()) / 1e6;
    }
    if (q.anagram && !q.extended && rows != AnagramRows(q)) {
        state.SkipWithError("the anagram question found other records than the letters' count");
        return;
    }
    state.counters["rows"] = rows;
    // Against grep's time for the whole text, which a question with many rows comes close to.
    const double grep = Grep(q).ms;
    state.counters["grep_ms"] = grep;
    state.counters["ratio"] =
        grep > 0 && state.iterations() > 0 ? ours / double(state.iterations()) / grep : 0;
}

// Beside the kept data, on the same disk: a table of millions of records does not belong in a
// memory-backed temporary folder.
std::unique_ptr<QTemporaryDir> ScratchFolder()
{
    auto folder = std::make_unique<QTemporaryDir>(BenchDataDir() + QStringLiteral("/scratch-XXXXXX"));
    if (!folder->isValid())
        throw std::runtime_error("cannot make a scratch folder");
    return folder;
}

// The first question on a table as kwirdel-import left it, in a fresh process: what a person
// who imports a list and then searches meets first. Against grep as the first question is.
void BM_FirstAfterImport(benchmark::State &state, const char *name)
{
    const BenchQuestion &q = QuestionNamed(QString::fromLatin1(name));
    const QString key = QString::fromLatin1(name);
    double ours = 0, grep = 0, rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto folder = ScratchFolder();
        const QDir scratch(folder->path());
        scratch.mkdir(QStringLiteral("table"));
        const QString table = CopyTable(Data.imported, scratch.filePath(QStringLiteral("table")));
        QStringList lists;
        for (size_t i = 0; i < Data.lists.size(); ++i) {
            const QString into = QStringLiteral("list%1").arg(i);
            scratch.mkdir(into);
            lists << CopyTable(Data.lists[i].imported, scratch.filePath(into));
        }
        state.ResumeTiming();
        const std::map<QString, double> r = Cold({key}, table, lists);
        const double first = r.at(key + QStringLiteral("_ms"));
        rows = r.at(key + QStringLiteral("_rows"));
        ours += first;
        grep += Grep(q).ms;
        state.SetIterationTime(first / 1e3);
    }
    state.counters["rows"] = rows;
    state.counters["ours_ms"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["grep_ms"] = benchmark::Counter(grep, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = grep > 0 ? ours / grep : 0;
}

// grep reading every text whole: the anchor of a step that touches every record.
Spent GrepEveryLine()
{
    return GrepTexts({QStringLiteral("-F"), QStringLiteral("\t")});
}

// "Show all records" over the table and the lists, in the records' own order, by word (a title
// click) or best score first, with the lists following: what the window takes to show its first
// screen. Another question first, so the rows are made afresh.
void BM_ShowAll(benchmark::State &state, const char *order)
{
    SearchTable &w = Warm();
    const bool byScore = std::string_view(order) == "score";
    const bool byWord = std::string_view(order) == "word";
    int rows = 0;
    double ours = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        state.PauseTiming();
        w.byScore = false;
        w.ask(Data.questions[0]);
        state.ResumeTiming();
        clock.start();
        w.byScore = byScore;
        w.session.setShowAll(true);
        if (byWord)
            w.session.orderBy(WordTable::WordField);
        rows = w.shown();
        ours += double(clock.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        w.byScore = false;
        w.session.setShowAll(false);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    const double grep = GrepEveryLine().ms;
    state.counters["grep_ms"] = grep;
    state.counters["ratio"] =
        grep > 0 && state.iterations() > 0 ? ours / double(state.iterations()) / grep : 0;
}

// A later question's rows best score first, as a click on the Score title orders them.
void BM_LaterByScore(benchmark::State &state, const char *name)
{
    SearchTable &w = Warm();
    const BenchQuestion &q = QuestionNamed(QString::fromLatin1(name));
    const BenchQuestion &other = &q == &Data.questions[0] ? Data.questions[1] : Data.questions[0];
    int rows = 0;
    double ours = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        state.PauseTiming();
        w.byScore = false;
        w.ask(other);
        w.ask(q);
        state.ResumeTiming();
        clock.start();
        w.byScore = true;
        rows = w.shown();
        ours += double(clock.nsecsElapsed()) / 1e6;
    }
    w.byScore = false;
    state.counters["rows"] = rows;
    const double grep = Grep(q).ms;
    state.counters["grep_ms"] = grep;
    state.counters["ratio"] =
        grep > 0 && state.iterations() > 0 ? ours / double(state.iterations()) / grep : 0;
}

int SqliteCount(const QString &table)
{
    QByteArray out;
    Elapsed(QStringLiteral("sqlite3"), {table, QStringLiteral("SELECT count(*) FROM records")}, &out);
    return out.trimmed().toInt();
}

// kwirdel-import making a new table of the list, then the sqlite3 shell importing the same file
// into a new table of two text columns and indexing both: the least a searchable table costs.
void BM_ImportAgainstSqlite(benchmark::State &state)
{
    double ours = 0, shell = 0, oursCpu = 0, shellCpu = 0;
    int oursRows = 0, shellRows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto folder = ScratchFolder();
        const QString table = QDir(folder->path()).filePath(QStringLiteral("kwirdel.db"));
        const QString plain = QDir(folder->path()).filePath(QStringLiteral("plain.db"));
        const QString script = QDir(folder->path()).filePath(QStringLiteral("import.sql"));
        QFile sql(script);
        if (!sql.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the shell's import script");
        sql.write("CREATE TABLE records(Word TEXT, Description TEXT);\n.mode tabs\n.import '" +
                  QFile::encodeName(Data.importSource) +
                  "' records\nCREATE INDEX records_word ON records(Word);\n"
                  "CREATE INDEX records_description ON records(Description);\n");
        sql.close();
        state.ResumeTiming();
        const Spent a = Elapsed(Data.importProgram, Data.importArgs + QStringList{table, Data.importSource});
        const Spent b = Elapsed(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), plain}, nullptr,
                                QStringLiteral("C"), script);
        state.SetIterationTime(a.ms / 1e3);
        ours += a.ms;
        oursCpu += a.cpu;
        shell += b.ms;
        shellCpu += b.cpu;
        state.PauseTiming();
        oursRows = SqliteCount(table);
        shellRows = SqliteCount(plain);
        state.ResumeTiming();
    }
    if (oursRows != shellRows) {
        state.SkipWithError("kwirdel-import and the shell made tables of different sizes");
        return;
    }
    state.counters["rows"] = oursRows;
    state.counters["ours_ms"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["sqlite3_ms"] = benchmark::Counter(shell, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = shell > 0 ? ours / shell : 0;
    state.counters["cpu_ratio"] = shellCpu > 0 ? oursCpu / shellCpu : 0;
}

// The three orders of the word table sorted afresh over every record, as an import does after
// its batch and an opening does without index files; the records as the import stores them.
void BM_SortOrders(benchmark::State &state)
{
    RecordStore::Builder built(WordTable::Fields(), 0);
    QFile text(Data.text);
    if (!text.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the benchmark text");
    qint64 id = 0;
    while (!text.atEnd()) {
        const QList<QByteArray> parts = text.readLine().chopped(1).split('\t');
        const QString word = QString::fromUtf8(parts.value(0)).toUpper();
        built.add(++id, {QString(), word, QString::fromUtf8(parts.value(1))});
    }
    const std::shared_ptr<RecordStore> held = built.build();
    const RecordStore &st = *held;
    for (auto _ : state) {
        for (const TIndexDef &def : WordTable::Indexes()) {
            if (def.options & ixPrimary)
                continue;
            IndexOrder ix = st.makeIndex(def);
            st.sort(ix);
            benchmark::DoNotOptimize(ix.order.data());
        }
    }
    state.counters["rows"] = double(st.byId().size());
}

} // namespace

#define KW_REPEAT(b) (b)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)

int RealTextMain(int argc, char **argv, const std::function<RealTextData()> &make)
{
    if (argc > 2 && std::string_view(argv[1]) == "--cold") {
        Data = make();
        QStringList lists, names;
        int i = 3;
        for (; i + 1 < argc && std::string_view(argv[i]) == "--list"; i += 2)
            lists << QString::fromLocal8Bit(argv[i + 1]);
        for (; i < argc; ++i)
            names << QString::fromLocal8Bit(argv[i]);
        return RunCold(QString::fromLocal8Bit(argv[2]), lists, names);
    }
    QCoreApplication app(argc, argv);
    Data = make();
    KW_REPEAT(benchmark::RegisterBenchmark("BM_SqliteShellReadAll", BM_SqliteShellReadAll)
                  ->UseManualTime()
                  ->Iterations(1));
    const bool lists = !Data.lists.empty();
    if (!lists)
        KW_REPEAT(benchmark::RegisterBenchmark("BM_SqliteApiReadAll", BM_SqliteApiReadAll)
                      ->UseManualTime()
                      ->Iterations(1));
    KW_REPEAT(benchmark::RegisterBenchmark("BM_OpenAgainstSqlite", BM_OpenAgainstSqlite)
                  ->UseManualTime()
                  ->Iterations(1));
    for (const BenchQuestion &q : Data.questions)
        KW_REPEAT(benchmark::RegisterBenchmark((std::string("BM_First/") + q.name).c_str(),
                                               BM_FirstAgainstGrep, q.name)
                      ->UseManualTime()
                      ->Iterations(1));
    benchmark::RegisterBenchmark("BM_Memory", BM_Memory)->Unit(benchmark::kMillisecond)->Iterations(1);
    for (const BenchQuestion &q : Data.questions)
        KW_REPEAT(
            benchmark::RegisterBenchmark((std::string("BM_Later/") + q.name).c_str(), BM_Later, q.name));
    if (lists) {
        for (const char *order : {"records", "word", "score"})
            KW_REPEAT(
                benchmark::RegisterBenchmark((std::string("BM_ShowAll/") + order).c_str(), BM_ShowAll, order)
                    ->Iterations(3));
        // A set count: each asks two questions outside the clock, which would otherwise run
        // thousands of times around a quick sort.
        for (const BenchQuestion &q : Data.questions)
            KW_REPEAT(benchmark::RegisterBenchmark((std::string("BM_LaterByScore/") + q.name).c_str(),
                                                   BM_LaterByScore, q.name)
                          ->Iterations(20));
    }
    // Each copies the imported table first: a few runs show it.
    for (const BenchQuestion &q : Data.questions)
        benchmark::RegisterBenchmark((std::string("BM_FirstAfterImport/") + q.name).c_str(),
                                     BM_FirstAfterImport, q.name)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    // The import of one text and its sorting tell nothing of the lists.
    if (!lists) {
        benchmark::RegisterBenchmark("BM_SortOrders", BM_SortOrders)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark("BM_ImportAgainstSqlite", BM_ImportAgainstSqlite)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    warm.reset();
    return 0;
}
