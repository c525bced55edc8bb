/*
 * Runs imports and exports against real table files in a temporary folder and checks the records,
 * fields, indexes and leftover files they produce. Most tests follow one path: they build entries,
 * pass them to ImportRecords, then open the table afresh through TTableDBF, so that what is
 * compared comes from the file and not from the import's own objects. Refused and cancelled runs
 * are judged by comparing the folder or the table before and after. The later tests open the
 * finished table with filter hints and set its answers against the plain matchers run over the
 * same records in memory. Several tests reuse one table from step to step, so the order of their
 * imports and cases matters.
 */
#include "common/Errors.h"
#include "common/Matchers.h"
#include "store/FilterCache.h"
#include "store/SearchLists.h"
#include "store/TTableDBF.h"
#include "store/TableFile.h"
#include "support/CoreTestSupport.h"
#include "support/ExclusiveHolder.h"
#include "tools/import/WordImport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <ctime>
#include <utime.h>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

// Builds entries without a score. Inside a fixture test the plain name Entries means the member
// that lists the folder, so the tests have to write ::Entries to reach this one.
std::vector<WordEntry> Entries(const Pairs &pairs)
{
    std::vector<WordEntry> out;
    for (const auto &[w, c] : pairs)
        out.push_back({w, c});
    return out;
}

// Gives each test a temporary folder of its own, removed at the end. The table at table() does not
// exist until a test imports into it, which is why the first import there counts as making a new
// table.
class ImportTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString table() const { return dir.filePath(QStringLiteral("kwirdel.db")); }

    // The records of a table in Counter order.
    static Pairs Records(const QString &path)
    {
        // A new table object on each call, so the records are read as another reader would find
        // them. No index name is set, which gives Counter order, the order in which the records
        // were added.
        TTableDBF t;
        t.setTableName(path);
        t.open();
        Pairs out;
        for (t.first(); !t.eof(); t.next())
            out.emplace_back(t.fieldAsString(QStringLiteral("Word")),
                             t.fieldAsString(QStringLiteral("Description")));
        return out;
    }

    // The table's field names, and each record's texts of every field but the counter as the
    // table layer reads them, "|" between, in Counter order.
    static QStringList FieldNames(const QString &path)
    {
        TTableDBF t;
        t.setTableName(path);
        t.open();
        QStringList out;
        for (int f = 0; f < t.fieldCount(); ++f)
            out << t.fieldName(f);
        return out;
    }
    // An empty index name reads in Counter order, any other in the order of that index. An empty
    // field gives an empty text but keeps its bar: a record ELM, shade without a score reads
    // "ELM|shade|", while one in a table without the field reads "ELM|shade".
    static QStringList Texts(const QString &path, const QString &index = {})
    {
        TTableDBF t;
        t.setTableName(path);
        t.setIndexName(index);
        t.open();
        QStringList out;
        for (int row = 0; row < t.recordCount(); ++row) {
            QStringList fields;
            // Field 0 is Counter, whose values depend on how the table was filled, so it is left
            // out of the texts.
            for (int f = 1; f < t.fieldCount(); ++f)
                fields << t.rowFieldText(row, f);
            out << fields.join(u'|');
        }
        return out;
    }

    // Lists files and folders, hidden ones too, since the import's working folders begin with a
    // dot and would otherwise go unnoticed.
    QStringList Entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // A file that cannot be opened gives the same empty result as an empty file, so equal results
    // before and after do not by themselves prove that the file exists.
    QByteArray Bytes(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Chosen for the edge cases: a clue that is empty, and two words that differ only in case. The
// order is neither that of the words nor that of the clues, so a read in Counter order can be told
// from one through an index, where "ash" comes first.
const Pairs kSome = {{"oak", "A tree"}, {"elm", "Another tree"}, {"ash", ""}, {"Oak", "capitalised"}};

const QStringList kWordFields = {"Counter", "Word", "Description"};
const QStringList kListFields = {"Counter", "Word", "Description", "Score"};

// A scored list's records: a score each, none, and the ends of what the field holds.
std::vector<WordEntry> ScoredEntries()
{
    // ELM has no score and YEW has the score 0. The two must stay distinct: the first reads back
    // as an empty text, the second as "0".
    return {{"OAK", "a tree", 5},
            {"ELM", "shade"},
            {"ASH", "", -2},
            {"YEW", "", 0},
            {"MAX", "top", std::numeric_limits<qint32>::max()},
            {"MIN", "bottom", std::numeric_limits<qint32>::min()}};
}
const QStringList kScoredTexts = {"OAK|a tree|5", "ELM|shade|",         "ASH||-2",
                                  "YEW||0",       "MAX|top|2147483647", "MIN|bottom|-2147483648"};
// The same six records from a table without the field Score: neither the score nor its bar is
// there.
const QStringList kScoresDropped = {"OAK|a tree", "ELM|shade", "ASH|", "YEW|", "MAX|top", "MIN|bottom"};

} // namespace

TEST_F(ImportTest, MakesANewWordTableWithItsFourIndexes)
{
    const ImportResult r = ImportRecords(table(), ::Entries(kSome));
    EXPECT_TRUE(r.created);
    EXPECT_EQ(r.added, 4);
    EXPECT_EQ(Records(table()), kSome);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("kwirdel.px"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("kwirdel.xg0"))));
    // The fourth index is the primary one on Counter, already used by Records above, which opens
    // the table without an index name.
    for (const char *name : {"byWord", "byDescription", "byWordDescription"}) {
        TTableDBF t;
        t.setTableName(table());
        t.setIndexName(QLatin1String(name));
        EXPECT_NO_THROW(t.open()) << name;
        EXPECT_EQ(t.recordCount(), 4) << name;
    }
    TTableDBF t;
    t.setTableName(table());
    t.setIndexName(QStringLiteral("byWord"));
    t.open();
    t.first();
    EXPECT_EQ(t.fieldAsString(QStringLiteral("Word")), QStringLiteral("ash"));
    // Nothing of the work is left beside the table.
    for (const QString &e : Entries())
        EXPECT_FALSE(e.startsWith(QLatin1Char('.'))) << e.toStdString();
}

// The second table object stays open across the append. It has to see the new records after a
// refresh, without being opened again, and its index must place them: "ash" sorts before "one", so
// it becomes the first record although it was added later.
TEST_F(ImportTest, AppendsToATableThatIsOpenElsewhere)
{
    ImportRecords(table(), ::Entries({{"one", "first"}}));
    TTableDBF open;
    open.setTableName(table());
    open.setIndexName(QStringLiteral("byWord"));
    open.open();
    ASSERT_EQ(open.recordCount(), 1);

    const ImportResult r = ImportRecords(table(), ::Entries(kSome));
    EXPECT_FALSE(r.created);
    EXPECT_EQ(r.added, 4);
    open.refresh();
    EXPECT_EQ(open.recordCount(), 5);
    open.first();
    EXPECT_EQ(open.fieldAsString(QStringLiteral("Word")), QStringLiteral("ash")); // byWord kept up
    Pairs expected{{"one", "first"}};
    expected.insert(expected.end(), kSome.begin(), kSome.end());
    EXPECT_EQ(Records(table()), expected);
}

TEST_F(ImportTest, RefusesWithoutChangingAnything)
{
    ImportRecords(table(), ::Entries({{"one", "first"}}));
    const QString other = dir.filePath(QStringLiteral("other.db"));
    {
        // A sound table with its own primary index but the wrong fields, so the refusal has to
        // come from looking at the fields and not from a failure to open. The block closes the
        // table before the import tries it.
        TTableDBF t;
        t.setTableName(other);
        t.fieldDefs() = {{QStringLiteral("Id"), TFieldType::ftAutoInc, 0, false},
                         {QStringLiteral("Name"), TFieldType::ftString, 20, false}};
        t.indexDefs() = {{QString(), QStringLiteral("Id"), ixPrimary}};
        t.createTable();
    }
    const QString junk = dir.filePath(QStringLiteral("junk.db"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a table at all\n");
    }
    const QByteArray junkBefore = Bytes(junk);
    // Word tables with fields after their own that an append would leave empty or fill wrongly.
    const auto laterFields = [&](const char *name, const QList<TFieldDef> &after) {
        // Starts from the word table's own fields and indexes, so that the added fields are the
        // only difference. The tables are left without records, which is what the check at the end
        // of the test counts on.
        TTableDBF t;
        t.setTableName(dir.filePath(QLatin1String(name)));
        t.fieldDefs() = WordTable::Fields() + after;
        t.indexDefs() = WordTable::Indexes();
        t.createTable();
        return t.tableName();
    };
    const TFieldDef score{QStringLiteral("Score"), TFieldType::ftInteger, 0, false};
    // The four cover each way to miss the one accepted form: another name, the right name with the
    // wrong type, and the right field followed by a text or by a second integer. All of them must
    // be refused with the same message.
    const QStringList moreFields = {
        laterFields("note.db", {{QStringLiteral("Note"), TFieldType::ftString, 20, false}}),
        laterFields("textscore.db", {{QStringLiteral("Score"), TFieldType::ftString, 10, false}}),
        laterFields("scoreandnote.db", {score, {QStringLiteral("Note"), TFieldType::ftString, 20, false}}),
        laterFields("twoscores.db", {score, {QStringLiteral("Rank"), TFieldType::ftInteger, 0, false}}),
    };

    // One import that must fail. The path is what it writes to, and messagePart is a piece of the
    // error text that shows it failed for the expected reason and not for some other one.
    struct Case {
        const char *name;
        QString path;
        bool createOnly;
        bool holdExclusively;
        const char *messagePart;
    } cases[] = {
        {"not a word table", other, false, false, "not a word table"},
        {"not a table", junk, false, false, "junk.db"},
        {"held exclusively", table(), false, true, "kwirdel.db"},
        {"exists, create only", table(), true, false, "exists"},
        {"folder missing", dir.filePath(QStringLiteral("none/kwirdel.db")), false, false, "none"},
        {"a field besides", moreFields[0], false, false, "fields other than the integer field Score"},
        {"a score that is text", moreFields[1], false, false, "fields other than the integer field Score"},
        {"a field after the score", moreFields[2], false, false, "fields other than the integer field Score"},
        {"two numbers", moreFields[3], false, false, "fields other than the integer field Score"},
    };
    for (const auto &c : cases) {
        // Declared inside the loop so that a hold lasts for one case only. The next case uses the
        // same table and must fail because the table exists, not because it is locked.
        std::optional<ExclusiveHolder> holder; // another program
        if (c.holdExclusively) {
            ASSERT_TRUE(holder.emplace(c.path).held()) << c.name;
        }
        ImportOptions options;
        options.createOnly = c.createOnly;
        try {
            ImportRecords(c.path, ::Entries(kSome), options);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EKwirdelError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.messagePart))) << c.name << ": " << e.what();
        }
        holder.reset();
    }
    // Checked after all the refusals: the word table still has its one record, the junk file is
    // the same byte for byte, and the other tables are still empty. An import that wrote some
    // records before it gave up would show here.
    EXPECT_EQ(Records(table()), (Pairs{{"one", "first"}}));
    EXPECT_EQ(Bytes(junk), junkBefore);
    for (const QString &path : QStringList{other} + moreFields) {
        TTableDBF t;
        t.setTableName(path);
        t.open();
        EXPECT_EQ(t.recordCount(), 0) << path.toStdString();
    }
}

TEST_F(ImportTest, ACancelledImportAddsNothing)
{
    // Enough records for the progress call to report a count above zero before the work is over,
    // which is when the cancel is set.
    std::vector<WordEntry> many;
    for (int i = 0; i < 3000; ++i)
        many.push_back({QStringLiteral("w%1").arg(i), QStringLiteral("clue %1").arg(i)});
    // The run without a table has to come first: it expects the folder to be empty afterwards,
    // which could not hold once the second pass has made a table there.
    for (const bool existing : {false, true}) {
        if (existing)
            ImportRecords(table(), ::Entries({{"one", "first"}}));
        const QString kept = FilterCache::FileName(dir.filePath(QStringLiteral("kwirdel")));
        const QStringList filesBefore = Entries();
        const QByteArray keptBefore = Bytes(kept);
        std::atomic<bool> cancel{false};
        qint64 seen = 0;
        ImportOptions options;
        options.cancel = &cancel;
        // Stops while the records are being made ready.
        options.progress = [&](qint64 done, qint64) {
            seen = std::max(seen, done);
            if (done > 0)
                cancel = true;
        };
        EXPECT_THROW(ImportRecords(table(), many, options), EAbort) << existing;
        EXPECT_GT(seen, 0) << existing;
        if (existing) {
            EXPECT_EQ(Records(table()), (Pairs{{"one", "first"}}));
            EXPECT_EQ(Entries(), filesBefore) << "a cancelled append leaves no file";
            EXPECT_EQ(Bytes(kept), keptBefore) << "nor changes the kept search data";
        } else {
            EXPECT_EQ(Entries(), QStringList()) << "a cancelled new table leaves no file";
        }
    }
}

TEST_F(ImportTest, AnAppendIsOneCommitThatAStopRequestCanStillPrevent)
{
    ImportRecords(table(), ::Entries({{"one", "first"}}));
    // A separate reader that stays open through the append. Refreshed inside the callback, it
    // shows what others can see of the table at that moment.
    TTableDBF watch;
    watch.setTableName(table());
    watch.open();
    std::atomic<bool> cancel{false};
    std::vector<std::pair<bool, int>> calls; // committing state, records seen by another reader
    ImportOptions options;
    options.cancel = &cancel;
    options.committing = [&](bool on) {
        watch.refresh();
        calls.emplace_back(on, watch.recordCount());
    };
    const ImportResult r = ImportRecords(table(), ::Entries(kSome), options);
    EXPECT_EQ(r.added, 4);
    // The reader sees 1 record when the commit is announced and 5 when it is over, so the four new
    // ones arrive together. Had the import committed in pieces, the first count could already be
    // above 1.
    EXPECT_EQ(calls, (std::vector<std::pair<bool, int>>{{true, 1}, {false, 5}}));

    // A request that arrives just as the commit is announced is still honoured.
    calls.clear();
    // The flag is set from within the announcement itself, the last moment at which a stop can
    // still be asked for. The import must look at it again after this call and before it commits.
    options.committing = [&](bool on) {
        calls.emplace_back(on, 0);
        if (on)
            cancel = true;
    };
    EXPECT_THROW(ImportRecords(table(), ::Entries(kSome), options), EAbort);
    // The closing call with false comes even though the run is abandoned, so a caller that keeps a
    // committing state is not left in it. The zeros only fill the pair; no reader is asked here.
    EXPECT_EQ(calls, (std::vector<std::pair<bool, int>>{{true, 0}, {false, 0}}));
    EXPECT_EQ(Records(table()).size(), 5u);

    // A new table is filled aside, where a stop is honoured after the fact: no announcement.
    calls.clear();
    // The options still point at this flag, which the step before left set. Without the reset the
    // import of the new table would be cancelled as well.
    cancel = false;
    const QString fresh = dir.filePath(QStringLiteral("fresh.db"));
    ImportRecords(fresh, ::Entries(kSome), options);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Records(fresh), kSome);
}

// A word list's table keeps the scores in its field Score; the user's own table, named so in any
// case, never has the field, and nor has a table made without the wish.
TEST_F(ImportTest, ANewTableKeepsTheScoresWhenAskedButTheOwnTableNever)
{
    // One ending .db, in any case, is taken off the name and a lower-case one is put on. So
    // "KWIRDEL.DB" becomes KWIRDEL.db and counts as the user's own table, while "kwirdel.db.db"
    // keeps the base name "kwirdel.db", which is a different name, and gets the field Score.
    const struct {
        const char *name;
        bool keepScores;
        QString file; // that the name stands for
        bool scored;
    } cases[] = {
        {"list.db", true, "list.db", true},        {"Cryptic", true, "Cryptic.db", true},
        {"kwirdel.db", true, "kwirdel.db", false}, {"KWIRDEL.DB", true, "KWIRDEL.db", false},
        {"Kwirdel", true, "Kwirdel.db", false},    {"kwirdel.db.db", true, "kwirdel.db.db", true},
        {"plain.db", false, "plain.db", false},
    };
    for (const auto &c : cases) {
        // A folder for each case, so that every import starts without a table and can be expected
        // to report a new one.
        const QString sub = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".d"));
        ASSERT_TRUE(QDir().mkpath(sub));
        const QString path = QDir(sub).filePath(QLatin1String(c.name));
        ImportOptions options;
        options.keepScores = c.keepScores;
        const ImportResult r = ImportRecords(path, ScoredEntries(), options);
        EXPECT_TRUE(r.created) << c.name;
        const QString db = QDir(sub).filePath(c.file);
        ASSERT_TRUE(QFileInfo::exists(db)) << c.name;
        EXPECT_EQ(FieldNames(db), c.scored ? kListFields : kWordFields) << c.name;
        EXPECT_EQ(Texts(db), c.scored ? kScoredTexts : kScoresDropped) << c.name;
    }
    // The list opens on each of its orders as any word table does.
    const QString list = dir.filePath(QStringLiteral("list.db.d/list.db"));
    EXPECT_EQ(Texts(list, WordTable::ByWord),
              (QStringList{"ASH||-2", "ELM|shade|", "MAX|top|2147483647", "MIN|bottom|-2147483648",
                           "OAK|a tree|5", "YEW||0"}));
    EXPECT_EQ(Texts(list, WordTable::ByDescription).size(), 6);
}

// An append keeps the scores where the table has the field, and leaves it empty for a record
// without one; a record whose word and clue are in already stays out, whatever its score. Another
// table drops them, and keeps its fields.
TEST_F(ImportTest, AnAppendKeepsTheScoresWhereTheTableHasTheField)
{
    ImportOptions scores;
    scores.keepScores = true;
    const QString list = dir.filePath(QStringLiteral("list.db"));
    ImportRecords(list, {{"OAK", "a tree", 5}, {"ELM", "shade"}}, scores);
    ImportRecords(table(), {{"OAK", "a tree", 5}}, scores);
    // With duplicates left out, the list already holds OAK and ELM with these clues, so both count
    // as duplicates, though their scores differ. The second NEW repeats an entry of this same
    // input and counts as repeated; the first one's score, 9, is kept. That leaves NEW and PLAIN:
    // 2 added, 2 duplicates and 1 repeated make the 5 records given.
    const std::vector<WordEntry> more = {
        {"NEW", "", 9}, {"OAK", "a tree", 77}, {"PLAIN", "clue"}, {"NEW", "", 10}, {"ELM", "shade", 3}};
    // The cases run in order and the first two share a table: the texts expected of the second
    // begin with the four records that the first left behind.
    const struct {
        const char *name;
        QString path;
        bool leaveOut;
        bool keepScores;
        qint64 added, duplicates, repeated;
        QStringList fields;
        QStringList texts;
    } cases[] = {
        {"a list, duplicates left out",
         list,
         true,
         false,
         2,
         2,
         1,
         kListFields,
         {"OAK|a tree|5", "ELM|shade|", "NEW||9", "PLAIN|clue|"}},
        {"a list, duplicates kept",
         list,
         false,
         false,
         5,
         0,
         0,
         kListFields,
         {"OAK|a tree|5", "ELM|shade|", "NEW||9", "PLAIN|clue|", "NEW||9", "OAK|a tree|77", "PLAIN|clue|",
          "NEW||10", "ELM|shade|3"}},
        {"the own table",
         table(),
         true,
         true,
         3,
         1,
         1,
         kWordFields,
         {"OAK|a tree", "NEW|", "PLAIN|clue", "ELM|shade"}},
    };
    for (const auto &c : cases) {
        ImportOptions options;
        options.leaveOutDuplicates = c.leaveOut;
        // For an append the table's fields decide, not this option: the list keeps its scores with
        // the option off, and the own table drops them with it on.
        options.keepScores = c.keepScores;
        const ImportResult r = ImportRecords(c.path, more, options);
        EXPECT_FALSE(r.created) << c.name;
        EXPECT_EQ(r.added, c.added) << c.name;
        EXPECT_EQ(r.duplicates, c.duplicates) << c.name;
        EXPECT_EQ(r.repeated, c.repeated) << c.name;
        EXPECT_EQ(FieldNames(c.path), c.fields) << c.name;
        EXPECT_EQ(Texts(c.path), c.texts) << c.name;
    }
}

// The field holds 32 bits: a score beyond them stops the run before anything changes, where a
// table without the field takes the record as ever.
TEST_F(ImportTest, AScoreBeyondTheFieldAddsNothing)
{
    ImportOptions scores;
    scores.keepScores = true;
    // A folder apart from table(), so that the plain imports below into the own table do not
    // change the file list that is compared on each pass.
    const QDir lists(dir.filePath(QStringLiteral("lists")));
    ASSERT_TRUE(lists.mkpath(QStringLiteral(".")));
    const QString list = lists.filePath(QStringLiteral("list.db"));
    ImportRecords(list, {{"OAK", "a tree", 5}}, scores);
    const auto files = [&] {
        return lists.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const QStringList before = files();
    // The nearest values that do not fit, 2147483648 and -2147483649, and one far outside. The
    // sums are done in 64 bits, since they would overflow in 32.
    for (const qint64 beyond : {qint64(std::numeric_limits<qint32>::max()) + 1,
                                qint64(std::numeric_limits<qint32>::min()) - 1, qint64(999999999999)}) {
        // The record that fits stands before the one that does not. An import that wrote records
        // as it went would leave ELM in the table, or a new.db in the folder, before it reached
        // BIG.
        const std::vector<WordEntry> records = {{"ELM", "", 7}, {"BIG", "huge", beyond}};
        for (const QString &path : {list, lists.filePath(QStringLiteral("new.db"))}) {
            try {
                ImportRecords(path, records, scores);
                ADD_FAILURE() << beyond << ": no error";
            } catch (const EKwirdelError &e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("%1 of \"BIG\"").arg(beyond))) << e.what();
                EXPECT_TRUE(e.message().contains(QLatin1String("nothing was added"))) << e.what();
            }
        }
        EXPECT_EQ(Texts(list), QStringList{"OAK|a tree|5"}) << beyond;
        EXPECT_EQ(files(), before) << beyond;
        // The scores are asked for here too, but the own table has no field for them, so the size
        // of the score does not matter. The same two words and clues go in on each pass, and both
        // are added each time, because leaving out duplicates was not asked for.
        const ImportResult plain = ImportRecords(table(), records, scores);
        EXPECT_EQ(plain.added, 2) << beyond;
    }
}

TEST(ExportLine, QuotesOnlyWhatTheReaderWouldOtherwiseSplit)
{
    // A tab separates word and clue, so a semicolon or a comma needs no quoting. A text with a tab
    // in it is quoted, and so is one that starts with a quote, with its quotes doubled; a quote
    // further in stays as it is. A line break becomes one blank, and "\r\n" counts as one break.
    // An empty clue still gets its tab.
    struct Case {
        QString word, clue;
        QByteArray line;
    } cases[] = {
        {"oak", "A tree", "oak\tA tree"},
        {"oak", "", "oak\t"},
        {"a;b", "x,y", "a;b\tx,y"},
        {"tab\tin", "ok", "\"tab\tin\"\tok"},
        {"\"quoted\" start", "say \"hi\"", "\"\"\"quoted\"\" start\"\tsay \"hi\""},
        {"line", "one\r\ntwo\nthree", "line\tone two three"},
        {QStringLiteral("caf\u00E9"), "", "caf\xC3\xA9\t"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExportLine(c.word, c.clue), c.line) << c.line.constData();
}

TEST_F(ImportTest, ExportThenImportGivesTheSameRecords)
{
    // These must come back exactly, so none of them holds a line break, which the export would
    // turn into a blank. The semicolon, the comma, the quotes and the tabs are there to mislead a
    // reader that has to find the separator by itself.
    Pairs records = {{"oak", "A tree; tall"},
                     {"elm", "Its \"wych\" kind, shady"},
                     {"\"Hamlet\"", "Danish prince"},
                     {"tab\there", "clue\twith tab"},
                     {QStringLiteral("na\u00EFve"), QStringLiteral("\u00E9tat \U0001F600")},
                     {"ash", ""},
                     {"oak", "A tree; tall"}}; // duplicates stay
    ImportRecords(table(), ::Entries(records));
    // Our word list joins in, so that the round trip covers a few hundred records.
    std::vector<WordEntry> list;
    ImportTally tally;
    ReadWordListFile(QStringLiteral(KWIRDEL_SOURCE_DIR_DEFAULT) +
                         QStringLiteral("/resources/words/words.txt"),
                     Separator::Auto, list, tally);
    // Guards the test itself: with a list that is missing or nearly empty, the round trip would
    // pass while covering little more than the records written out above.
    ASSERT_GT(list.size(), 300u);
    ImportRecords(table(), list);
    // Added after the hand-written records, because the table got them in that order and the final
    // comparison goes by Counter.
    for (const auto &e : list)
        records.emplace_back(e.word, e.clue);

    QBuffer exported;
    exported.open(QIODevice::WriteOnly);
    EXPECT_EQ(ExportTable(table(), exported), qint64(records.size()));

    const QString text = dir.filePath(QStringLiteral("export.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(exported.data());
    }
    std::vector<WordEntry> back;
    ImportTally backTally;
    ReadWordListFile(text, Separator::Auto, back, backTally);
    EXPECT_TRUE(backTally.badLines.empty());
    const QString copy = dir.filePath(QStringLiteral("copy.db"));
    ImportRecords(copy, back);
    EXPECT_EQ(Records(copy), records);
}

// A failed export must not create the table it was asked to read, as opening a database file for
// writing might.
TEST_F(ImportTest, ExportOfAMissingTableThrows)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_THROW(ExportTable(table(), out), EKwirdelError);
    EXPECT_FALSE(QFileInfo::exists(table()));
}

TEST_F(ImportTest, AWorkingFolderThatALiveRunHoldsIsKept)
{
    const QString live = dir.filePath(QStringLiteral(".kwirdel-import-live"));
    const QString fresh = dir.filePath(QStringLiteral(".kwirdel-import-fresh")); // not locked yet
    ASSERT_TRUE(QDir().mkpath(live));
    ASSERT_TRUE(QDir().mkpath(fresh));
    // The lock marks the folder as belonging to a run still at work. It stays held to the end of
    // the test, through both the import and the direct call that clears old folders.
    QLockFile held(live + QStringLiteral("/owner.lock"));
    ASSERT_TRUE(held.tryLock(0));
    QFile work(live + QStringLiteral("/kwirdel.db"));
    ASSERT_TRUE(work.open(QIODevice::WriteOnly));
    work.close();

    // An import into the same folder must leave both working folders alone: one is locked, and the
    // other is too new to be told from a run that has not taken its lock yet.
    ImportRecords(table(), ::Entries(kSome));
    EXPECT_TRUE(QFileInfo::exists(live + QStringLiteral("/kwirdel.db")));
    EXPECT_TRUE(QFileInfo::exists(fresh));

    // A folder never locked is left over once it is old.
    const struct utimbuf old {
        // The access time is set to zero and the modification time to an hour ago. Changing the
        // time stands in for waiting until the folder is old.
        0, std::time(nullptr) - 3600
    };
    ASSERT_EQ(::utime(QFile::encodeName(fresh).constData(), &old), 0);
    RemoveStaleWorkFolders(dir.path());
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_TRUE(QFileInfo::exists(live + QStringLiteral("/kwirdel.db")));
}

// The ending .db is recognised in any case, but another dot in the name is no ending: "a.b"
// becomes "a.b.db". All files that belong to a table, its log and lock files among them, are known
// by its base name in any case, whereas "Words.db.bak" and a bare "Words" are not part of it.
TEST(ResolveTable, FollowsTheTableLayersNaming)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Words.db"));
    for (const char *name : {"Words", "Words.db", "Words.DB", "Words.dB"})
        EXPECT_EQ(ResolveTable(dir.path() + u'/' + QLatin1String(name)).db, db) << name;
    EXPECT_EQ(ResolveTable(dir.filePath(QStringLiteral("a.b"))).db, dir.filePath(QStringLiteral("a.b.db")));
    const TableFiles files = ResolveTable(db);
    for (const char *name : {"Words.db", "WORDS.DB", "Words.px", "Words.xg0", "Words.db-wal", "Words.db-shm",
                             "Words.db-journal", "Words.lck"})
        EXPECT_TRUE(IsTableFile(files, dir.path() + u'/' + QLatin1String(name))) << name;
    for (const char *name : {"Words.txt", "Words", "Other.db", "Words.db.bak"})
        EXPECT_FALSE(IsTableFile(files, dir.path() + u'/' + QLatin1String(name))) << name;
}

namespace {

// Field numbers in a word table, where Counter is field 0. The kept search lists are indexed by
// the same numbers further down.
constexpr int kWord = 1;
constexpr int kClue = 2;

// The words and clues of the records a question shows, sorted; every record the filter sees is
// tested by the plain matcher, so a record the kept data wrongly rules out goes missing here.
QStringList Asked(const QString &path, const TTableDBF::TFilterHint &hint,
                  const std::function<bool(QStringView, QStringView)> &fits)
{
    // The hint lets the table pass over records by its kept data before the filter is called, and
    // fits then decides on the rest. A hint that lets too much through therefore does no harm
    // here, while one that rules out a fitting record makes the result shorter than that of Plain.
    // Both callbacks hold references to the arguments, which is fine as the table object ends with
    // this function.
    TTableDBF t;
    t.setTableName(path);
    t.setOnFilterHint([&](const TTableDBF &) { return hint; });
    t.setOnFilterRecord([&](TTableDBF &table, bool &accept) {
        accept = fits(table.fieldView(kWord), table.fieldView(kClue));
    });
    t.setFiltered(true);
    t.open();
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.fieldText(kWord) + u'|' + t.fieldText(kClue);
    out.sort();
    return out;
}

// The expected answer, worked out without a table or a hint. It has the same text form and the
// same sorting as Asked, so the two lists can be compared directly.
QStringList Plain(const std::vector<std::pair<QString, QString>> &records,
                  const std::function<bool(QStringView, QStringView)> &fits)
{
    QStringList out;
    for (const auto &[w, c] : records) {
        if (fits(w, c))
            out << w + u'|' + c;
    }
    out.sort();
    return out;
}

// Clue, pattern and anagram questions on the table give what the plain matchers give.
void ExpectPlainAnswers(const QString &path, const std::vector<std::pair<QString, QString>> &records,
                        const std::string &state)
{
    // Both sides use the same matcher, so a difference points to the table and its hint, not to
    // the rules of matching. No expected words need to be listed, and the same questions serve for
    // any set of records.
    for (const char *q : {"tree", "+tr", "small tree", "+anim +farm", "dog", "nothing"}) {
        const ClueMatcher m(QString::fromLatin1(q), true);
        const TTableDBF::TFilterHint h = ClueHintFor(kClue, QString::fromLatin1(q));
        const auto fits = [&](QStringView, QStringView clue) { return m.matches(clue); };
        EXPECT_EQ(Asked(path, h, fits), Plain(records, fits)) << state << ": clue " << q;
    }
    for (const char *q : {"O**", "*L*", "A*H", "****"}) {
        const QString pattern = QString::fromLatin1(q);
        const PatternMatcher m(pattern);
        // Its fixed characters among the first four, as the search window gives them.
        const TTableDBF::TFilterHint h = PatternHintFor(kWord, pattern);
        const auto fits = [&](QStringView word, QStringView) { return m.matches(word); };
        EXPECT_EQ(Asked(path, h, fits), Plain(records, fits)) << state << ": pattern " << q;
    }
    for (const char *q : {"KOA", "mle", "*sh", "FIRS"}) {
        const AnagramMatcher m(QString::fromLatin1(q));
        const TTableDBF::TFilterHint h = AnagramHintFor(kWord, QString::fromLatin1(q));
        const auto fits = [&](QStringView word, QStringView) { return m.matches(word); };
        EXPECT_EQ(Asked(path, h, fits), Plain(records, fits)) << state << ": anagram " << q;
    }
}

} // namespace

// The first question after an import finds the search data it reads made and written: a fresh
// open takes every record's values from the kept file, and they are the ones its texts give.
TEST_F(ImportTest, LeavesTheTableReadyForItsFirstQuestion)
{
    // The own table, and a word list's, whose field Score follows the ones the questions read.
    for (const bool scored : {false, true}) {
        // Names the kind of table in each failure message, as both passes run the same cases.
        SCOPED_TRACE(scored ? "a word list's table" : "the own table");
        const QString base = dir.filePath(scored ? QStringLiteral("list") : QStringLiteral("kwirdel"));
        const QString path = base + QStringLiteral(".db");
        const QString kept = FilterCache::FileName(base);
        ImportOptions options;
        options.keepScores = scored;
        // A score for every other record.
        const auto withScores = [](const Pairs &pairs) {
            std::vector<WordEntry> out = ::Entries(pairs);
            // Entries at even places get 0, 20, 40 and so on; those between stay without a score.
            // Scored and unscored records thus both occur in the new table and in the append.
            for (size_t i = 0; i < out.size(); i += 2)
                out[i].score = qint64(i) * 10;
            return out;
        };
        // Mixes case, accented letters and words made of the same letters, such as fir and rif, so
        // that the values kept for the searches are tried on more than plain lower-case text.
        const Pairs more = {{"fir", "A tree of the north"},
                            {"cow", "animal of the farm"},
                            {"ELM", "small tree, English"},
                            {"dog", "the dog's dinner"},
                            {"sir", "a title"},
                            {"rif", "\u00e9t\u00e9 in the south"}};
        // A state of the table to import into. The function before runs between the first import
        // and the append, and is where the kept data is removed or damaged. In those cases the
        // append has to make the values for the old records too, not just for the ones it adds.
        struct Case {
            const char *state;
            std::function<void()> before; // on the table of kSome, made by an import
            bool append;
        };
        const Case cases[] = {
            {"a new table", [] {}, false},
            {"an append", [] {}, true},
            {"an append to a table without kept data", [&] { QFile::remove(kept); }, true},
            {"an append over damaged kept data",
             [&] {
                 QFile f(kept);
                 ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                 f.write(QByteArray(200, 'x'));
             },
             true},
        };
        for (const Case &c : cases) {
            // Removes the table, its index files and the kept data of the case before, so that the
            // next import makes a new table and its kept file from nothing.
            for (const QString &e : Entries())
                QFile::remove(dir.filePath(e));
            Pairs expected = kSome;
            const ImportResult made = ImportRecords(path, withScores(kSome), options);
            EXPECT_TRUE(made.readyError.isEmpty()) << c.state << ": " << made.readyError.toStdString();
            c.before();
            if (c.append) {
                const ImportResult r = ImportRecords(path, withScores(more), options);
                EXPECT_EQ(r.added, qint64(more.size())) << c.state;
                EXPECT_TRUE(r.readyError.isEmpty()) << c.state << ": " << r.readyError.toStdString();
                expected.insert(expected.end(), more.begin(), more.end());
            }
            ASSERT_TRUE(QFileInfo(kept).isFile()) << c.state;
            EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral(".px"))) << c.state;
            EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral(".xg0"))) << c.state;
            {
                // The store and the lists below are references into what this object holds, so it
                // must live as long as they are used. The block ends before the table is opened
                // again for the questions.
                const auto file = TableFile::acquire(path, false, {});
                const RecordStore &st = *file->store();
                ASSERT_EQ(st.byId().size(), expected.size()) << c.state;
                // Every record as the file holds it: nothing was computed at opening.
                EXPECT_EQ(st.search().savedRevision(), st.revision()) << c.state;
                // For each kind of kept value: the lists, one for each field; the field that is
                // checked; and the function that gives the value for one text. The values in the
                // file are compared with what the function gives for the expected text.
                const struct {
                    const char *name;
                    const std::vector<KeptList> &lists;
                    int field;
                    std::function<quint64(QStringView)> of;
                } lists[] = {
                    {"clue signatures", st.search().lists(SearchLists::Signatures), kClue, ClueSignature},
                    {"clue details", st.search().lists(SearchLists::Details), kClue, ClueDetailSignature},
                    {"clue whole words", st.search().lists(SearchLists::WholeWords), kClue,
                     ClueWholeSignature},
                    {"word shapes", st.search().lists(SearchLists::Shapes), kWord, SearchLists::ShapeOf},
                    {"anagram keys", st.search().lists(SearchLists::AnagramKeys), kWord, AnagramKey},
                    {"letter facts", st.search().lists(SearchLists::LetterFacts), kWord,
                     SearchLists::LetterFactsOf},
                };
                for (const auto &l : lists) {
                    // These two stop the test before the indexing below could run past the end of
                    // a list. Each list must have a value for each slot, which is more than having
                    // one for each record would promise if some slots were unused.
                    ASSERT_GT(l.lists.size(), size_t(l.field)) << c.state << ": " << l.name;
                    ASSERT_EQ(l.lists[size_t(l.field)].size(), st.slotCount()) << c.state << ": " << l.name;
                    for (size_t r = 0; r < st.byId().size(); ++r) {
                        // The lists are laid out by slot, not by record number. byId gives the
                        // slot of each record in Counter order, which is also the order of the
                        // expected pairs.
                        const quint32 slot = st.byId()[r];
                        const QString &text = l.field == kWord ? expected[r].first : expected[r].second;
                        EXPECT_EQ(l.lists[size_t(l.field)][slot], l.of(text))
                            << c.state << ": " << l.name << " " << r;
                    }
                }
            }
            EXPECT_EQ(FieldNames(path), scored ? kListFields : kWordFields) << c.state;
            ExpectPlainAnswers(path, expected, c.state);
            // Nothing of the work is left beside the table.
            for (const QString &e : Entries())
                EXPECT_FALSE(e.startsWith(QLatin1Char('.'))) << c.state << ": " << e.toStdString();
        }
    }
}

// A kept file that cannot be written costs time only: the records go in and the run says why.
TEST_F(ImportTest, KeptDataThatCannotBeWrittenLeavesTheRecordsIn)
{
    ImportRecords(table(), ::Entries({{"one", "first"}}));
    const QString kept = FilterCache::FileName(dir.filePath(QStringLiteral("kwirdel")));
    ASSERT_TRUE(QFile::remove(kept));
    // A folder in the place of the kept file makes writing it fail whatever rights the user has,
    // which taking away write permission would not do for an administrator.
    ASSERT_TRUE(QDir().mkdir(kept));
    const ImportResult r = ImportRecords(table(), ::Entries(kSome));
    EXPECT_EQ(r.added, 4);
    // The failure is reported in the result and not thrown, since the records are already in the
    // table by then. A thrown error would suggest that the import had failed and invite a second
    // run, which would add them twice.
    EXPECT_TRUE(r.readyError.contains(kept)) << r.readyError.toStdString();
    EXPECT_EQ(Records(table()).size(), 5u);
    // The import must not clear away what stands in the kept file's place.
    EXPECT_TRUE(QFileInfo(kept).isDir());
}
