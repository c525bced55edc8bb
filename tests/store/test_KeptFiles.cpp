// What the files kept beside a table (index files, kept search data) may never do: be written
// through a link, lend a value that does not follow from the records, outlive a change of their
// meaning, stay damaged, show more than the table, or appear in a folder that takes no files.
#include "common/ExtendedPattern.h"
#include "common/Matchers.h"
#include "store/FilterCache.h"
#include "store/IndexFile.h"
#include "store/SearchLists.h"
#include "store/TTableDBF.h"
#include "store/TableFile.h"
#include "store/WordTable.h"
#include "store/bdeunit.h"

#include "support/CoreTestSupport.h"
#include "support/FileTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>

namespace {

using FileTest::ModeOf;
using FileTest::Read;
using FileTest::Write;

const QList<TFieldDef> Fields = {{QStringLiteral("Counter"), TFieldType::ftAutoInc, 0, false},
                                 {QStringLiteral("Word"), TFieldType::ftString, 40, false},
                                 {QStringLiteral("Description"), TFieldType::ftString, 80, false}};
constexpr int WordField = 1;
constexpr int ClueField = 2;

QByteArray Sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// ---------------------------------------------------------------------------------------------
// The layouts, held: what a kept file says for a fixed small table. A change to what a value of
// the file means changes these bytes; it must come with a new version, or files written before
// it would be taken for files written after.

// Records whose kept values and orders exercise every part: case, accents, punctuation, texts a
// byte a character and in UTF-16, empty ones.
const QStringList FixedWords = {QStringLiteral("Zebra"),
                                QStringLiteral("apple"),
                                QStringLiteral("Apple"),
                                QStringLiteral("\u00e9t\u00e9"),
                                QStringLiteral("ete"),
                                QStringLiteral("O'Neil"),
                                QString(),
                                QStringLiteral("\u0141\u00f3d\u017a"),
                                QStringLiteral("stones"),
                                QStringLiteral("onsets")};
const QStringList FixedClues = {QStringLiteral("a striped horse"),
                                QStringLiteral("Cat's cradle, a game"),
                                QStringLiteral("fruit of the tree"),
                                QStringLiteral("summer in the south"),
                                QString(),
                                QStringLiteral("  spaced   out  "),
                                QStringLiteral("small dog (animated)"),
                                QStringLiteral("city in Poland \u2013 \u0141\u00f3d\u017a"),
                                QStringLiteral("pebbles \u201cand\u201d rocks"),
                                QStringLiteral("starts, beginnings")};

std::shared_ptr<RecordStore> FixedStore()
{
    RecordStore::Builder built(Fields, 0);
    for (qsizetype i = 0; i < FixedWords.size(); ++i)
        built.add(3 * i + 1, {QString(), FixedWords.at(i), FixedClues.at(i)});
    built.endSlots();
    const RecordStore &st = built.records();
    for (const int field : {WordField, ClueField}) {
        for (size_t kind = 0; kind < SearchLists::KindCount; ++kind)
            st.search().of(SearchLists::Kind(kind), field);
    }
    const TIndexDef defs[] = {
        {QStringLiteral("byWord"), QStringLiteral("Word"), ixCaseInsensitive},
        {QStringLiteral("byDescription"), QStringLiteral("Description"), ixCaseInsensitive},
        {QStringLiteral("byWordDescription"), QStringLiteral("Word;Description"), ixCaseInsensitive},
        {QStringLiteral("exact"), QStringLiteral("Word"), 0},
    };
    for (const TIndexDef &def : defs) {
        IndexOrder ix = st.makeIndex(def);
        st.sort(ix);
        built.putIndex(std::move(ix));
    }
    return built.build();
}

struct Fingerprint {
    quint32 version;
    const char *sha256;
};

// The version a file states (four bytes after the four of its magic number), in its byte order.
quint32 VersionOf(const QByteArray &file, bool bigEndian)
{
    if (file.size() < 8)
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(file.constData()) + 4;
    return bigEndian ? quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]
                     : quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
}

// Every version written so far with its fingerprint: the file written now must be the one its
// version promises.
void ExpectHeld(const char *what, const QByteArray &file, bool bigEndian,
                const std::vector<Fingerprint> &known)
{
    ASSERT_FALSE(file.isEmpty()) << what;
    const quint32 version = VersionOf(file, bigEndian);
    const QByteArray digest = Sha256(file);
    for (size_t i = 0; i < known.size(); ++i) {
        for (size_t j = i + 1; j < known.size(); ++j) {
            EXPECT_LT(known[i].version, known[j].version) << what << ": the versions only rise";
            EXPECT_NE(QByteArray(known[i].sha256), QByteArray(known[j].sha256))
                << what << ": a new version is a new layout";
        }
    }
    const auto it =
        std::find_if(known.begin(), known.end(), [&](const Fingerprint &f) { return f.version == version; });
    ASSERT_TRUE(it != known.end()) << what << " version " << version << " has no fingerprint here; "
                                   << "add it: " << digest.constData();
    EXPECT_EQ(digest, QByteArray(it->sha256))
        << what << ": what version " << version << " holds has changed; raise the file's version "
        << "and add the new fingerprint (" << digest.constData() << ")";
}

TEST(KeptFileLayout, TheKeptSearchDataOfAFixedTableIsWhatItsVersionSays)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("t"));
    const std::shared_ptr<RecordStore> fixed = FixedStore();
    const RecordStore &st = *fixed;
    FilterCache::Save(base, st);
    ExpectHeld("kept search data", Read(FilterCache::FileName(base)), false,
               {
                   {4, "264d35111dc8fd41890e7b516930399483f21b8f5de35bb9b0f6899e8de4fb56"},
                   {5, "d34ccc083c26bf0d31f4ff1612d5eac5b1567eb7044c1ecf641f1ad1cb43c1bf"},
                   {6, "d2686b77c415cf95dbd8901c1ff8710eda3da01cacb7fe474e61ae56f9ebc409"},
                   {7, "f57e8c17e1a38ba5a824b8d13aec776251599ed345b41f2b9b007790a113aa93"},
                   {8, "84d56f642f04043c7f814ec3f8557d00a5a92583a3354817432523844ebab06e"},
                   {9, "dcef44873610e59ff6675aa5533c4bbdec2b9a61bfb36d4bd6691c29d3441ee5"},
               });
}

TEST(KeptFileLayout, TheIndexFileOfAFixedTableIsWhatItsVersionSays)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t.xg0"));
    const std::shared_ptr<RecordStore> fixed = FixedStore();
    const RecordStore &st = *fixed;
    std::vector<const IndexOrder *> list;
    for (const IndexOrder &ix : st.secondary())
        list.push_back(&ix);
    IndexFile::Write(name, list, st, 7);
    ExpectHeld("index file", Read(name), true,
               {
                   // The records' digest changed when texts of Central Europe moved from UTF-16
                   // to the second byte page. The version stayed: a digest that does not match
                   // costs only a check of the orders, and a program of either side still reads
                   // the other's index definitions.
                   {2, "cfd4f8ff06cdb1bc3bf2b2b6cd2ff54f4aac17af368f6d85c2c6b7a09f44e633"},
               });
}

// ---------------------------------------------------------------------------------------------
// A word table in a folder of its own, and the questions the search window asks of it.

const QStringList Words = {QStringLiteral("CAT"),  QStringLiteral("COT"),  QStringLiteral("CUT"),
                           QStringLiteral("TAC"),  QStringLiteral("ACT"),  QStringLiteral("DOG"),
                           QStringLiteral("WOOD"), QStringLiteral("CART"), QStringLiteral("\u00c9T\u00c9"),
                           QStringLiteral("OAK")};
const QStringList WordClues = {QStringLiteral("a small cat of the wood"),
                               QStringLiteral("a bed of wood"),
                               QStringLiteral("wood cut short"),
                               QStringLiteral("a tack, of sorts"),
                               QStringLiteral("a deed in the woods"),
                               QStringLiteral("the dog's dinner"),
                               QStringLiteral("timber"),
                               QStringLiteral("a wooden cart"),
                               QStringLiteral("summer \u2013 hot"),
                               QStringLiteral("a tree whose wood is hard")};

struct Folder {
    QTemporaryDir dir;
    QString appDir = dir.path() + u'/';
    QString db = appDir + WordTable::FileName;
    QString base = appDir + QStringLiteral("kwirdel");
    QString px = appDir + WordTable::PrimaryIndexFile;
    QString xg0 = appDir + WordTable::SecondaryIndexFile;
    QString xsg = FilterCache::FileName(base);

    explicit Folder(const QStringList &words = Words, const QStringList &clues = WordClues)
    {
        TTableDBF t;
        TFieldSpecs specs;
        SetWordTableFieldSpecs(specs);
        CreateTableFromSpec(t, db, QString(), specs);
        AddSecondaryIndexes(t);
        t.open();
        for (qsizetype i = 0; i < words.size(); ++i)
            t.appendRecord({QVariant(), words.at(i), clues.at(i)});
        t.close();
    }
    // The names of the folder's files, one line.
    std::string files() const
    {
        QStringList names = QDir(appDir).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names.join(QStringLiteral(", ")).toStdString();
    }
};

enum class Ask { Pattern, Clue, Anagram, Extended };

// The words a question finds through the table object, with the hints the search window gives,
// and the words the plain matchers find on the texts; both in the order of byWord.
struct Answer {
    QStringList found;
    QStringList plain;
};

Answer AskTable(TTableDBF &t, Ask kind, const QString &query)
{
    t.setOnFilterRecord({});
    t.setFiltered(false);
    t.setIndexName(WordTable::ByWord);
    Answer a;
    const PatternMatcher pattern(query);
    const ClueMatcher clue(query, true);
    const AnagramMatcher anagram(query);
    const std::optional<ExtendedPatternMatcher> extended =
        kind == Ask::Extended ? std::optional<ExtendedPatternMatcher>(std::in_place, query, false)
                              : std::nullopt;
    const auto accepts = [&](const QString &word, const QString &text) {
        return kind == Ask::Pattern    ? pattern.matches(word)
               : kind == Ask::Clue     ? clue.matches(text)
               : kind == Ask::Extended ? extended->matches(word)
                                       : anagram.matches(word);
    };
    for (t.first(); !t.eof(); t.next()) {
        if (accepts(t.fieldText(WordField), t.fieldText(ClueField)))
            a.plain << t.fieldText(WordField);
    }
    t.setOnFilterHint([&](const TTableDBF &) {
        if (kind == Ask::Pattern)
            return PatternHintFor(WordField, query);
        if (kind == Ask::Clue)
            return ClueHintFor(ClueField, query);
        // The letters' pre-check reads the kept letter counts and first and last letters.
        if (kind == Ask::Extended)
            return LettersHintFor(WordField, query);
        return AnagramHintFor(WordField, query);
    });
    t.setFiltered(true);
    t.setOnFilterRecord([&](TTableDBF &table, bool &accept) {
        accept = accepts(table.fieldText(WordField), table.fieldText(ClueField));
    });
    for (t.first(); !t.eof(); t.next())
        a.found << t.fieldText(WordField);
    t.setOnFilterRecord({});
    t.setFiltered(false);
    t.setOnFilterHint({});
    return a;
}

const struct Question {
    Ask kind;
    const char *query;
} Questions[] = {{Ask::Pattern, "C*T"}, {Ask::Pattern, "***"},  {Ask::Clue, "wood"},
                 {Ask::Clue, "+wo"},    {Ask::Clue, "cat"},     {Ask::Anagram, "TAC"},
                 {Ask::Anagram, "*OD"}, {Ask::Extended, "C%T"}, {Ask::Extended, "%T"},
                 {Ask::Extended, "@%"}, {Ask::Extended, "E?E"}, {Ask::Extended, "#?#"}};

// Every question above, asked on one table object and closed: the last object to close the file
// keeps the search data.
void ExpectRightAnswers(const QString &db, const std::string &state)
{
    TTableDBF t;
    t.setTableName(db);
    ASSERT_NO_THROW(t.open()) << state;
    for (const Question &q : Questions) {
        const Answer a = AskTable(t, q.kind, QString::fromLatin1(q.query));
        EXPECT_EQ(a.found, a.plain) << state << ": " << q.query;
    }
}

// The file's parts: a header of 32 bytes (its record count at 16, its list count at 24), the
// records' keys and checks, each list as a head (field, kind) and a value per record, a checksum.
struct KeptLayout {
    qsizetype records = 0;
    qsizetype lists = 0;
    qsizetype listAt(qsizetype i) const { return 32 + 16 * records + i * (8 + 8 * records); }
    quint32 kindOf(const QByteArray &b, qsizetype i) const
    {
        quint32 kind;
        std::memcpy(&kind, b.constData() + listAt(i) + 4, 4);
        return kind;
    }
};

KeptLayout LayoutOf(const QByteArray &b)
{
    KeptLayout l;
    if (b.size() < 32)
        return l;
    quint64 records;
    quint32 lists;
    std::memcpy(&records, b.constData() + 16, 8);
    std::memcpy(&lists, b.constData() + 24, 4);
    l.records = qsizetype(records);
    l.lists = qsizetype(lists);
    return l;
}

// Sets the checksum a file ends with to the one of its bytes, as a forger would.
void Reseal(QByteArray &b)
{
    quint64 h = 0x4b574643;
    for (qsizetype i = 0; i + 16 <= b.size(); i += 8) {
        quint64 v;
        std::memcpy(&v, b.constData() + i, 8);
        h = ((h << 5) | (h >> 59)) ^ (v * 0xC2B2AE3D27D4EB4Full);
    }
    std::memcpy(b.data() + b.size() - 8, &h, 8);
}

// The store a load of the folder's table makes, for reading its kept file alone.
std::shared_ptr<RecordStore> StoreOfWords()
{
    RecordStore::Builder built(Fields, 0);
    for (qsizetype i = 0; i < Words.size(); ++i)
        built.add(i + 1, {QString(), Words.at(i), WordClues.at(i)});
    return built.build();
}

// Kept values that do not follow from the texts, in a file whose every checksum is right: they
// cost the time to compute them again, never a result.
TEST(ForgedKeptData, ValuesThatDoNotFollowFromTheTextsAreNeverTaken)
{
    const struct {
        const char *state;
        quint32 kind; // of the lists spoiled: signatures, details, shapes, anagram keys, letters
        std::function<void(char *value, qsizetype record)> spoil;
    } cases[] = {
        {"clue signatures zeroed", 0, [](char *v, qsizetype) { std::memset(v, 0, 8); }},
        {"clue details zeroed", 1, [](char *v, qsizetype) { std::memset(v, 0, 8); }},
        {"shapes zeroed", 2, [](char *v, qsizetype) { std::memset(v, 0, 8); }},
        {"anagram keys zeroed", 3, [](char *v, qsizetype) { std::memset(v, 0, 8); }},
        {"signatures of two records swapped", 0,
         [](char *v, qsizetype r) {
             if (r == 0)
                 std::swap_ranges(v, v + 8, v + 8);
         }},
        {"shapes set to another length", 2, [](char *v, qsizetype) { v[0] = char(v[0] + 1); }},
        {"letters zeroed", 4, [](char *v, qsizetype) { std::memset(v, 0, 8); }},
        {"letter counts set to another number", 4, [](char *v, qsizetype) { v[0] = char(v[0] + 1); }},
        {"last letters set to another letter", 4, [](char *v, qsizetype) { v[2] = 'Q'; }},
    };
    for (const auto &c : cases) {
        const Folder f;
        ExpectRightAnswers(f.db, "before");
        QByteArray b = Read(f.xsg);
        const KeptLayout l = LayoutOf(b);
        ASSERT_EQ(l.records, Words.size()) << c.state;
        ASSERT_EQ(b.size(), l.listAt(l.lists) + 8) << c.state << ": the layout this test spoils";
        int spoiled = 0;
        for (qsizetype i = 0; i < l.lists; ++i) {
            if (l.kindOf(b, i) != c.kind)
                continue;
            ++spoiled;
            for (qsizetype r = 0; r < l.records; ++r)
                c.spoil(b.data() + l.listAt(i) + 8 + 8 * r, r);
        }
        ASSERT_GT(spoiled, 0) << c.state;
        Reseal(b);
        Write(f.xsg, b);

        // Read alone: every value the store gets is the one of its record's text.
        auto st = StoreOfWords();
        EXPECT_EQ(FilterCache::Load(f.base, *st), int(LayoutOf(b).lists)) << c.state;
        for (qsizetype i = 0; i < Words.size(); ++i) {
            for (const int field : {WordField, ClueField}) {
                const QString text = field == WordField ? Words.at(i) : WordClues.at(i);
                const size_t slot = size_t(i);
                const auto kept = [&](const std::vector<KeptList> &lists) {
                    return lists.size() > size_t(field) && !lists[size_t(field)].empty();
                };
                if (kept(st->search().lists(SearchLists::Signatures))) {
                    EXPECT_EQ(st->search().lists(SearchLists::Signatures)[field][slot], ClueSignature(text))
                        << c.state << " " << i;
                }
                if (kept(st->search().lists(SearchLists::Details))) {
                    EXPECT_EQ(st->search().lists(SearchLists::Details)[field][slot],
                              ClueDetailSignature(text))
                        << c.state << " " << i;
                }
                if (kept(st->search().lists(SearchLists::Shapes))) {
                    EXPECT_EQ(st->search().lists(SearchLists::Shapes)[field][slot],
                              SearchLists::ShapeOf(text))
                        << c.state << " " << i;
                }
                if (kept(st->search().lists(SearchLists::AnagramKeys))) {
                    EXPECT_EQ(st->search().lists(SearchLists::AnagramKeys)[field][slot], AnagramKey(text))
                        << c.state << " " << i;
                }
                if (kept(st->search().lists(SearchLists::LetterFacts))) {
                    EXPECT_EQ(st->search().lists(SearchLists::LetterFacts)[field][slot],
                              SearchLists::LetterFactsOf(text))
                        << c.state << " " << i;
                }
            }
        }
        // Through the table, at this start and the next.
        ExpectRightAnswers(f.db, std::string(c.state) + ", first start");
        ExpectRightAnswers(f.db, std::string(c.state) + ", next start");
        // The forged file did not outlive the first start.
        EXPECT_NE(Read(f.xsg), b) << c.state;
    }
}

// A kept file that was not used whole is replaced when the table closes, whatever its last bytes
// say; one that was is left as it is.
TEST(UnusedKeptFiles, AreReplacedWhenTheTableCloses)
{
    QByteArray foreignXsg;
    {
        QStringList otherClues;
        for (qsizetype i = 0; i < WordClues.size(); ++i)
            otherClues << QStringLiteral("nothing alike %1").arg(i);
        const Folder other(Words, otherClues);
        ExpectRightAnswers(other.db, "another table");
        foreignXsg = Read(other.xsg);
        ASSERT_FALSE(foreignXsg.isEmpty());
    }
    // Byte `at` of a file flipped, its last 8 bytes kept.
    const auto flipMiddle = [](const QString &name) {
        QByteArray b = Read(name);
        ASSERT_GT(b.size(), 64);
        const qsizetype at = b.size() / 2;
        b[at] = char(b[at] ^ 0x10);
        Write(name, b);
    };
    const struct {
        const char *state;
        bool xsg; // else the secondary index file
        std::function<void(const Folder &)> spoil;
    } cases[] = {
        {"kept data damaged in the middle, its checksum whole", true,
         [&](const Folder &f) { flipMiddle(f.xsg); }},
        {"kept data of another table", true, [&](const Folder &f) { Write(f.xsg, foreignXsg); }},
        {"kept data cut short", true, [&](const Folder &f) { Write(f.xsg, Read(f.xsg).left(40)); }},
        {"an index file damaged in the middle", false, [&](const Folder &f) { flipMiddle(f.xg0); }},
        {"as written", true, [](const Folder &) {}},
    };
    for (const auto &c : cases) {
        const Folder f;
        ExpectRightAnswers(f.db, c.state);
        const QString name = c.xsg ? f.xsg : f.xg0;
        const QByteArray good = Read(name);
        ASSERT_FALSE(good.isEmpty()) << c.state;
        c.spoil(f);
        ExpectRightAnswers(f.db, c.state);
        EXPECT_EQ(Sha256(Read(name)).toStdString(), Sha256(good).toStdString()) << c.state;
    }
}

// A symbolic link in a side file's place is replaced by the file; the file it points to, anywhere,
// keeps its bytes.
TEST(LinkedSideFiles, AreReplacedNeverWrittenThrough)
{
    const struct {
        const char *state;
        QString Folder::*file;
        std::function<void(const Folder &)> write; // what writes the file
    } cases[] = {
        {"secondary index file, at start-up", &Folder::xg0,
         [](const Folder &f) {
             TTableDBF t;
             PrepareWordTable(t, f.appDir);
         }},
        {"primary index file, adding the index", &Folder::px,
         [](const Folder &f) {
             TTableDBF t;
             t.setTableName(f.db);
             t.addIndex(QString(), WordTable::CounterField, ixPrimary);
         }},
        {"secondary index file, adding an index", &Folder::xg0,
         [](const Folder &f) {
             TTableDBF t;
             t.setTableName(f.db);
             t.addIndex(WordTable::ByWord, WordTable::WordField, ixCaseInsensitive);
         }},
        {"kept search data, at closing", &Folder::xsg,
         [](const Folder &f) { ExpectRightAnswers(f.db, "through a link"); }},
    };
    const QByteArray victimBytes("the victim's own bytes\n");
    for (const auto &c : cases) {
        const Folder f;
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath(QStringLiteral("victim"));
        Write(victim, victimBytes);
        const QString side = f.*c.file;
        QFile::remove(side);
        ASSERT_TRUE(QFile::link(victim, side)) << c.state;
        c.write(f);
        EXPECT_EQ(Read(victim).toStdString(), victimBytes.toStdString()) << c.state;
        const QFileInfo now(side);
        EXPECT_FALSE(now.isSymLink()) << c.state;
        EXPECT_TRUE(now.isFile()) << c.state;
        EXPECT_GT(now.size(), 0) << c.state;
        EXPECT_EQ(f.files().find(".new-"), std::string::npos) << c.state << ": " << f.files();
        ExpectRightAnswers(f.db, std::string(c.state) + ", next start");
    }
}

// The side files show what the records hold: they take the table file's permission bits, whether
// they are new or replace older ones.
TEST(SideFileModes, FollowTheTableFile)
{
    const mode_t umaskWas = ::umask(022);
    const struct {
        const char *state;
        mode_t table;
        bool oldFilesThere; // left by an earlier run, 0644
    } cases[] = {
        {"a private table", 0600, false},         {"a private table with older side files", 0600, true},
        {"a table its group reads", 0640, false}, {"a table its group writes", 0660, false},
        {"a table anyone reads", 0644, false},
    };
    for (const auto &c : cases) {
        const Folder f;
        ExpectRightAnswers(f.db, c.state);
        for (const QString &side : {f.px, f.xg0, f.xsg}) {
            if (c.oldFilesThere)
                ASSERT_EQ(::chmod(QFile::encodeName(side).constData(), 0644), 0);
            else
                QFile::remove(side);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(f.db).constData(), c.table), 0) << c.state;
        {
            TTableDBF t;
            PrepareWordTable(t, f.appDir);
            ASSERT_TRUE(t.active()) << c.state;
            if (c.oldFilesThere) {
                // Files that are there are replaced only when they change.
                t.first();
                t.edit();
                t.setFieldAsString(WordTable::WordField, QStringLiteral("CAST"));
                t.post();
            }
            t.close();
        }
        ExpectRightAnswers(f.db, c.state);
        for (const QString &side : {f.px, f.xg0, f.xsg}) {
            ASSERT_TRUE(QFileInfo::exists(side)) << c.state << " " << qPrintable(side);
            EXPECT_EQ(ModeOf(side), c.table) << c.state << " " << qPrintable(QFileInfo(side).fileName());
        }
    }
    ::umask(umaskWas);
}

// Makes a folder read-only by its permission bits for as long as it lives.
struct ReadOnlyFolder {
    QString dir;
    explicit ReadOnlyFolder(const QString &d) : dir(d) { SetWritable(dir, false); }
    ~ReadOnlyFolder() { SetWritable(dir, true); }
};

// A folder that cannot be written, holding the table and whatever is left of its other files: the
// orders and kept data are made in memory, start-up says nothing, every answer is right, and the
// folder is left exactly as it was.
TEST(ReadOnlyFolderTable, AnswersWithoutItsIndexFiles)
{
    QByteArray foreignXg0, foreignPx;
    {
        const Folder other({QStringLiteral("ZED"), QStringLiteral("ABE"), QStringLiteral("MOT")},
                           {QStringLiteral("z"), QStringLiteral("a"), QStringLiteral("m")});
        foreignXg0 = Read(other.xg0);
        foreignPx = Read(other.px);
    }
    const struct {
        const char *state;
        std::function<void(const Folder &)> spoil;
    } cases[] = {
        {"no index files",
         [](const Folder &f) {
             QFile::remove(f.px);
             QFile::remove(f.xg0);
         }},
        {"no secondary index file", [](const Folder &f) { QFile::remove(f.xg0); }},
        {"index files of another table",
         [&](const Folder &f) {
             Write(f.px, foreignPx);
             Write(f.xg0, foreignXg0);
         }},
        {"damaged index files",
         [](const Folder &f) {
             Write(f.px, QByteArray("not an index"));
             Write(f.xg0, QByteArray::fromHex("4b574958000000020000000300ff"));
         }},
        {"stale index files",
         [](const Folder &f) {
             sqlite3 *db = nullptr;
             ASSERT_EQ(sqlite3_open(QFile::encodeName(f.db).constData(), &db), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(db,
                                    "UPDATE records SET Word = 'CAB' WHERE Word = 'DOG';"
                                    "UPDATE kw_meta SET value = value + 1 WHERE key = 'generation';",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
         }},
        {"bad kept search data", [](const Folder &f) { Write(f.xsg, QByteArray(200, 'x')); }},
    };
    for (const auto &c : cases) {
        const Folder f;
        ExpectRightAnswers(f.db, c.state); // every side file written
        c.spoil(f);
        const std::string files = f.files();
        const auto contents = [&] {
            QByteArray all;
            for (const QString &name : QDir(f.appDir).entryList(QDir::Files | QDir::Hidden, QDir::Name))
                all += name.toUtf8() + ' ' + Sha256(Read(f.appDir + name)) + '\n';
            return all.toStdString();
        };
        const std::string before = contents();
        {
            const ReadOnlyFolder readOnly(f.dir.path());
            for (int start = 0; start < 2; ++start) {
                TTableDBF t;
                ASSERT_NO_THROW(PrepareWordTable(t, f.appDir)) << c.state;
                ASSERT_TRUE(t.active()) << c.state;
                for (const QString &index :
                     {WordTable::ByWord, WordTable::ByDescription, WordTable::ByWordDescription}) {
                    t.setIndexName(index);
                    EXPECT_EQ(t.recordCount(), Words.size()) << c.state << " " << qPrintable(index);
                }
                const Answer a = AskTable(t, Ask::Pattern, QStringLiteral("C*T"));
                EXPECT_EQ(a.found, QStringList({"CAT", "COT", "CUT"})) << c.state << ", start " << start;
                for (const Question &q : Questions) {
                    const Answer each = AskTable(t, q.kind, QString::fromLatin1(q.query));
                    EXPECT_EQ(each.found, each.plain) << c.state << ": " << q.query;
                }
                // Opened again by another object, as after a pack or a new table.
                t.close();
                t.setIndexName(WordTable::ByDescription);
                ASSERT_NO_THROW(t.open()) << c.state;
                EXPECT_EQ(t.recordCount(), Words.size()) << c.state;
            }
        }
        EXPECT_EQ(f.files(), files) << c.state;
        EXPECT_EQ(contents(), before) << c.state;
    }
}

// As the superuser, who may write anywhere: a folder whose permission bits forbid writing is read
// only all the same. Nothing new appears in it, and a change is refused with the reason.
TEST(ReadOnlyFolderTable, IsReadOnlyForTheSuperuserToo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser, who could write the folder";
    const Folder f;
    ExpectRightAnswers(f.db, "made");
    QFile::remove(f.xg0);
    QFile::remove(f.xsg);
    const std::string files = f.files();
    const QByteArray table = Read(f.db);
    {
        const ReadOnlyFolder readOnly(f.dir.path());
        TTableDBF t;
        ASSERT_NO_THROW(PrepareWordTable(t, f.appDir));
        ASSERT_TRUE(t.active());
        EXPECT_EQ(AskTable(t, Ask::Pattern, QStringLiteral("C*T")).found, QStringList({"CAT", "COT", "CUT"}));
        const Answer clue = AskTable(t, Ask::Clue, QStringLiteral("wood"));
        EXPECT_EQ(clue.found, clue.plain);
        const QString why = QStringLiteral("Table cannot be written: ") +
                            QFileInfo(f.db).canonicalFilePath() +
                            QStringLiteral(" (its folder cannot be written)");
        EXPECT_EQ(ErrorOf([&] {
                      t.appendRecord({QVariant(), QStringLiteral("NEW"), QStringLiteral("added")});
                  }),
                  why);
        t.first();
        EXPECT_EQ(ErrorOf([&] {
                      t.edit();
                      t.setFieldAsString(WordTable::WordField, QStringLiteral("CHANGED"));
                      t.post();
                  }),
                  why);
        t.cancel();
        t.close();
        // Nor is the table made anew there.
        TTableDBF fresh;
        fresh.setTableName(f.db);
        fresh.fieldDefs() = WordTable::Fields();
        fresh.indexDefs() = WordTable::Indexes();
        EXPECT_EQ(ErrorOf([&] { fresh.createTable(); }),
                  QStringLiteral("Cannot create table: ") + QFileInfo(f.db).canonicalFilePath() +
                      QStringLiteral(" (its folder cannot be written)"));
    }
    EXPECT_EQ(f.files(), files);
    EXPECT_EQ(Read(f.db), table);
}

} // namespace

// Asked for, the kept search data of every record is written at once, from the records as they
// are on disk then (another program's change among them), with all five lists a question reads:
// the next load takes them all from the file. A read-only folder is left as it is.
TEST(KeptSearchDataOnRequest, IsWrittenWholeForTheRecordsAsTheyAre)
{
    const struct {
        const char *state;
        bool readOnly;
        bool changedElsewhere;
    } cases[] = {
        {"as opened", false, false},
        {"changed by another program since", false, true},
        {"in a read-only folder", true, false},
    };
    for (const auto &c : cases) {
        const Folder f;
        ASSERT_FALSE(QFileInfo::exists(f.xsg)) << c.state;
        const std::string files = f.files();
        {
            std::optional<ReadOnlyFolder> readOnly;
            if (c.readOnly)
                readOnly.emplace(f.dir.path());
            TTableDBF t;
            t.setTableName(f.db);
            ASSERT_NO_THROW(t.open()) << c.state;
            if (c.changedElsewhere) {
                sqlite3 *db = nullptr;
                ASSERT_EQ(sqlite3_open(QFile::encodeName(f.db).constData(), &db), SQLITE_OK);
                EXPECT_EQ(sqlite3_exec(db,
                                       "UPDATE records SET Word = 'CAB', Description = 'a taxi' "
                                       "WHERE Word = 'DOG';"
                                       "INSERT INTO records (Word, Description) VALUES ('ELM', 'a tree');"
                                       "UPDATE kw_meta SET value = value + 1 WHERE key = 'generation';",
                                       nullptr, nullptr, nullptr),
                          SQLITE_OK);
                sqlite3_close(db);
            }
            ASSERT_NO_THROW(t.keepSearchData(t.fieldIndex(WordTable::DescriptionField),
                                             t.fieldIndex(WordTable::WordField)))
                << c.state;
            // Written before the table closes.
            EXPECT_EQ(QFileInfo::exists(f.xsg), !c.readOnly) << c.state;
        }
        if (c.readOnly) {
            EXPECT_EQ(f.files(), files) << c.state;
            continue;
        }
        const QByteArray written = Read(f.xsg);
        EXPECT_EQ(LayoutOf(written).records, Words.size() + (c.changedElsewhere ? 1 : 0)) << c.state;
        EXPECT_EQ(LayoutOf(written).lists, 6) << c.state; // three of the clues, three of the words
        {
            const auto file = TableFile::acquire(f.db, false, {});
            EXPECT_EQ(file->store()->search().savedRevision(), file->store()->revision())
                << c.state << ": not used whole";
        }
        ExpectRightAnswers(f.db, c.state);
        // The questions found every list ready: closing left the file as written.
        EXPECT_EQ(Read(f.xsg), written) << c.state;
    }
}
