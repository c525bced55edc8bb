// A table large enough that opening it and keeping its search data work on two processors: the
// records read on a second thread while the first stores them, the records hashed in two halves,
// the kept search data read beside the index files. Whatever is split must come out as a load on
// one thread would make it.
#include "common/Matchers.h"
#include "query/QuestionKinds.h"
#include "store/FilterCache.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace {

// Past the size from which the table spreads its work, and past a reader's batches many times.
constexpr int Records = 70000;

struct Record {
    QString word;
    QString clue;
};

// Unique words in an order other than the keys', clues of one byte a character and of two,
// empty ones.
Record RecordOf(int key)
{
    quint32 n = quint32((qint64(key) * 7919) % 1000003);
    QString word;
    for (int i = 0; i < 5; ++i, n /= 26)
        word.prepend(QChar(u'A' + n % 26));
    QString clue;
    if (key % 13 == 0)
        clue = QString();
    else if (key % 7 == 0)
        clue = QStringLiteral("city \u0141\u00f3d\u017a ") + word.toLower();
    else
        clue = QStringLiteral("clue of ") + word.toLower();
    return {word, clue};
}

// Another program changes these records while the table is closed: one in either half of the
// slots, so that both halves' hashes must see it.
const struct Change {
    int key;
    const char *word;
    const char *clue;
} Changes[] = {{100, "QUIRKY", "a changed clue"}, {Records - 1000, "ZYMURGY", "another changed clue"}};

// The table is made once, orders and kept search data with it; each test works on a copy.
class LargeTable : public ::testing::Test {
protected:
    static inline std::unique_ptr<QTemporaryDir> made;
    QTemporaryDir dir;
    QString db() const { return dir.filePath(WordTable::FileName); }

    static void SetUpTestSuite()
    {
        made = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(made->isValid());
        const QString path = made->filePath(WordTable::FileName);
        {
            TTableDBF t;
            t.setTableName(path);
            t.fieldDefs() = WordTable::Fields();
            t.indexDefs() = {WordTable::Indexes().first()};
            ASSERT_NO_THROW(t.createTable());
            ASSERT_NO_THROW(t.open());
            QList<QVariantList> rows;
            for (int key = 1; key <= Records; ++key) {
                const Record r = RecordOf(key);
                rows.append({QVariant(), r.word, r.clue});
            }
            ASSERT_NO_THROW(t.appendRecords(rows));
        }
        // Written from a table of this size: the clue lists are made on a second thread while
        // the word lists are made on the first.
        TTableDBF t;
        ASSERT_EQ(PrepareWordTable(t, made->path() + u'/'), TPrepareWay::Long);
        ASSERT_EQ(t.recordCount(), Records);
        ASSERT_NO_THROW(
            t.keepSearchData(t.fieldIndex(WordTable::DescriptionField), t.fieldIndex(WordTable::WordField)));
    }

    static void TearDownTestSuite() { made.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QStringList files = QDir(made->path()).entryList(QDir::Files);
        // The records, both index files and the kept search data.
        const QString base = made->filePath(QStringLiteral("kwirdel"));
        for (const QString &kept : {WordTable::PrimaryIndexFile, WordTable::SecondaryIndexFile,
                                    QFileInfo(FilterCache::FileName(base)).fileName()})
            ASSERT_TRUE(files.contains(kept)) << kept.toStdString() << " missing";
        for (const QString &name : files)
            ASSERT_TRUE(QFile::copy(made->filePath(name), dir.filePath(name))) << name.toStdString();
    }

    void changeElsewhere()
    {
        sqlite3 *opened = nullptr;
        const int rc = sqlite3_open(QFile::encodeName(db()).constData(), &opened);
        const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> handle(opened, &sqlite3_close);
        ASSERT_EQ(rc, SQLITE_OK);
        for (const Change &c : Changes) {
            const QByteArray sql = QStringLiteral("UPDATE records SET Word = '%1', Description = '%2' "
                                                  "WHERE Counter = %3")
                                       .arg(QLatin1String(c.word), QLatin1String(c.clue))
                                       .arg(c.key)
                                       .toUtf8();
            EXPECT_EQ(sqlite3_exec(handle.get(), sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
    }
};

Record Expected(int key, bool changed)
{
    for (const Change &c : Changes) {
        if (changed && c.key == key)
            return {QLatin1String(c.word), QLatin1String(c.clue)};
    }
    return RecordOf(key);
}

// Every record in key order, then in word order, as the records now are.
void ExpectRecords(TTableDBF &t, bool changed)
{
    const int counter = t.fieldIndex(WordTable::CounterField);
    const int word = t.fieldIndex(WordTable::WordField);
    const int clue = t.fieldIndex(WordTable::DescriptionField);
    ASSERT_EQ(t.recordCount(), Records);
    int wrong = 0;
    for (int row = 0; row < Records && wrong < 5; ++row) {
        const Record want = Expected(row + 1, changed);
        const QString key = t.rowFieldText(row, counter);
        const QString w = t.rowFieldText(row, word);
        const QString c = t.rowFieldText(row, clue);
        if (key != QString::number(row + 1) || w != want.word || c != want.clue) {
            ADD_FAILURE() << "row " << row << ": " << key.toStdString() << " " << w.toStdString() << " "
                          << c.toStdString();
            ++wrong;
        }
    }
    t.setIndexName(WordTable::ByWord);
    ASSERT_EQ(t.recordCount(), Records);
    for (int row = 1; row < Records; ++row) {
        const QString before = t.rowFieldText(row - 1, word);
        const QString here = t.rowFieldText(row, word);
        ASSERT_LT(before, here) << "byWord out of order at row " << row << ": " << before.toStdString() << " "
                                << here.toStdString();
        const Record want = Expected(t.rowFieldText(row, counter).toInt(), changed);
        ASSERT_EQ(here.toStdString(), want.word.toStdString()) << "row " << row;
    }
    t.setIndexName(QString());
}

// The records a question finds with the kept search data ruling records out before the filter
// sees them, and without.
struct Answer {
    QStringList found;
    QStringList plain;
};

// The words of the records whose field `fits` accepts (the plain matcher, blind to kept data):
// over every record, and through a filtered pass with the search window's pre-check for the
// question ruling records out first.
Answer Ask(TTableDBF &t, QuestionKind kind, const QString &fieldName, const QString &query,
           const std::function<bool(QStringView)> &fits)
{
    const int word = t.fieldIndex(WordTable::WordField);
    const int field = t.fieldIndex(fieldName);
    const FilterHint hint = MakePredicate(kind, field, query, false)->precheck();
    Answer a;
    for (t.first(); !t.eof(); t.next()) {
        if (fits(t.fieldText(field)))
            a.plain << t.fieldText(word);
    }
    t.setOnFilterHint([&](const TTableDBF &) { return hint; });
    t.setOnFilterRecord([&](TTableDBF &table, bool &accept) { accept = fits(table.fieldText(field)); });
    t.setFiltered(true);
    for (t.first(); !t.eof(); t.next())
        a.found << t.fieldText(word);
    t.setFiltered(false);
    t.setOnFilterRecord({});
    t.setOnFilterHint({});
    return a;
}

Answer AskClue(TTableDBF &t, const QString &query)
{
    const ClueMatcher matcher(query, true);
    return Ask(t, QuestionKind::ClueWords, WordTable::DescriptionField, query,
               [&](QStringView text) { return matcher.matches(text); });
}

Answer AskPattern(TTableDBF &t, const QString &query)
{
    const PatternMatcher matcher(query);
    return Ask(t, QuestionKind::Pattern, WordTable::WordField, query,
               [&](QStringView text) { return matcher.matches(text); });
}

TEST_F(LargeTable, OpensWithEveryRecordAsWritten)
{
    TTableDBF t;
    t.setTableName(db());
    ASSERT_NO_THROW(t.open());
    ExpectRecords(t, false);
}

TEST_F(LargeTable, RecordsChangedElsewhereAreNeverLentTheirOldSearchData)
{
    changeElsewhere();
    TTableDBF t;
    t.setTableName(db());
    ASSERT_NO_THROW(t.open());
    ExpectRecords(t, true);
    const struct {
        QString query;
        bool clue;
        QStringList want;
    } cases[] = {
        {QStringLiteral("changed"), true, {QStringLiteral("QUIRKY"), QStringLiteral("ZYMURGY")}},
        {QStringLiteral("another"), true, {QStringLiteral("ZYMURGY")}},
        {QStringLiteral("QUIRKY"), false, {QStringLiteral("QUIRKY")}},
        {QStringLiteral("ZYMURGY"), false, {QStringLiteral("ZYMURGY")}},
        // The old words are gone, and their old clues with them.
        {RecordOf(Changes[0].key).word, false, {}},
        {RecordOf(Changes[1].key).word.toLower(), true, {}},
    };
    for (const auto &c : cases) {
        const Answer a = c.clue ? AskClue(t, c.query) : AskPattern(t, c.query);
        EXPECT_EQ(a.plain, c.want) << c.query.toStdString();
        EXPECT_EQ(a.found, a.plain) << c.query.toStdString();
    }
    // A clue word shared by many records, in both halves.
    const Answer many = AskClue(t, QStringLiteral("\u0142\u00f3d\u017a"));
    EXPECT_GT(many.plain.size(), Records / 10);
    EXPECT_EQ(many.found, many.plain);
}

} // namespace
