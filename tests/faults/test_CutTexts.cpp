// Texts cut to their field's size: a cut that lands after a blank must not keep it, in the
// import and in the table layer that every other change goes through, or an export of the
// table no longer reads back as the same records.
#include "ImportRun.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"
#include "tools/import/WordListReader.h"
#include "tools/import/WordNetReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

const QString kPair = QStringLiteral("\U0001F600"); // one character, two UTF-16 units

QString Xs(int n)
{
    return QString(n, u'x');
}

struct Cut {
    const char *what;
    QString word;
    QString clue;
    QString storedWord;
    QString storedClue;
};

// Each word is cut at 40 and each clue at 80.
const std::vector<Cut> &Cuts()
{
    static const std::vector<Cut> cuts{
        {"a word cut after a blank", QStringLiteral("basal body temperature method of family planning"),
         QStringLiteral("natural family planning"), QStringLiteral("basal body temperature method of family"),
         QStringLiteral("natural family planning")},
        {"a word whose 40th character is a blank", Xs(39) + QStringLiteral(" y"), QStringLiteral("c"), Xs(39),
         QStringLiteral("c")},
        {"a word cut on a blank", Xs(40) + QStringLiteral(" more"), QStringLiteral("c"), Xs(40),
         QStringLiteral("c")},
        {"a word cut after several blanks", Xs(35) + QStringLiteral("     tail"), QStringLiteral("c"), Xs(35),
         QStringLiteral("c")},
        {"a word cut after a tab", Xs(39) + QStringLiteral("\ttail"), QStringLiteral("c"), Xs(39),
         QStringLiteral("c")},
        {"a clue cut after a blank at 80", QStringLiteral("oak"), Xs(79) + QStringLiteral(" more words"),
         QStringLiteral("oak"), Xs(79)},
        {"a clue cut after several blanks", QStringLiteral("oak"),
         Xs(70) + QString(12, u' ') + QStringLiteral("z"), QStringLiteral("oak"), Xs(70)},
        {"a clue cut on a blank", QStringLiteral("oak"), Xs(80) + QStringLiteral(" more"),
         QStringLiteral("oak"), Xs(80)},
        {"a pair at the edge after a blank", Xs(38) + u' ' + kPair + QStringLiteral("tail"),
         QStringLiteral("c"), Xs(38), QStringLiteral("c")},
        {"a pair at the edge", Xs(39) + kPair + QStringLiteral("tail"), QStringLiteral("c"), Xs(39),
         QStringLiteral("c")},
        {"a pair that fits, then a blank", Xs(38) + kPair + QStringLiteral(" tail"), QStringLiteral("c"),
         Xs(38) + kPair, QStringLiteral("c")},
    };
    return cuts;
}

} // namespace

TEST(CutTexts, TheImportKeepsNoBlankACutLeavesAtTheEnd)
{
    for (const Cut &c : Cuts()) {
        WordEntry entry{c.word, c.clue};
        ImportTally tally;
        FitEntry(entry, tally);
        EXPECT_EQ(entry.word, c.storedWord) << c.what;
        EXPECT_EQ(entry.clue, c.storedClue) << c.what;
        EXPECT_EQ(tally.wordsCut + tally.cluesCut, 1) << c.what;
        // The same through a list's line, plain and quoted as a spreadsheet writes it (a tab
        // inside a text only so).
        QStringList lines{u'"' + c.word + QStringLiteral("\"\t\"") + c.clue + QStringLiteral("\"\n")};
        if (!c.word.contains(u'\t'))
            lines << c.word + u'\t' + c.clue + u'\n';
        for (const QString &line : lines) {
            std::vector<WordEntry> records;
            ImportTally read;
            ParseWordList(line, QStringLiteral("list.txt"), Separator::Tab, records, read);
            ASSERT_EQ(records.size(), 1u) << c.what;
            EXPECT_EQ(records[0].word, c.storedWord) << c.what;
            EXPECT_EQ(records[0].clue, c.storedClue) << c.what;
        }
    }
    // WordNet's words and glosses alike, its clues cut when asked.
    std::vector<WordEntry> records;
    ImportTally tally;
    ReadOptions cut;
    cut.clueFit = ClueFit::Cut;
    ParseWordNetData(
        QStringLiteral("00001740 03 n 01 basal_body_temperature_method_of_family_planning 0 000 | ") +
            Xs(79) + QStringLiteral(" rest of the gloss\n"),
        QStringLiteral("data.noun"), records, tally, cut);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].word, QStringLiteral("basal body temperature method of family"));
    EXPECT_EQ(records[0].clue, Xs(79));
}

namespace {

class TableCuts : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("kwirdel.db")); }

    void SetUp() override
    {
        TTableDBF t;
        t.setTableName(path());
        t.fieldDefs() = WordTable::Fields();
        t.indexDefs() = WordTable::Indexes();
        t.createTable();
    }

    // Word and clue of every record, as a fresh reader of the table sees them.
    QList<QPair<QString, QString>> records() const
    {
        TTableDBF t;
        t.setTableName(path());
        t.open();
        QList<QPair<QString, QString>> out;
        for (t.first(); !t.eof(); t.next())
            out.append({t.fieldAsString(WordTable::WordField), t.fieldAsString(WordTable::DescriptionField)});
        return out;
    }
};

} // namespace

// Whatever posts the record (the editor's append and edit, an import's batch), the table holds
// the cut text without the blanks at its end. A text that fits is stored as it is, and a record
// that already ends in a blank (from an older table) reads as it was stored.
TEST_F(TableCuts, TheTableLayerKeepsNoBlankACutLeavesAtTheEnd)
{
    std::vector<Cut> cuts = Cuts();
    cuts.push_back({"texts that fit, with a blank at the end", Xs(39) + u' ', Xs(79) + u' ', Xs(39) + u' ',
                    Xs(79) + u' '});
    QList<QPair<QString, QString>> expected;
    TTableDBF t;
    t.setTableName(path());
    t.open();
    for (const Cut &c : cuts) {
        t.appendRecord({QVariant(), c.word, c.clue});
        t.appendTexts({{QString(), c.word, c.clue}}, {});
        t.appendRecord({QVariant(), QStringLiteral("edited"), QStringLiteral("edited")});
        t.last();
        t.edit();
        t.setFieldAsString(WordTable::WordField, c.word);
        t.setFieldAsString(WordTable::DescriptionField, c.clue);
        t.post();
        for (int k = 0; k < 3; ++k)
            expected.append({c.storedWord, c.storedClue});
    }
    // What this process holds, and what the file holds.
    QList<QPair<QString, QString>> held;
    t.setIndexName(QString());
    for (t.first(); !t.eof(); t.next())
        held.append({t.fieldAsString(WordTable::WordField), t.fieldAsString(WordTable::DescriptionField)});
    EXPECT_EQ(held, expected);
    t.close();
    const QList<QPair<QString, QString>> stored = records();
    ASSERT_EQ(stored.size(), expected.size());
    for (qsizetype i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i], expected[i]) << cuts[size_t(i / 3)].what << ", way " << i % 3;

    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    const int inserted =
        sqlite3_exec(db,
                     "INSERT INTO records (Word, Description) VALUES ('basal body temperature "
                     "method of family ', 'older ')",
                     nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(inserted, SQLITE_OK);
    EXPECT_EQ(records().last(),
              (QPair<QString, QString>{QStringLiteral("basal body temperature method of family "),
                                       QStringLiteral("older ")}));
}

// The sample, exported, reads back as the same records: importing the export into the table
// adds nothing, and into a new table makes the same records.
TEST(CutTexts, TheSamplesExportImportsBackAsTheSameRecords)
{
    QTemporaryDir dir;
    const bool wordNet = !WordNetDataFiles(QStringLiteral("/usr/share/wordnet")).isEmpty();
    const QString source = wordNet ? QStringLiteral("/usr/share/wordnet")
                                   : QStringLiteral(KWIRDEL_SOURCE_DIR_DEFAULT "/resources/words/words.txt");
    // Cuts that land after a blank, whatever the source holds.
    const QString extra = dir.filePath(QStringLiteral("extra.txt"));
    {
        QFile f(extra);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("prayer of azariah and song of the three holy children\tan apocryphal book\n"
                "basal body temperature method of family planning\tnatural family planning\n");
    }
    const QByteArray sample = QFile::encodeName(dir.filePath(QStringLiteral("sample.db")));
    const ImportRun made =
        RunImport({"--sample", "-q", sample, QFile::encodeName(source), QFile::encodeName(extra)});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QByteArray text = QFile::encodeName(dir.filePath(QStringLiteral("sample.txt")));
    ASSERT_EQ(RunImport({"--export", "-q", sample, text}).exitCode, 0);

    auto records = [](const QByteArray &table) {
        TTableDBF t;
        t.setTableName(QFile::decodeName(table));
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldAsString(WordTable::WordField) + u'\t' +
                       t.fieldAsString(WordTable::DescriptionField);
        return out;
    };
    const QStringList original = records(sample);
    ASSERT_GT(original.size(), 100);
    for (const QString &record : original) {
        const QString word = record.section(u'\t', 0, 0);
        const QString clue = record.section(u'\t', 1);
        ASSERT_FALSE(word.endsWith(u' ') || clue.endsWith(u' ')) << record.toStdString();
    }

    const ImportRun again = RunImport({sample, text});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(
        again.out.startsWith(QStringLiteral("Added 0 records to %1.\n").arg(QFile::decodeName(sample))))
        << again.out.toStdString();
    EXPECT_EQ(records(sample).size(), original.size());

    const QByteArray copy = QFile::encodeName(dir.filePath(QStringLiteral("copy.db")));
    const ImportRun fresh = RunImport({"-q", copy, text});
    EXPECT_EQ(fresh.exitCode, 0) << fresh.err.toStdString();
    EXPECT_TRUE(records(copy) == original);
}
