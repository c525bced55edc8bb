// A kept file read in place while another program cuts it short or writes into it: the program
// goes on, and every question gives what the records' texts say.
#include "common/ExtendedPattern.h"
#include "common/Matchers.h"
#include "store/FilterCache.h"
#include "store/KeptFile.h"
#include "store/SearchLists.h"
#include "store/TTableDBF.h"
#include "store/TableFile.h"
#include "store/WordTable.h"
#include "store/bdeunit.h"

#include "support/CoreTestSupport.h"
#include "support/FileTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

namespace {

using FileTest::Read;
using FileTest::Write;

constexpr qint64 Page = 4096;

QByteArray NameOf(const QString &name)
{
    return QFile::encodeName(name);
}

// Writes `bytes` over the start of the file, in place, as a program that opens it for writing
// without cutting it does.
void WriteInPlace(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Waits until the system's clock for file times has moved past the file's last change, so that a
// change made now shows in its times.
void AfterLastChange(const QString &name)
{
    struct stat info = {};
    ASSERT_EQ(::stat(NameOf(name).constData(), &info), 0);
    const auto later = [](const timespec &a, const timespec &b) {
        return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
    };
    timespec now = {};
    do {
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    } while (!later(now, info.st_mtim) || !later(now, info.st_ctim));
}

// A byte read as the program reads a kept value: from the mapping, at once.
uchar ReadAt(const KeptFile &file, qint64 at)
{
    return static_cast<const volatile uchar *>(file.data())[at];
}

// ---------------------------------------------------------------------------------------------
// The file alone.

struct MappedFile {
    QTemporaryDir dir;
    QString name = dir.filePath(QStringLiteral("kwirdel.xsg"));
    QByteArray bytes;

    MappedFile()
    {
        for (qint64 i = 0; i < 6 * Page; ++i)
            bytes += char('a' + i % 23);
        Write(name, bytes);
        AfterLastChange(name);
    }
};

TEST(KeptFileGuard, AReadPastTheEndOfAFileCutShortFindsZerosAndTellsTheChange)
{
    for (const qint64 cut : {qint64(0), qint64(100), 2 * Page}) {
        const MappedFile f;
        const KeptFile file(f.name, 1);
        ASSERT_NE(file.data(), nullptr);
        ASSERT_EQ(file.size(), f.bytes.size());
        EXPECT_EQ(ReadAt(file, 4 * Page), uchar(f.bytes[4 * Page])) << cut;
        ASSERT_FALSE(file.changed()) << cut;
        file.release();
        ASSERT_EQ(::truncate(NameOf(f.name).constData(), cut), 0);
        EXPECT_EQ(ReadAt(file, 4 * Page), 0) << cut;
        EXPECT_TRUE(file.changed()) << cut;
        // Nothing of the mapping is read from the file any longer.
        EXPECT_EQ(ReadAt(file, 0), 0) << cut;
        EXPECT_EQ(ReadAt(file, f.bytes.size() - 1), 0) << cut;
    }
}

TEST(KeptFileGuard, TellsEveryChangeOfItsBytesButNotARenameOverItOrALink)
{
    const struct {
        const char *state;
        std::function<void(const MappedFile &)> change;
        bool changed;
    } cases[] = {
        {"left alone", [](const MappedFile &) {}, false},
        {"replaced by rename",
         [](const MappedFile &f) {
             Write(f.name + QStringLiteral(".new"), QByteArray(f.bytes.size(), 'z'));
             ASSERT_EQ(
                 ::rename(NameOf(f.name + QStringLiteral(".new")).constData(), NameOf(f.name).constData()),
                 0);
         },
         false},
        {"given a second name",
         [](const MappedFile &f) {
             ASSERT_EQ(::link(NameOf(f.name).constData(), NameOf(f.name + QStringLiteral(".2")).constData()),
                       0);
         },
         false},
        {"a byte written in place", [](const MappedFile &f) { WriteInPlace(f.name, QByteArray(1, 'a')); },
         true},
        {"emptied and written again with the same bytes", [](const MappedFile &f) { Write(f.name, f.bytes); },
         true},
        {"grown", [](const MappedFile &f) { Write(f.name, f.bytes + "more"); }, true},
        {"cut short", [](const MappedFile &f) { ASSERT_EQ(::truncate(NameOf(f.name).constData(), Page), 0); },
         true},
        {"written in place, its times set back",
         [](const MappedFile &f) {
             struct stat before = {};
             ASSERT_EQ(::stat(NameOf(f.name).constData(), &before), 0);
             WriteInPlace(f.name, QByteArray(8, 'q'));
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, NameOf(f.name).constData(), times, 0), 0);
         },
         true},
    };
    for (const auto &c : cases) {
        const MappedFile f;
        const KeptFile file(f.name, 1);
        ASSERT_NE(file.data(), nullptr) << c.state;
        c.change(f);
        EXPECT_EQ(file.changed(), c.changed) << c.state;
        // Asked again, it says the same.
        EXPECT_EQ(file.changed(), c.changed) << c.state;
        if (!c.changed) {
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(file.data()), int(file.size())), f.bytes)
                << c.state;
        }
    }
}

// The handler stands in only for the kept files' mappings: any other fault ends the program as
// before (or goes to the handler that was there before it).
TEST(KeptFileGuardDeathTest, AFaultElsewhereStillEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const MappedFile f;
    const KeptFile kept(f.name, 1);
    ASSERT_NE(kept.data(), nullptr);
    const QString other = f.dir.filePath(QStringLiteral("other"));
    Write(other, f.bytes);
    EXPECT_DEATH(
        {
            const int fd = ::open(NameOf(other).constData(), O_RDONLY);
            void *at = ::mmap(nullptr, size_t(f.bytes.size()), PROT_READ, MAP_SHARED, fd, 0);
            if (at != MAP_FAILED && ::truncate(NameOf(other).constData(), 0) == 0)
                static_cast<const volatile uchar *>(at)[3 * Page];
            ::fprintf(stderr, "still running\n");
            std::exit(0);
        },
        "");
}

// ---------------------------------------------------------------------------------------------
// A word table whose kept file is read in place by a running program.

constexpr int WordField = 1;
constexpr int ClueField = 2;

const QString Letters = QStringLiteral("CATODGSW");
const QStringList Vocabulary = {QStringLiteral("wood"),   QStringLiteral("small"),  QStringLiteral("cat"),
                                QStringLiteral("dog"),    QStringLiteral("tree"),   QStringLiteral("hard"),
                                QStringLiteral("cart"),   QStringLiteral("timber"), QStringLiteral("deed"),
                                QStringLiteral("summer"), QStringLiteral("stone")};

// Record i of a table of `kind`: words of three to seven letters of a few, clues of a few words.
// Every clue of a table of the kind `WoodEverywhere` holds "wood".
enum class Texts { Some, Other, WoodEverywhere };

QString WordOf(int i, Texts kind)
{
    quint32 x = quint32(i) * 2654435761u + (kind == Texts::Other ? 977u : 0u);
    const int length = 3 + int((x >> 7) % 5);
    QString word;
    for (int k = 0; k < length; ++k) {
        x = x * 1103515245u + 12345u;
        word += Letters[int((x >> 16) % quint32(Letters.size()))];
    }
    return word;
}

QString ClueOf(int i, Texts kind)
{
    const quint32 x = quint32(i) * 40503u + (kind == Texts::Other ? 7u : 0u);
    const QString &a = Vocabulary[int(x % quint32(Vocabulary.size()))];
    const QString &b = Vocabulary[int((x / 11) % quint32(Vocabulary.size()))];
    return kind == Texts::WoodEverywhere ? a + QStringLiteral(" wood ") + b
                                         : QStringLiteral("a ") + a + QStringLiteral(" of ") + b;
}

// A table in a folder of its own with its kept file written whole: every list of the clues and
// of the words, so that each kind of question reads some of them in place.
struct KeptTable {
    QTemporaryDir dir;
    QString db = dir.filePath(WordTable::FileName);
    QString xsg = FilterCache::FileName(dir.filePath(QStringLiteral("kwirdel")));

    KeptTable(int records, Texts kind)
    {
        TTableDBF t;
        TFieldSpecs specs;
        SetWordTableFieldSpecs(specs);
        CreateTableFromSpec(t, db, QString(), specs);
        AddSecondaryIndexes(t);
        t.open();
        QList<QVariantList> rows;
        for (int i = 0; i < records; ++i)
            rows << QVariantList{QVariant(), WordOf(i, kind), ClueOf(i, kind)};
        t.appendRecords(rows);
        t.keepSearchData(ClueField, WordField);
        t.close();
    }
};

// Whether the open table's lists are read in place from its kept file.
bool ReadInPlace(const QString &db)
{
    const auto file = TableFile::acquire(db, false, {});
    const auto &shapes = file->store()->search().lists(SearchLists::Shapes);
    const auto &details = file->store()->search().lists(SearchLists::Details);
    return shapes.size() > size_t(WordField) && shapes[WordField].inPlace() &&
           details.size() > size_t(ClueField) && details[ClueField].inPlace();
}

enum class Ask { Pattern, Clue, Anagram, Letters };

const struct Question {
    Ask kind;
    const char *query;
} Questions[] = {{Ask::Pattern, "C*T"}, {Ask::Pattern, "D**S*"}, {Ask::Pattern, "****"},
                 {Ask::Clue, "wood"},   {Ask::Clue, "+sm +ca"},  {Ask::Anagram, "TAC"},
                 {Ask::Anagram, "*OD"}, {Ask::Letters, "C%T"},   {Ask::Letters, "%S"}};

// The search window's promise for a question.
TTableDBF::TFilterHint HintOf(Ask kind, const QString &query)
{
    switch (kind) {
    case Ask::Pattern:
        return PatternHintFor(WordField, query);
    case Ask::Clue:
        return ClueHintFor(ClueField, query);
    case Ask::Letters:
        return LettersHintFor(WordField, query);
    case Ask::Anagram:
        break;
    }
    return AnagramHintFor(WordField, query);
}

std::function<bool(const QString &word, const QString &clue)> MatcherOf(Ask kind, const QString &query)
{
    switch (kind) {
    case Ask::Pattern:
        return [m = PatternMatcher(query)](const QString &word, const QString &) { return m.matches(word); };
    case Ask::Clue:
        return
            [m = ClueMatcher(query, true)](const QString &, const QString &clue) { return m.matches(clue); };
    case Ask::Anagram:
        return [m = AnagramMatcher(query)](const QString &word, const QString &) { return m.matches(word); };
    case Ask::Letters:
        break;
    }
    return [m = std::make_shared<ExtendedPatternMatcher>(query, false)](
               const QString &word, const QString &) { return m->matches(word); };
}

// The records a question finds through the table object, in the order `order`, and those a plain
// test of every record's texts finds.
struct Answer {
    QStringList found;
    QStringList plain;
};

// `during` runs at the first record the filter is asked about.
Answer AskTable(TTableDBF &t, Ask kind, const QString &query, const QString &order,
                const std::function<void()> &during = {})
{
    t.setOnFilterRecord({});
    t.setFiltered(false);
    t.setOnFilterHint({});
    t.setIndexName(order);
    const auto accepts = MatcherOf(kind, query);
    const auto row = [&](const TTableDBF &table) {
        return table.fieldText(WordField) + u'|' + table.fieldText(ClueField);
    };
    Answer a;
    for (t.first(); !t.eof(); t.next()) {
        if (accepts(t.fieldText(WordField), t.fieldText(ClueField)))
            a.plain << row(t);
    }
    bool first = true;
    t.setOnFilterHint([&](const TTableDBF &) { return HintOf(kind, query); });
    t.setOnFilterRecord([&](TTableDBF &table, bool &accept) {
        if (first && during)
            during();
        first = false;
        accept = accepts(table.fieldText(WordField), table.fieldText(ClueField));
    });
    t.setFiltered(true);
    for (t.first(); !t.eof(); t.next())
        a.found << row(t);
    t.setOnFilterRecord({});
    t.setFiltered(false);
    t.setOnFilterHint({});
    return a;
}

// Every question, on a table object of its own (so that nothing it lays out is left from an
// earlier one), gives the records the plain test gives, in the word and in the clue order.
void ExpectRightAnswers(const QString &db, const std::string &state)
{
    TTableDBF t;
    t.setTableName(db);
    ASSERT_NO_THROW(t.open()) << state;
    for (const QString &order : {WordTable::ByWord, WordTable::ByDescription}) {
        for (const Question &q : Questions) {
            const Answer a = AskTable(t, q.kind, QString::fromLatin1(q.query), order);
            ASSERT_FALSE(a.plain.isEmpty()) << "a question that finds nothing tells nothing: " << q.query;
            EXPECT_EQ(a.found, a.plain) << state << ": " << q.query << " by " << order.toStdString();
        }
    }
}

// The kept file of a table as another program changes it between two questions.
struct Change {
    const char *state;
    std::function<void(const QString &xsg, const QByteArray &foreign)> make;
    bool stillReadInPlace; // the file the program reads is still the one it checked
};

const Change Changes[] = {
    {"cut short",
     [](const QString &xsg, const QByteArray &) {
         ASSERT_EQ(::truncate(NameOf(xsg).constData(), QFile(xsg).size() / 3), 0);
     },
     false},
    {"emptied",
     [](const QString &xsg, const QByteArray &) { ASSERT_EQ(::truncate(NameOf(xsg).constData(), 0), 0); },
     false},
    {"emptied and written again with the same bytes",
     [](const QString &xsg, const QByteArray &) { Write(xsg, Read(xsg)); }, false},
    {"written over in place with another table's file of the same size",
     [](const QString &xsg, const QByteArray &foreign) {
         ASSERT_EQ(QFile(xsg).size(), foreign.size());
         WriteInPlace(xsg, foreign);
     },
     false},
    {"its lists' bits flipped in place",
     [](const QString &xsg, const QByteArray &) {
         // Past the header, the records' keys and checks: the lists, up to the checksum.
         QByteArray b = Read(xsg);
         quint64 records = 0;
         std::memcpy(&records, b.constData() + 16, 8);
         for (qsizetype at = 32 + 16 * qsizetype(records); at + 8 < b.size(); ++at)
             b[at] = char(b[at] ^ 0x25);
         WriteInPlace(xsg, b);
     },
     false},
    {"replaced by rename with another table's file",
     [](const QString &xsg, const QByteArray &foreign) {
         Write(xsg + QStringLiteral(".new"), foreign);
         ASSERT_EQ(::rename(NameOf(xsg + QStringLiteral(".new")).constData(), NameOf(xsg).constData()), 0);
     },
     true},
};

TEST(KeptFileChangedWhileOpen, BetweenTwoQuestionsTheProgramGoesOnAndAnswersAsTheTextsSay)
{
    constexpr int Records = 3000;
    const KeptTable foreignTable(Records, Texts::Other);
    const QByteArray foreign = Read(foreignTable.xsg);
    for (const Change &c : Changes) {
        const KeptTable t(Records, Texts::Some);
        ASSERT_GT(QFile(t.xsg).size(), 40 * Page) << "a file of many pages";
        TTableDBF holder;
        holder.setTableName(t.db);
        ASSERT_NO_THROW(holder.open());
        ASSERT_TRUE(ReadInPlace(t.db)) << c.state;
        ExpectRightAnswers(t.db, std::string(c.state) + ", before");
        AfterLastChange(t.xsg);
        c.make(t.xsg, foreign);
        ExpectRightAnswers(t.db, c.state);
        EXPECT_EQ(ReadInPlace(t.db), c.stillReadInPlace) << c.state;
        // A record added takes the lists into memory, from what their file holds.
        holder.appendRecord({QVariant(), QStringLiteral("COAT"), QStringLiteral("a small cat of wood")});
        ExpectRightAnswers(t.db, std::string(c.state) + ", a record added");
        ASSERT_NO_THROW(holder.close()) << c.state;
        // Whatever closing wrote, the next start answers right too.
        ExpectRightAnswers(t.db, std::string(c.state) + ", opened again");
    }
}

// The file changes while a question runs: what the pass read from it before is trusted no
// further than its last look at the file, and it goes on from the last record it handed on.
TEST(KeptFileChangedWhileOpen, DuringAQuestionTheAnswerIsAsTheTextsSay)
{
    // Every clue holds "wood", so that the clue question lets through more records than one
    // batch of the pass: the file changes while the first batch is handed on.
    constexpr int Records = 10000;
    const KeptTable foreignTable(Records, Texts::Other);
    const QByteArray foreign = Read(foreignTable.xsg);
    for (const Change &c : Changes) {
        if (c.stillReadInPlace)
            continue;
        for (const QString &order : {WordTable::ByWord, WordTable::ByDescription}) {
            const std::string state = std::string(c.state) + " by " + order.toStdString();
            const KeptTable t(Records, Texts::WoodEverywhere);
            TTableDBF table;
            table.setTableName(t.db);
            ASSERT_NO_THROW(table.open());
            ASSERT_TRUE(ReadInPlace(t.db)) << state;
            AfterLastChange(t.xsg);
            const QString wood = QStringLiteral("wood");
            const Answer a = AskTable(table, Ask::Clue, wood, order, [&] { c.make(t.xsg, foreign); });
            ASSERT_EQ(a.plain.size(), Records) << state;
            EXPECT_EQ(a.found, a.plain) << state;
            EXPECT_FALSE(ReadInPlace(t.db)) << state;
            // Asked again, and of another kind.
            const Answer again = AskTable(table, Ask::Clue, wood, order);
            EXPECT_EQ(again.found, again.plain) << state << ", again";
            const Answer pattern = AskTable(table, Ask::Pattern, QStringLiteral("C*T"), order);
            EXPECT_EQ(pattern.found, pattern.plain) << state << ", a pattern";
        }
    }
}

// A record filter that reads the kept values itself, as the clue test reads the signature before
// the text: what it read while the file was spoilt does not make the answer; the pass is made
// again from the texts.
TEST(KeptFileChangedWhileOpen, DuringAQuestionAFilterReadingKeptValuesIsAskedAgain)
{
    constexpr int Records = 10000;
    const KeptTable foreignTable(Records, Texts::Other);
    const QByteArray foreign = Read(foreignTable.xsg);
    const QString wood = QStringLiteral("wood");
    const quint64 required = ClueSignature(wood);
    const ClueMatcher matcher(wood, true);
    for (const Change &c : Changes) {
        if (c.stillReadInPlace)
            continue;
        const KeptTable t(Records, Texts::WoodEverywhere);
        TTableDBF table;
        table.setTableName(t.db);
        ASSERT_NO_THROW(table.open());
        ASSERT_TRUE(ReadInPlace(t.db)) << c.state;
        AfterLastChange(t.xsg);
        table.setIndexName(WordTable::ByDescription);
        bool first = true;
        table.setOnFilterRecord([&](TTableDBF &tt, bool &accept) {
            if (first)
                c.make(t.xsg, foreign);
            first = false;
            accept = (tt.fieldSignature(ClueField) & required) == required &&
                     matcher.matches(tt.fieldView(ClueField));
        });
        table.setFiltered(true);
        EXPECT_EQ(table.recordCount(), Records) << c.state;
    }
}

} // namespace
