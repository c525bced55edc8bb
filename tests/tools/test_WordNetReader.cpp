/*
 * Checks the import of WordNet data files, first through the parser on text held in memory, then
 * through the folder reader on files written to a temporary directory. Both append word and clue
 * records to a vector and count bad lines and fitted clues in a tally, so each test starts with a
 * fresh pair. The two sample databases serve both levels, which is why the folder test can expect
 * the sums of the record counts the parser tests establish.
 */
#include "common/Errors.h"
#include "tools/import/WordNetReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A tiny database in WordNet's data file format: licence lines start with blanks, the word
// count is hexadecimal, adjectives may carry a syntactic marker.
const char *const kNoun =
    "  1 This is a licence line; it must be passed over.\n"
    "  2 \n"
    "00001740 03 n 01 entity 0 003 ~ 00001930 n 0000 | that which is perceived to exist; \"an entity\"  \n"
    "00217773 04 n 05 laying_waste 0 ruin 0 ruining 0 ruination 0 wrecking 0 007 @ 00217014 n 0000 | "
    "destruction achieved by causing something to be wrecked or ruined  \n"
    "00300000 04 n 0b a 0 b 0 c 0 d 0 e 0 f 0 g 0 h 0 i 0 j 0 k 0 000 | letters\n"
    "00400000 04 n 01 Lake_Titicaca 0 000 | a lake in the Andes on the border between Peru and Bolivia; the "
    "highest large navigable lake in the world\n";
const char *const kAdj = "00001740 00 a 02 galore(ip) 0 able 0 000 | in great numbers; \"daffodils galore\"\n"
                         "00002098 00 s 01 broken 0 000 | not whole\n"
                         "this line is not a synset\n"
                         "00002312 00 a 03 short 0 000 | the word count says three\n";

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper; the
// calling test runs on. The file is flushed and closed when f goes out of scope, so its content is
// on disk before the reader opens it.
void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Joins word and clue with a bar so that one comparison covers both, in record order.
QStringList Pairs(const std::vector<WordEntry> &records)
{
    QStringList out;
    for (const auto &e : records)
        out << e.word + QLatin1Char('|') + e.clue;
    return out;
}

} // namespace

TEST(ParseWordNetData, OneRecordPerWordSenseWithTheGlossUpToItsFirstSemicolon)
{
    std::vector<WordEntry> records;
    ImportTally tally;
    ParseWordNetData(QString::fromLatin1(kNoun), QStringLiteral("data.noun"), records, tally);
    const QStringList pairs = Pairs(records);
    // Stops the test here on a wrong count, since the checks below index up to 17.
    ASSERT_EQ(pairs.size(), 1 + 5 + 11 + 1);
    EXPECT_EQ(pairs[0], QStringLiteral("entity|that which is perceived to exist"));
    const QString ruin = QStringLiteral("destruction achieved by causing something to be wrecked or ruined");
    EXPECT_EQ(pairs[1], QStringLiteral("laying waste|") + ruin);
    EXPECT_EQ(pairs[5], QStringLiteral("wrecking|") + ruin);
    // The eleven letters follow 1 + 5 records, so they fill indexes 6 to 16. Reading 0b as decimal
    // would break this run.
    EXPECT_EQ(records[6].word, QStringLiteral("a")); // hexadecimal count: 0b words
    EXPECT_EQ(records[16].word, QStringLiteral("k"));
    EXPECT_EQ(pairs[17],
              QStringLiteral("Lake Titicaca|a lake in the Andes on the border between Peru and Bolivia"));
    // The licence lines are skipped silently, not counted as bad.
    EXPECT_TRUE(tally.badLines.empty());
}

TEST(ParseWordNetData, DropsAdjectiveMarkersAndReportsBrokenLines)
{
    std::vector<WordEntry> records;
    ImportTally tally;
    ParseWordNetData(QString::fromLatin1(kAdj), QStringLiteral("data.adj"), records, tally);
    // Both words of the first synset get the same gloss, and the type letter s is accepted like a.
    EXPECT_EQ(Pairs(records),
              (QStringList{QStringLiteral("galore|in great numbers"), QStringLiteral("able|in great numbers"),
                           QStringLiteral("broken|not whole")}));
    ASSERT_EQ(tally.badLines.size(), 2u);
    // Line numbers count from 1, and a line with a wrong word count yields no record, not even for
    // the word it does list.
    EXPECT_EQ(tally.badLines[0].line, 3);
    EXPECT_EQ(tally.badLines[1].line, 4);
    EXPECT_EQ(tally.badLines[0].file, QStringLiteral("data.adj"));
}

TEST(ParseWordNetData, FitsLongGlossesToTheClueSize)
{
    const QByteArray gloss(100, 'g');
    const QString line = QString::fromLatin1("00000001 00 n 01 thing 0 000 | " + gloss + "\n");
    // Shortened by default: a single word this long can only be cut, with its ellipsis.
    std::vector<WordEntry> records;
    ImportTally tally;
    ParseWordNetData(line, QStringLiteral("data.noun"), records, tally);
    ASSERT_EQ(records.size(), 1u);
    // 79 letters and the ellipsis make 80 characters, the same limit as the plain cut below.
    EXPECT_EQ(records[0].clue, QString(79, QLatin1Char('g')) + QStringLiteral("\u2026"));
    EXPECT_EQ(tally.cluesShortened, 1);
    // Cut at the field size when asked.
    ReadOptions cut;
    cut.clueFit = ClueFit::Cut;
    std::vector<WordEntry> cutRecords;
    ImportTally cutTally;
    ParseWordNetData(line, QStringLiteral("data.noun"), cutRecords, cutTally, cut);
    ASSERT_EQ(cutRecords.size(), 1u);
    EXPECT_EQ(cutRecords[0].clue, QString(80, QLatin1Char('g')));
    EXPECT_EQ(cutTally.cluesCut, 1);
    // A clue is tallied under the one way it was fitted, never both.
    EXPECT_EQ(cutTally.cluesShortened, 0);
}

TEST(ReadWordNet, ReadsTheDataFilesOfAFolderInOrder)
{
    QTemporaryDir dir;
    // Written before the nouns, yet its records must come last: the order is the reader's own,
    // neither that of creation nor alphabetical.
    Write(dir.filePath(QStringLiteral("data.adj")), kAdj);
    Write(dir.filePath(QStringLiteral("data.noun")), kNoun);
    Write(dir.filePath(QStringLiteral("index.noun")), "entity n 1 0 1 0 00001740\n"); // not read
    std::vector<WordEntry> records;
    ImportTally tally;
    ReadWordNet(dir.path(), records, tally);
    ASSERT_EQ(records.size(), 18u + 3u);
    EXPECT_EQ(records.front().word, QStringLiteral("entity"));
    EXPECT_EQ(records.back().word, QStringLiteral("broken"));
    // Both come from data.adj; the tally gathers over all files read.
    EXPECT_EQ(tally.badLines.size(), 2u);
}

TEST(ReadWordNet, AFolderWithoutDataFilesThrows)
{
    QTemporaryDir dir;
    std::vector<WordEntry> records;
    ImportTally tally;
    EXPECT_THROW(ReadWordNet(dir.path(), records, tally), EKwirdelError);
    EXPECT_TRUE(records.empty());
}
