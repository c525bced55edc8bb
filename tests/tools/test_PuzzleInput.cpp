/*
 * Crossword puzzles are imported here from .puz, .xd, .ipuz and .jpz files, and each format has to
 * yield the same word and clue records. A FixturePuzzle describes a puzzle once, the format
 * functions turn it into bytes, and the fixture puts those bytes in a temporary folder. From there
 * Read collects what ReadInput returns, while Refusal collects the message it throws. The last two
 * tests go through Exec instead, so they also cover exit codes, printed counts and what the table
 * holds afterwards. MainPuzzle and kMainRecords belong together: a change to a clue or a row of
 * one needs the same change in the other.
 */
#include "PuzzleFixtures.h"
#include "common/Errors.h"
#include "store/TTableDBF.h"
#include "support/ImportTool.h"
#include "tools/import/InputReader.h"
#include "tools/import/PuzzleGrid.h"
#include "tools/import/PuzzleReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

// Texts shown as texts when a check fails.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// A clue 90 characters long whose 80th is a blank: cut, it loses the blank as well.
const QString kLongClue = QStringLiteral(
    "Roses, in brief, as a florist's order pad might put it for a busy Saturday rush order list");
// The first 80 characters of kLongClue end in "rush" and a blank. Without that blank 79 are left,
// so a reader that cuts but does not trim fails the comparison.
const QString kLongClueCut =
    QStringLiteral("Roses, in brief, as a florist's order pad might put it for a busy Saturday rush");

// Across and down starting in one cell (1), a cell that starts only a down entry (2) and one that
// starts only an across entry (4); the lone cells of the bottom row start nothing.
FixturePuzzle MainPuzzle()
{
    // The rows use # for a block. Where a clue has a fourth value, it is the same text written
    // with tags or character references, such as &mdash; for the dash. The expected records hold
    // the plain third value, so none of that markup may show in a record.
    FixturePuzzle p;
    p.rows = {QStringLiteral("STAR"), QStringLiteral("H#NO"), QStringLiteral("EATS"), QStringLiteral("D#S#")};
    p.clues = {
        {1, true, QStringLiteral("Celebrity (4)"), {}},
        {4, true, QStringLiteral("Refusal \u2014 \u201Cnon\u201D in a caf\u00E9 (2)"),
         QStringLiteral("Refusal &mdash; &ldquo;non&rdquo; in a caf&eacute; (2)")},
        {5, true, QStringLiteral("Has lunch & dinner (4)"),
         QStringLiteral("Has <i>lunch</i> &amp; <b>dinner</b> (4)")},
        {1, false, QStringLiteral("Garden hut (4)"),
         QStringLiteral("<span class=\"a\">Garden</span> hut (4)")},
        {2, false, QStringLiteral("Workers\u2019 colony members (4)"),
         QStringLiteral("Workers&#8217; colony members (4)")},
        {3, false, kLongClue, {}},
    };
    return p;
}

// All across entries come first and then the down ones, each group by number. That differs from
// PuzzleGrid::entries(), which goes cell by cell and gives 1 across, 1 down, 2 down, 3 down, 4
// across, 5 across. The comparisons are between lists, so a reader that returns the right records
// in another order fails.
const QStringList kMainRecords = {
    QStringLiteral("STAR|Celebrity (4)"),
    QStringLiteral("NO|Refusal \u2014 \u201Cnon\u201D in a caf\u00E9 (2)"),
    QStringLiteral("EATS|Has lunch & dinner (4)"),
    QStringLiteral("SHED|Garden hut (4)"),
    QStringLiteral("ANTS|Workers\u2019 colony members (4)"),
    QStringLiteral("ROS|") + kLongClueCut,
};

// The top left cell holds a rebus, STAR, in both its entries.
FixturePuzzle RebusPuzzle()
{
    // The rows show only the S of the rebus cell; the rebus map holds its full text. Across gives
    // STAR + T = START and down gives STAR + E = STARE, so a reader that ignores the rebus would
    // give ST and SE.
    FixturePuzzle p;
    p.rows = {QStringLiteral("ST"), QStringLiteral("E#")};
    p.rebus[{0, 0}] = QStringLiteral("STAR");
    p.clues = {{1, true, QStringLiteral("Begin"), {}}, {1, false, QStringLiteral("Gaze"), {}}};
    return p;
}

const QStringList kRebusRecords = {QStringLiteral("START|Begin"), QStringLiteral("STARE|Gaze")};

// A Windows-1252 clue whose bytes would also read as UTF-8: Ã© is C3 A9, which UTF-8 takes for é.
FixturePuzzle LatinPuzzle()
{
    FixturePuzzle p;
    p.rows = {QStringLiteral("AB")};
    p.clues = {{1, true, QStringLiteral("\u00C3\u00A9 is not \u00E9"), {}}};
    return p;
}

// Each record becomes one "word|clue" text, which lets whole lists be compared and printed at
// once. A word without a clue keeps the bar, as in "STAR|".
QStringList Pairs(const std::vector<WordEntry> &records)
{
    QStringList out;
    for (const WordEntry &e : records)
        out << e.word + u'|' + e.clue;
    return out;
}

class PuzzleInput : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each test has its own folder and
    // names such as main.puz or kwirdel.db can be used again without meeting another test's files.
    QTemporaryDir dir;

    // The name may contain folders, which are made first because QFile does not create them. An
    // existing file of that name is overwritten. The file closes when f goes out of scope, so the
    // bytes are on disk by the time the caller has the path.
    QString Write(const QString &name, const QByteArray &bytes) const
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so works only in
        // functions that return void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
        return path;
    }

    // Makes an archive with exactly one member. A test that needs another number of members calls
    // WriteZip itself.
    QString Zip(const QString &name, const QByteArray &member) const
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        WriteZip(path, {{QStringLiteral("puzzle.jpz"), member}});
        return path;
    }

    // Reads with default options. Nothing is caught here, so an input that is refused fails the
    // test through the exception.
    static QStringList Read(const QString &path, ImportTally *tallyOut = nullptr)
    {
        std::vector<WordEntry> records;
        ImportTally tally;
        ReadInput(path, ReadOptions{}, records, tally);
        if (tallyOut)
            *tallyOut = tally;
        return Pairs(records);
    }

    // The message ReadInput refuses the input with, the records read before it left as they were.
    static QString Refusal(const QString &path)
    {
        // The record put in beforehand stands for inputs read earlier. It is declared outside the
        // try block so that the handler can still count it: a size of 2 or more would mean that
        // part of a refused input had been kept.
        std::vector<WordEntry> records{{QStringLiteral("OAK"), QStringLiteral("A tree")}};
        ImportTally tally;
        try {
            ReadInput(path, ReadOptions{}, records, tally);
        } catch (const EKwirdelError &e) {
            EXPECT_EQ(records.size(), 1u) << path.toStdString() << ": a refused input adds nothing";
            return e.message();
        }
        // Reached only when nothing was thrown. The empty text returned then also fails the
        // callers' checks on the message.
        ADD_FAILURE() << path.toStdString() << " was read";
        return QString();
    }
};

} // namespace

TEST(PuzzleGrid, EntriesStartWhereTheUsualNumberingPutsThem)
{
    const QStringList rows = MainPuzzle().rows;
    // Blocks are never set, so the grid has to treat an unset cell as one. Setting "#" as a cell's
    // text would make it part of an answer.
    PuzzleGrid grid(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            if (rows[y][x] != u'#')
                grid.setCell(x, y, QString(rows[y][x]));
        }
    }
    // Entries are listed by cell, row by row, with across before down where both start in one
    // cell. Cell (2,1) gets number 4 because 1, 2 and 3 are used up in the top row, and it starts
    // no down entry since the A above it is open.
    struct Expected {
        int number;
        bool across;
        int x, y, length;
        const char *answer;
    } expected[] = {
        {1, true, 0, 0, 4, "STAR"}, {1, false, 0, 0, 4, "SHED"}, {2, false, 2, 0, 4, "ANTS"},
        {3, false, 3, 0, 3, "ROS"}, {4, true, 2, 1, 2, "NO"},    {5, true, 0, 2, 4, "EATS"},
    };
    const std::vector<GridEntry> entries = grid.entries();
    // The loop below indexes expected by the position in entries, so a different count has to stop
    // the test here.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t k = 0; k < entries.size(); ++k) {
        const Expected &e = expected[k];
        EXPECT_EQ(entries[k].number, e.number) << k;
        EXPECT_EQ(entries[k].across, e.across) << k;
        EXPECT_EQ(entries[k].x, e.x) << k;
        EXPECT_EQ(entries[k].y, e.y) << k;
        EXPECT_EQ(entries[k].length, e.length) << k;
        EXPECT_EQ(grid.answer(entries[k]), QLatin1String(e.answer)) << k;
    }
    // A cell without its solution leaves its entries without an answer.
    grid.setCell(1, 0, QString());
    // The entries were computed before the cell was emptied, so answer() reads the grid as it is
    // at the call. STAR crosses the emptied cell (1,0); SHED runs down column 0 and does not.
    EXPECT_TRUE(grid.answer(entries[0]).isEmpty());
    EXPECT_EQ(grid.answer(entries[1]), QStringLiteral("SHED"));
}

TEST_F(PuzzleInput, EveryFormatGivesEachClueAsItsAnswerAndText)
{
    const FixturePuzzle main = MainPuzzle();
    const FixturePuzzle rebus = RebusPuzzle();
    // Each file is made by a function, called only when its case runs. The functions capture by
    // reference, which holds because main, rebus and the fixture outlive the loop.
    struct Case {
        const char *what;
        std::function<QString()> file;
        QStringList records;
    } cases[] = {
        {".puz 1.3, Windows-1252", [&] { return Write("main13.puz", PuzFile(main)); }, kMainRecords},
        {".puz 2.0, UTF-8",
         [&] {
             // The first flag selects the 2.0 form with UTF-8 texts, the second a locked puzzle,
             // as the tests of locked files use it.
             return Write("main20.puz", PuzFile(main, {true, false}));
         },
         kMainRecords},
        {".xd", [&] { return Write("main.xd", XdFile(main)); }, kMainRecords},
        {".ipuz with answers", [&] { return Write("main.ipuz", IpuzFile(main, true)); }, kMainRecords},
        {".ipuz, answers from its grid", [&] { return Write("grid.ipuz", IpuzFile(main, false)); },
         kMainRecords},
        {".jpz", [&] { return Write("main.jpz", JpzFile(main)); }, kMainRecords},
        {".jpz, answers from its grid", [&] { return Write("numbered.jpz", JpzFile(main, false)); },
         kMainRecords},
        {"zipped .jpz", [&] { return Zip("zipped.jpz", JpzFile(main)); }, kMainRecords},
        {".puz 1.3 whose bytes read as UTF-8 too",
         [&] { return Write("latin.puz", PuzFile(LatinPuzzle())); },
         {QStringLiteral("AB|\u00C3\u00A9 is not \u00E9")}},
        {"rebus .puz", [&] { return Write("rebus.puz", PuzFile(rebus)); }, kRebusRecords},
        {"rebus .xd", [&] { return Write("rebus.xd", XdFile(rebus)); }, kRebusRecords},
        {"rebus .ipuz", [&] { return Write("rebus.ipuz", IpuzFile(rebus, false)); }, kRebusRecords},
        {"rebus .jpz", [&] { return Write("rebus.jpz", JpzFile(rebus)); }, kRebusRecords},
    };
    for (const Case &c : cases) {
        ImportTally tally;
        EXPECT_EQ(Read(c.file(), &tally), c.records) << c.what;
        EXPECT_TRUE(tally.badLines.empty()) << c.what;
        // Of the clues used here only kLongClue is over 80 characters, so a main puzzle counts one
        // cut and the others none.
        EXPECT_EQ(tally.cluesCut, c.records == kMainRecords ? 1 : 0) << c.what;
    }
}

TEST_F(PuzzleInput, TheContentTellsTheFormatAndTheNameOnlyWhatItLeavesOpen)
{
    const FixturePuzzle main = MainPuzzle();
    QByteArray bareXd = XdFile(main);
    // Without its header the text no longer identifies itself as .xd, so the name decides: .txt
    // gives no puzzle format and .XD gives Xd, which also shows that case in the extension does
    // not matter.
    bareXd = bareXd.sliced(bareXd.indexOf("\n\n") + 2); // no header lines
    struct Case {
        QByteArray bytes;
        const char *name;
        std::optional<PuzzleFormat> format;
    } cases[] = {
        {PuzFile(main), "puzzle.txt", PuzzleFormat::Puz},
        {IpuzFile(main, true), "puzzle.jpz", PuzzleFormat::Ipuz},
        {JpzFile(main), "puzzle.xml", PuzzleFormat::Jpz},
        {XdFile(main), "puzzle.txt", PuzzleFormat::Xd},
        {bareXd, "puzzle.txt", std::nullopt},
        {bareXd, "puzzle.XD", PuzzleFormat::Xd},
        {"oak\tA tree\nelm\tAnother tree\n", "words.txt", std::nullopt},
        {"Title: a word list\n\noak\n", "words.txt", std::nullopt},
        {"{\"words\": [\"oak\"]}\n", "words.json", std::nullopt},
        {"{\"words\": [\"oak\"]}\n", "words.ipuz", PuzzleFormat::Ipuz},
        {QByteArray("PK\x03\x04", 4) + QByteArray(40, '\0'), "archive.zip", PuzzleFormat::JpzArchive},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PuzzleFormatOf(c.bytes, c.name), c.format)
            << c.name << ": " << c.bytes.left(30).toStdString();
    // A puzzle is read whatever its name; a word list named as one reads as the list it is.
    EXPECT_EQ(Read(Write("puzzle.txt", PuzFile(main))), kMainRecords);
    // Only the first record is checked: the grid row STAR becomes a word with an empty clue.
    const QStringList list = Read(Write("bare.txt", bareXd));
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.front(), QStringLiteral("STAR|")) << "its first row read as a word alone";
}

TEST_F(PuzzleInput, BrokenPuzFilesAreRefusedByNameWithTheirReason)
{
    const FixturePuzzle main = MainPuzzle();
    const QByteArray good = PuzFile(main);
    // The header takes 0x34 = 52 bytes, and two boards of 4 x 4 = 16 cells follow, so the texts
    // start at byte 84. Cutting at 40, 79 and 114 bytes thus ends the file in the header, the
    // boards and the texts in turn.
    const qsizetype boards = 0x34 + 2 * 16;
    QByteArray moreClues = good;
    // Byte 0x2E is the low byte of the header's clue count. Only the count changes, from 6 to 7 or
    // 5, while the clues themselves stay as they were.
    moreClues[0x2E] = char(7);
    QByteArray fewerClues = good;
    fewerClues[0x2E] = char(5);
    QByteArray rebusBeyond = PuzFile(RebusPuzzle());
    rebusBeyond.chop(3); // inside its last section
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"header.puz", good.left(40), "it ends inside its header"},
        {"boards.puz", good.left(boards - 5), "it ends inside its boards"},
        {"clue.puz", good.left(boards + 30), "before its NUL"},
        {"notes.puz", good.chopped(1), "the file ends inside its notes"},
        {"more.puz", moreClues, "it has 7 clues for the 6 entries"},
        {"fewer.puz", fewerClues, "it has 5 clues for the 6 entries"},
        {"section.puz", rebusBeyond, "its RTBL section runs past the end"},
        {"text.puz", "oak\tA tree\nelm\tAnother tree\n", "it does not start as a .puz file does"},
    };
    for (const Case &c : cases) {
        const QString path = Write(QLatin1String(c.name), c.bytes);
        const QString message = Refusal(path);
        EXPECT_TRUE(message.startsWith(path + QStringLiteral(" is not a readable puzzle: ")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.reason))) << c.name << ": " << message.toStdString();
    }
    const QString locked = Write("locked.puz", PuzFile(main, {false, true}));
    // A locked file is well formed, so it gets a message of its own without the "not a readable
    // puzzle" wording.
    EXPECT_EQ(Refusal(locked), locked + QStringLiteral(" is locked; its answers cannot be read."));
}

TEST_F(PuzzleInput, OtherBrokenPuzzlesAreRefusedByNameWithTheirReason)
{
    const FixturePuzzle main = MainPuzzle();
    QByteArray unnumbered = IpuzFile(main, false);
    // The pattern depends on the exact line breaks and indentation IpuzFile writes. If that layout
    // changes, nothing is replaced, the puzzle reads normally and Refusal reports that it was
    // read.
    unnumbered.replace("[\n                1,", "[\n                9,"); // a clue the grid has no entry for
    struct Case {
        const char *name;
        std::function<QString()> file;
        const char *reason;
    } cases[] = {
        {"broken.jpz", [&] { return Write("broken.jpz", JpzFile(main).chopped(40)); }, "its XML is broken"},
        {"empty.jpz", [&] { return Zip("empty.jpz", "<?xml version=\"1.0\"?><notes/>"); },
         "holds no crossword"},
        {"two.jpz",
         [&] {
             const QString path = dir.filePath(QStringLiteral("two.jpz"));
             WriteZip(path,
                      {{QStringLiteral("a.jpz"), JpzFile(main)}, {QStringLiteral("b.jpz"), JpzFile(main)}});
             return path;
         },
         "the archive holds 2 files, not one"},
        {"kind.ipuz", [&] { return Write("kind.ipuz", "{\"kind\": [\"http://ipuz.org/sudoku#1\"]}"); },
         "its kind names no crossword"},
        {"unnumbered.ipuz", [&] { return Write("unnumbered.ipuz", unnumbered); }, "the grid has no 9 Across"},
        {"empty.xd", [&] { return Write("empty.xd", "Title: nothing\n\n"); }, "it has no grid"},
    };
    // The path in the message is that of the input, for zipped puzzles too: the archive is named,
    // not its member.
    for (const Case &c : cases) {
        const QString path = c.file();
        const QString message = Refusal(path);
        EXPECT_TRUE(message.startsWith(path + QStringLiteral(" is not a readable puzzle: ")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.reason))) << c.name << ": " << message.toStdString();
    }
}

TEST_F(PuzzleInput, AFolderIsReadWholeInNameOrderIntoItsFolders)
{
    const FixturePuzzle main = MainPuzzle();
    // Files and folders are sorted together by name and a folder is read through before the next
    // name: a-list.txt, then all of b, then f.ipuz, then g. The hidden file holds binary bytes, so
    // the read succeeds only if it is passed over.
    Write("mixed/a-list.txt", "oak\tA tree\n");
    Write("mixed/b/c.puz", PuzFile(main));
    Write("mixed/b/d/e.txt", "elm;Another tree\n");
    Write("mixed/b/wordnet/data.noun", "00001740 03 n 01 entity 0 000 | that which is perceived to exist\n");
    Write("mixed/b/wordnet/index.noun", "entity n 1 0 1 0 00001740\n"); // WordNet's, not a list
    Write("mixed/f.ipuz", IpuzFile(RebusPuzzle(), false));
    Write("mixed/.hidden", QByteArray("\x00\x01\x02\xFF", 4));
    Zip("mixed/g/h.jpz", JpzFile(main));
    // The main records appear twice because reading drops no duplicates; that happens when records
    // are added to a table.
    const QStringList expected = QStringList{QStringLiteral("oak|A tree")} + kMainRecords +
                                 QStringList{QStringLiteral("elm|Another tree"),
                                             QStringLiteral("entity|that which is perceived to exist")} +
                                 kRebusRecords + kMainRecords;
    EXPECT_EQ(Read(dir.filePath(QStringLiteral("mixed"))), expected);

    // A file that is neither is refused by name, and so is a folder with nothing to read.
    const QString binary = Write("other/sub/piece.bin", QByteArray(4096, '\x01'));
    // In name order a.txt comes before sub, so a good list precedes the bad file. The count in
    // Refusal then shows that its record is not handed over either.
    Write("other/a.txt", "oak\tA tree\n");
    const QString message = Refusal(dir.filePath(QStringLiteral("other")));
    EXPECT_TRUE(message.startsWith(binary + QStringLiteral(" looks like a binary file")))
        << message.toStdString();
    QDir().mkpath(dir.filePath(QStringLiteral("empty/inner")));
    EXPECT_TRUE(Refusal(dir.filePath(QStringLiteral("empty"))).contains(QLatin1String("holds no word list")));
}

namespace {

} // namespace

TEST_F(PuzzleInput, TheSamePuzzleInAnotherFormatAddsNothing)
{
    const FixturePuzzle main = MainPuzzle();
    const QString table = dir.filePath(QStringLiteral("kwirdel.db"));
    // This run creates the table that the later ones are compared with, hence the ASSERT on its
    // exit code.
    const Outcome first = Exec({table, Write("main.puz", PuzFile(main))});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(QLatin1String("with 6 records."))) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(QLatin1String("Cut 0 words to 40 characters and 1 clue to 80")))
        << first.out.toStdString();
    const QString others[] = {
        Write("main.puz", PuzFile(main)),         Write("main.xd", XdFile(main)),
        Write("main.ipuz", IpuzFile(main, true)), Write("grid.ipuz", IpuzFile(main, false)),
        Write("main.jpz", JpzFile(main)),         Zip("zipped.jpz", JpzFile(main))};
    for (const QString &input : others) {
        const Outcome again = Exec({table, input});
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        EXPECT_TRUE(again.out.contains(QLatin1String("Added 0 records")))
            << input.toStdString() << ": " << again.out.toStdString();
        // All 6 must match, including ROS, whose stored clue is the cut one. The comparison
        // therefore has to use the clue as cut; the full 90 characters would count as a new
        // record.
        EXPECT_TRUE(again.out.contains(QLatin1String("Left out 6 records already in the table.")))
            << input.toStdString() << ": " << again.out.toStdString();
    }
    EXPECT_EQ(TableRecords(table), kMainRecords);
}

TEST_F(PuzzleInput, ALockedOrCutShortPuzzleFailsTheRunAndLeavesTheTable)
{
    const QString table = dir.filePath(QStringLiteral("kwirdel.db"));
    ASSERT_EQ(Exec({table, Write("one.txt", "oak\tA tree\n")}).exitCode, 0);
    const QByteArray good = PuzFile(MainPuzzle());
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *says;
    } cases[] = {
        {"locked.puz", PuzFile(MainPuzzle(), {false, true}), " is locked; its answers cannot be read."},
        {"short.puz", good.left(good.size() / 2), " is not a readable puzzle: "},
    };
    for (const Case &c : cases) {
        const QString puzzle = Write(QLatin1String(c.name), c.bytes);
        // Both rounds expect the same result: --skip-bad does not let a run pass over a puzzle
        // that cannot be read.
        for (const QStringList &options : {QStringList(), QStringList{QStringLiteral("--skip-bad")}}) {
            const Outcome r =
                Exec(options + QStringList{table, Write("two.txt", "elm\tAnother tree\n"), puzzle});
            EXPECT_EQ(r.exitCode, 1) << c.name;
            EXPECT_TRUE(r.err.contains(puzzle + QLatin1String(c.says))) << r.err.toStdString();
            EXPECT_EQ(TableRecords(table), QStringList{QStringLiteral("oak|A tree")}) << c.name;
        }
    }
}
