#include "common/Matchers.h"
#include "common/TextUtils.h"
#include "store/FilterCache.h"
#include "store/SearchLists.h"
#include "store/TTableDBF.h"
#include "store/TableFile.h"
#include "support/CoreTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

const QList<TFieldDef> Fields = {{QStringLiteral("Counter"), TFieldType::ftAutoInc, 0, false},
                                 {QStringLiteral("Word"), TFieldType::ftString, 40, false},
                                 {QStringLiteral("Description"), TFieldType::ftString, 80, false}};
constexpr int WordField = 1;
constexpr int ClueField = 2;

const QStringList Clues = {QStringLiteral("a small cat"),
                           QStringLiteral("Cat's cradle, a game"),
                           QStringLiteral("animal of the farm"),
                           QStringLiteral("  spaced   out  "),
                           QString(),
                           QStringLiteral("\u00e9t\u00e9 in the south"),
                           QStringLiteral("small dog (animated)"),
                           QStringLiteral("categories of things"),
                           QStringLiteral("the dog's dinner"),
                           QStringLiteral("a tree of the genus Acer")};

const QStringList Queries = {
    QStringLiteral("cat"),     QStringLiteral("+ca"),           QStringLiteral("small dog"),
    QStringLiteral("+sm +do"), QStringLiteral("\u00e9t\u00e9"), QStringLiteral("+ani"),
    QStringLiteral("dog"),     QStringLiteral("big"),           QStringLiteral("genus tree"),
    QStringLiteral("+anim"),   QStringLiteral("+categ"),        QStringLiteral("+anima +farm")};

const QStringList Patterns = {QStringLiteral("W*"), QStringLiteral("CAT"), QStringLiteral("N*W"),
                              QStringLiteral("***"), QStringLiteral("W1")};

// The search window's promise for a pattern: its length, and its fixed characters among the first
// four.
TTableDBF::TFilterHint PatternHint(const QString &pattern)
{
    return PatternHintFor(WordField, pattern);
}

void MakeTable(const QString &path, const QStringList &clues)
{
    TTableDBF t;
    t.setTableName(path);
    t.fieldDefs() = Fields;
    t.indexDefs() = {{QString(), QStringLiteral("Counter"), ixPrimary}};
    t.createTable();
    t.addIndex(QStringLiteral("byWord"), QStringLiteral("Word"), ixCaseInsensitive);
    t.addIndex(QStringLiteral("byDescription"), QStringLiteral("Description"), ixCaseInsensitive);
    t.open();
    int n = 0;
    for (const QString &clue : clues)
        t.appendRecord({QVariant(), QStringLiteral("W%1").arg(n++), clue});
    t.flushBuffers();
}

// Opens the table, asks a pattern and a clue question with the hints the search window gives,
// and closes it: the last table object to close the file writes the kept lists.
void AskOnce(const QString &path)
{
    {
        TTableDBF t;
        t.setTableName(path);
        t.setIndexName(QStringLiteral("byWord"));
        t.open();
        t.setOnFilterHint([](const TTableDBF &) { return PatternHint(QStringLiteral("W*")); });
        t.setFiltered(true);
        t.setOnFilterRecord([](TTableDBF &table, bool &accept) {
            accept = MatchPattern(QStringLiteral("W*"), table.fieldText(WordField));
        });
    }
    TTableDBF t;
    t.setTableName(path);
    t.setIndexName(QStringLiteral("byDescription"));
    t.open();
    const ClueMatcher m(QStringLiteral("cat"), true);
    t.setOnFilterHint([&](const TTableDBF &) {
        return TTableDBF::TFilterHint{{ClueBitsCheck{ClueField, m.requiredSignature(), m.requiredDetail()}}};
    });
    t.setFiltered(true);
    t.setOnFilterRecord(
        [&](TTableDBF &table, bool &accept) { accept = m.matches(table.fieldView(ClueField)); });
    t.close();
}

void Exec(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

QByteArray Read(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Every pattern, in the word order, gives what the plain matcher gives on the words, and what the
// pass knows of a word is what its text says.
void ExpectPlainPatterns(const QString &path, const char *state)
{
    TTableDBF t;
    t.setTableName(path);
    t.setIndexName(QStringLiteral("byWord"));
    t.open();
    QStringList words;
    for (t.first(); !t.eof(); t.next())
        words << t.fieldText(WordField);
    for (const QString &pattern : Patterns) {
        t.setOnFilterHint([&](const TTableDBF &) { return PatternHint(pattern); });
        t.setFiltered(true);
        t.setOnFilterRecord([&](TTableDBF &table, bool &accept) {
            const QString text = table.fieldText(WordField);
            EXPECT_EQ(table.fieldLength(WordField), text.size()) << state << " on '" << qPrintable(text);
            EXPECT_EQ(table.fieldHead(WordField), TTableDBF::HeadOf(text))
                << state << " on '" << qPrintable(text);
            accept = MatchPattern(pattern, text);
        });
        QStringList expected;
        for (const QString &w : words) {
            if (MatchPattern(pattern, w))
                expected << w;
        }
        QStringList shown;
        for (t.first(); !t.eof(); t.next())
            shown << t.fieldText(WordField);
        EXPECT_EQ(shown, expected) << state << ": '" << qPrintable(pattern) << "'";
        t.setOnFilterRecord({});
        t.setFiltered(false);
    }
}

// Every clue question, in the clue order, gives what the plain matcher gives on the texts, and every
// kept signature the pass reads is the one of the record's text.
void ExpectPlainClues(const QString &path, const QStringList &queries, const char *state)
{
    TTableDBF t;
    t.setTableName(path);
    t.setIndexName(QStringLiteral("byDescription"));
    t.open();
    QStringList texts;
    for (t.first(); !t.eof(); t.next())
        texts << t.fieldText(ClueField);
    for (const QString &q : queries) {
        const ClueMatcher m(q, true);
        t.setOnFilterHint([&](const TTableDBF &) {
            return TTableDBF::TFilterHint{
                {ClueBitsCheck{ClueField, m.requiredSignature(), m.requiredDetail()}}};
        });
        t.setFiltered(true);
        t.setOnFilterRecord([&](TTableDBF &table, bool &accept) {
            const QString text = table.fieldText(ClueField);
            EXPECT_EQ(table.fieldSignature(ClueField), ClueSignature(text))
                << state << " on '" << qPrintable(text);
            accept = MatchClue(q, text, true);
        });
        QStringList expected;
        for (const QString &text : texts) {
            if (MatchClue(q, text, true))
                expected << text;
        }
        QStringList shown;
        for (t.first(); !t.eof(); t.next())
            shown << t.fieldText(ClueField);
        EXPECT_EQ(shown, expected) << state << ": '" << qPrintable(q) << "'";
        t.setOnFilterRecord({});
        t.setFiltered(false);
    }
}

void ExpectPlainResults(const QString &path, const char *state)
{
    ExpectPlainPatterns(path, state);
    ExpectPlainClues(path, Queries, state);
}

// A table whose signatures were kept by an earlier run.
struct KeptTable {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("kwirdel.db"));
    QString cache = FilterCache::FileName(dir.filePath(QStringLiteral("kwirdel")));

    explicit KeptTable(const QStringList &clues)
    {
        MakeTable(path, clues);
        AskOnce(path);
    }
};

TEST(FilterCacheFile, ClosingAfterAClueQuestionKeepsTheSignatures)
{
    const KeptTable t(Clues);
    EXPECT_TRUE(QFile::exists(t.cache));
    ExpectPlainResults(t.path, "kept");
}

// However the file came to differ from the records, a question gives what the texts say.
TEST(FilterCacheFile, AStaleOrDamagedFileNeverChangesAResult)
{
    // The same keys and as many records, other texts.
    QStringList otherClues;
    for (qsizetype i = 0; i < Clues.size(); ++i)
        otherClues << QStringLiteral("nothing alike %1").arg(i);
    const KeptTable other(otherClues);
    const QByteArray foreign = Read(other.cache);
    ASSERT_FALSE(foreign.isEmpty());

    struct Case {
        const char *state;
        std::function<void(const KeptTable &)> spoil;
    };
    const Case cases[] = {
        {"texts changed by another program",
         [](const KeptTable &t) {
             Exec(t.path,
                  "UPDATE records SET Description = 'a big dog' WHERE Counter = 1;"
                  "UPDATE records SET Description = 'genus of small cats' WHERE Counter = 10;"
                  "DELETE FROM records WHERE Counter = 3;"
                  "INSERT INTO records (Counter, Word, Description) VALUES (40, 'NEW', 'small tree');");
         }},
        {"a word changed, the clue kept",
         [](const KeptTable &t) { Exec(t.path, "UPDATE records SET Word = 'CAT' WHERE Counter = 2;"); }},
        {"missing", [](const KeptTable &t) { QFile::remove(t.cache); }},
        {"emptied", [](const KeptTable &t) { Write(t.cache, QByteArray()); }},
        {"cut short",
         [](const KeptTable &t) {
             const QByteArray b = Read(t.cache);
             Write(t.cache, b.left(b.size() / 2));
         }},
        {"random bytes",
         [](const KeptTable &t) {
             QByteArray b = Read(t.cache);
             for (qsizetype i = 0; i < b.size(); ++i)
                 b[i] = char((i * 7919 + 13) & 0xFF);
             Write(t.cache, b);
         }},
        {"kept values changed",
         [](const KeptTable &t) {
             // Past a header of 32 bytes and the records' keys and hashes come the three lists
             // (signatures, details, shapes), each a head of 8 bytes and a value per record:
             // every value gets a byte changed.
             QByteArray b = Read(t.cache);
             const qsizetype n = Clues.size();
             ASSERT_EQ(b.size(), 32 + 16 * n + 3 * (8 + 8 * n) + 8) << "the layout this case spoils";
             for (qsizetype list = 0; list < 3; ++list) {
                 for (qsizetype r = 0; r < n; ++r) {
                     const qsizetype at = 32 + 16 * n + list * (8 + 8 * n) + 8 + 8 * r;
                     b[at] = char(b[at] ^ 0x5A);
                 }
             }
             Write(t.cache, b);
         }},
        {"copied from another table", [&](const KeptTable &t) { Write(t.cache, foreign); }},
    };
    for (const Case &c : cases) {
        const KeptTable t(Clues);
        ASSERT_TRUE(QFile::exists(t.cache)) << c.state;
        c.spoil(t);
        ExpectPlainResults(t.path, c.state);
        // The next start is right too, whatever closing wrote.
        ExpectPlainResults(t.path, c.state);
    }
}

// A table big enough to be read on two processors (its records hashed in two halves, the kept lists
// read beside the index files) answers as a plain reading does.
TEST(FilterCacheFile, ABigTableReadSideBySideGivesThePlainResults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kwirdel.db"));
    MakeTable(path, Clues);
    Exec(path, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 66000) "
               "INSERT INTO records(Word, Description) SELECT 'W' || (i % 97), CASE i % 3 "
               "WHEN 0 THEN 'a small cat ' || i WHEN 1 THEN '\xc3\xa9t\xc3\xa9 dog ' || i "
               "ELSE 'cut short\xe2\x80\xa6 ' || i END FROM n");
    AskOnce(path);
    Exec(path, "UPDATE records SET Description = 'the dog sat' WHERE Counter % 1000 = 7");
    TTableDBF t;
    t.setTableName(path);
    t.open();
    ASSERT_EQ(t.recordCount(), 66000 + Clues.size());
    t.close();
    ExpectPlainClues(path, {QStringLiteral("dog sat"), QStringLiteral("+sho")}, "a big table");
}

// A store of the clues as a load makes it, keys counted from `firstId`.
std::shared_ptr<RecordStore> StoreOf(const QStringList &clues, qint64 firstId,
                                     QList<TFieldDef> fields = Fields)
{
    RecordStore::Builder built(std::move(fields), 0);
    for (qsizetype i = 0; i < clues.size(); ++i)
        built.add(firstId + i, {QString(), QStringLiteral("W"), clues.at(i)});
    return built.build();
}

// Writes the file of a store of the clues with every list made.
constexpr int AllKinds = int(SearchLists::KindCount);

void SaveAllLists(const QString &base)
{
    auto written = StoreOf(Clues, 1);
    for (size_t kind = 0; kind < SearchLists::KindCount; ++kind)
        written->search().of(SearchLists::Kind(kind), ClueField);
    FilterCache::Save(base, *written);
}

// The file is used when it matches, record by record, and a changed record's values are made
// from its text.
TEST(FilterCacheRecords, ValuesOfUnchangedRecordsAreReadAndOthersComputed)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("t"));
    SaveAllLists(base);

    struct Case {
        const char *state;
        QStringList clues;
        qint64 firstId;
        int lists;  // what Load reports
        bool whole; // every value taken from the file
    };
    QStringList changed = Clues;
    changed[3] = QStringLiteral("small dog");
    changed.append(QStringLiteral("one more"));
    const Case cases[] = {
        {"the same records", Clues, 1, AllKinds, true},
        {"one changed, one added", changed, 1, AllKinds, false},
        {"other keys", Clues, 100, AllKinds, false},
        {"no records", {}, 1, 0, false},
    };
    for (const Case &c : cases) {
        auto loaded = StoreOf(c.clues, c.firstId);
        EXPECT_EQ(FilterCache::Load(base, *loaded), c.lists) << c.state;
        // Only a file that held every record as it is counts as written: closing leaves it be.
        EXPECT_EQ(loaded->search().savedRevision() == loaded->revision(), c.whole) << c.state;
        if (c.lists == 0)
            continue;
        ASSERT_GT(loaded->search().lists(SearchLists::Signatures).size(), size_t(ClueField)) << c.state;
        ASSERT_GT(loaded->search().lists(SearchLists::Details).size(), size_t(ClueField)) << c.state;
        ASSERT_EQ(loaded->search().lists(SearchLists::Signatures)[ClueField].size(), size_t(c.clues.size()))
            << c.state;
        // A whole file is read where it lies; any other is copied, with the changed values made.
        EXPECT_EQ(loaded->search().lists(SearchLists::Signatures)[ClueField].inPlace(), c.whole) << c.state;
        EXPECT_EQ(loaded->search().lists(SearchLists::LetterFacts)[ClueField].inPlace(), c.whole) << c.state;
        for (qsizetype i = 0; i < c.clues.size(); ++i) {
            EXPECT_EQ(loaded->search().lists(SearchLists::Signatures)[ClueField][size_t(i)],
                      ClueSignature(c.clues.at(i)))
                << c.state << " " << i;
            EXPECT_EQ(loaded->search().lists(SearchLists::Details)[ClueField][size_t(i)],
                      ClueDetailSignature(c.clues.at(i)))
                << c.state << " " << i;
            EXPECT_EQ(loaded->search().lists(SearchLists::Shapes)[ClueField][size_t(i)],
                      SearchLists::ShapeOf(c.clues.at(i)))
                << c.state << " " << i;
            EXPECT_EQ(loaded->search().lists(SearchLists::AnagramKeys)[ClueField][size_t(i)],
                      AnagramKey(c.clues.at(i)))
                << c.state << " " << i;
            EXPECT_EQ(loaded->search().lists(SearchLists::LetterFacts)[ClueField][size_t(i)],
                      SearchLists::LetterFactsOf(c.clues.at(i)))
                << c.state << " " << i;
        }
    }
    // A layout that is not the file's: nothing is taken.
    QList<TFieldDef> wide = Fields;
    wide[2].size = 120;
    auto wider = StoreOf(Clues, 1, wide);
    EXPECT_EQ(FilterCache::Load(base, *wider), 0);
}

// Lists read where they lie in the file stay right when the file is replaced under them (as
// another program closing the table replaces it), and become the store's own, with the values
// they held, once a record is added.
TEST(FilterCacheRecords, ListsReadInPlaceOutliveTheirFileAndTakeNewRecords)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("t"));
    SaveAllLists(base);
    auto loaded = StoreOf(Clues, 1);
    ASSERT_EQ(FilterCache::Load(base, *loaded), AllKinds);
    ASSERT_TRUE(loaded->search().lists(SearchLists::Details)[ClueField].inPlace());

    QStringList other = Clues;
    std::reverse(other.begin(), other.end());
    auto replacing = StoreOf(other, 1);
    replacing->search().signaturesOf(ClueField);
    replacing->search().detailsOf(ClueField);
    FilterCache::Save(base, *replacing);
    ASSERT_NE(Read(FilterCache::FileName(base)).size(), 0);

    const QString added = QStringLiteral("a dog of the farm");
    const qint64 key[] = {100};
    loaded->add(key, {{QString(), QStringLiteral("W"), added}});
    QStringList all = Clues;
    all << added;
    for (size_t kind = 0; kind < SearchLists::KindCount; ++kind) {
        const KeptList &list = loaded->search().lists(SearchLists::Kind(kind))[ClueField];
        EXPECT_FALSE(list.inPlace());
        ASSERT_EQ(list.size(), size_t(all.size()));
    }
    for (qsizetype i = 0; i < all.size(); ++i) {
        const size_t s = size_t(i);
        EXPECT_EQ(loaded->search().lists(SearchLists::Signatures)[ClueField][s], ClueSignature(all.at(i)))
            << i;
        EXPECT_EQ(loaded->search().lists(SearchLists::Details)[ClueField][s], ClueDetailSignature(all.at(i)))
            << i;
        EXPECT_EQ(loaded->search().lists(SearchLists::Shapes)[ClueField][s], SearchLists::ShapeOf(all.at(i)))
            << i;
        EXPECT_EQ(loaded->search().lists(SearchLists::AnagramKeys)[ClueField][s], AnagramKey(all.at(i))) << i;
        EXPECT_EQ(loaded->search().lists(SearchLists::LetterFacts)[ClueField][s],
                  SearchLists::LetterFactsOf(all.at(i)))
            << i;
    }
}

// A pipe in the kept file's place, or a link to one, is no kept file: the opening neither waits
// on it nor takes anything from it.
TEST(FilterCacheRecords, APipeInTheFilesPlaceIsPassedOver)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("t"));
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const bool link : {false, true}) {
        const QString name = FilterCache::FileName(base);
        QFile::remove(name);
        if (link)
            ASSERT_TRUE(QFile::link(pipe, name));
        else
            ASSERT_EQ(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
        auto loaded = StoreOf(Clues, 1);
        EXPECT_EQ(FilterCache::Load(base, *loaded), 0) << (link ? "link" : "pipe");
        EXPECT_TRUE(loaded->search().lists(SearchLists::Signatures).empty()) << (link ? "link" : "pipe");
    }
}

// The sum a file ends with, over the 8-byte words before it, as the file is written.
quint64 FileSum(const QByteArray &bytes)
{
    quint64 h = 0x4b574643;
    for (qsizetype i = 0; i + 16 <= bytes.size(); i += 8) {
        quint64 v;
        std::memcpy(&v, bytes.constData() + i, 8);
        h = ((h << 5) | (h >> 59)) ^ (v * 0xC2B2AE3D27D4EB4Full);
    }
    return h;
}

// A file whose lists another version of the program wrote may hold other bits under the same
// names: it is ignored even when it is whole.
TEST(FilterCacheRecords, AFileOfAnotherVersionIsIgnored)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("t"));
    SaveAllLists(base);
    const QByteArray saved = Read(FilterCache::FileName(base));
    ASSERT_GT(saved.size(), 40);
    // The header starts with the magic number and the version, 4 bytes each.
    quint32 version = 0;
    std::memcpy(&version, saved.constData() + 4, 4);
    struct Case {
        const char *state;
        int shift; // of the version
        int lists; // what Load reports
    };
    const Case cases[] = {
        {"as written", 0, AllKinds}, {"an older version", -1, 0}, {"a newer version", 1, 0}};
    for (const Case &c : cases) {
        QByteArray b = saved;
        const quint32 v = version + quint32(c.shift);
        std::memcpy(b.data() + 4, &v, 4);
        const quint64 sum = FileSum(b);
        std::memcpy(b.data() + b.size() - 8, &sum, 8);
        Write(FilterCache::FileName(base), b);
        auto loaded = StoreOf(Clues, 1);
        EXPECT_EQ(FilterCache::Load(base, *loaded), c.lists) << c.state;
        const bool detailsRead = loaded->search().lists(SearchLists::Details).size() > size_t(ClueField) &&
                                 !loaded->search().lists(SearchLists::Details)[ClueField].empty();
        EXPECT_EQ(detailsRead, c.lists != 0) << c.state;
    }
}

} // namespace

// The hash that says a kept value still belongs to its record: any one character changed, at any
// place of a text held a byte a character (on either page) or in UTF-16, gives another hash; the same texts
// give the same hash however they were put in.
TEST(FilterCacheRecords, RecordHashSeesEveryCharacterInEitherWidth)
{
    const auto hashOf = [](const QString &word, const QString &clue) {
        RecordStore::Builder built(Fields, 0);
        built.add(7, {QString(), word, clue});
        return FilterCache::RecordHash(built.records(), 0);
    };
    const QString base = QStringLiteral("abcdefghijklmnopqrstu");
    for (qsizetype length = 1; length <= base.size(); ++length) {
        const QString text = base.left(length);
        const quint64 was = hashOf(text, text);
        for (qsizetype at = 0; at < length; ++at) {
            for (const QChar other :
                 {QChar(u'Z'), QChar(0x00E9), QChar(0x0141), QChar(0x0100 | text.at(at).unicode())}) {
                QString changed = text;
                changed[at] = other;
                EXPECT_NE(hashOf(changed, text), was) << length << " " << at << " " << int(other.unicode());
                EXPECT_NE(hashOf(text, changed), was) << length << " " << at << " " << int(other.unicode());
            }
        }
    }
    EXPECT_NE(hashOf(QStringLiteral("AB"), QStringLiteral("C")),
              hashOf(QStringLiteral("A"), QStringLiteral("BC")));
    // The same bytes on the two byte pages stand for other texts.
    EXPECT_NE(hashOf(QStringLiteral("\u00a3\u00f3d\u00bc"), QStringLiteral("x")),
              hashOf(QStringLiteral("\u0141\u00f3d\u017a"), QStringLiteral("x")));

    // As the loader puts them in: ASCII bytes straight from the file.
    RecordStore::Builder read(Fields, 0);
    const QByteArray word("CAT"), clue("a small cat, tame");
    const RecordStore::NewText texts[] = {{word.constData(), nullptr, word.size(), NarrowText::Page::Latin},
                                          {clue.constData(), nullptr, clue.size(), NarrowText::Page::Latin}};
    read.add(7, texts);
    EXPECT_EQ(FilterCache::RecordHash(read.records(), 0),
              hashOf(QString::fromLatin1(word), QString::fromLatin1(clue)));
}
