/*
 * Checks how word lists become records, by feeding small inputs through the reader and comparing
 * exact results. Bytes are decoded to text, the first lines settle the separator and whether there
 * are scores, and the lines then give WordEntry records, while an ImportTally gathers bad lines,
 * blank lines, cut texts and scored lists. Parse and ParseWith run this on bytes in memory with a
 * fresh tally, so their counts belong to one input; the ReadWordListFile tests go through files on
 * disk. Helpers such as Pair turn records into strings, so that tables can state what they expect.
 * The ShortenClue tests at the end of the chain check clues too long for their field.
 */
#include "common/Errors.h"
#include "common/TextUtils.h"
#include "tools/import/ClueShortening.h"
#include "tools/import/ListShape.h"
#include "tools/import/TextDecoding.h"
#include "tools/import/WordListReader.h"
#include "tools/import/WordNetReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

namespace {

// What ParseWordList fills through its reference parameters, kept together so that a test can look
// at the records and the counts of one run.
struct Parsed {
    std::vector<WordEntry> records;
    ImportTally tally;
};

// Takes the way a file's bytes take: the byte-order mark is measured and sliced off before
// decoding, because the decoder keeps a mark it meets as U+FEFF and the reader calls a line
// holding one bad. Only one mark goes, so a second one behind it still reaches the reader.
Parsed Parse(const QByteArray &bytes, Separator sep = Separator::Auto)
{
    Parsed p;
    const TextBom bom = DetectBom(bytes);
    ParseWordList(DecodeUtf8OrWindows1252(QByteArrayView(bytes).sliced(BomLength(bom))),
                  QStringLiteral("list.txt"), sep, p.records, p.tally);
    return p;
}

// A null clue and an empty one both come out as "oak|", so a test that must tell them apart uses
// Shown instead.
QString Pair(const WordEntry &e)
{
    return e.word + QLatin1Char('|') + e.clue;
}

QStringList Pairs(const Parsed &p)
{
    QStringList out;
    for (const auto &e : p.records)
        out << Pair(e);
    return out;
}

} // namespace

// The choice between UTF-8 and Windows-1252 falls byte by byte, not once for the whole text: in E9
// 74 C3 A9 the first byte starts no valid sequence and is read alone as é, while C3 A9 further on
// is still read as UTF-8 é. Overlong forms, encoded surrogates and values above U+10FFFF count as
// invalid, so their bytes are read one at a time too.
TEST(DecodeUtf8OrWindows1252, KeepsValidUtf8AndReadsOtherBytesAsWindows1252)
{
    struct Case {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"plain", QStringLiteral("plain")},
        {"caf\xC3\xA9", QStringLiteral("caf\u00E9")},
        {"caf\xE9", QStringLiteral("caf\u00E9")},               // Latin-1 byte
        {"\xE9t\xC3\xA9", QStringLiteral("\u00E9t\u00E9")},     // both in one line
        {"\xC0\xAF", QStringLiteral("\u00C0\u00AF")},           // overlong form
        {"\xED\xA0\x80", QStringLiteral("\u00ED\u00A0\u20AC")}, // encoded surrogate
        {"\xE2\x82", QStringLiteral("\u00E2\u201A")},           // cut short at the end
        {"\xF0\x9F\x98\x80!", QString::fromUtf8("\xF0\x9F\x98\x80") + QLatin1Char('!')}, // four bytes
        {"\xF4\x90\x80\x80", QStringLiteral("\u00F4\u0090\u20AC\u20AC")},                // above U+10FFFF
        // Windows-1252 punctuation; its undefined bytes stay C1 controls, which make bad lines.
        {"wait\x85 \x93so\x94 \x80 5 \x96 \x91it\x92s\x99",
         QStringLiteral("wait\u2026 \u201Cso\u201D \u20AC 5 \u2013 \u2018it\u2019s\u2122")},
        {"\x81\x8D\x8F\x90\x9D\x9F", QStringLiteral("\u0081\u008D\u008F\u0090\u009D\u0178")},
        {"\xC2\x85", QStringLiteral("\u0085")}, // UTF-8 for the control, kept as such
        // A byte-order mark inside the text is kept for the reader to judge.
        {"third \xEF\xBB\xBF inside", QStringLiteral("third \uFEFF inside")},
        {"\xEF\xBB\xBF", QStringLiteral("\uFEFF")},
        // Long ASCII runs, read eight bytes at a time, with other bytes at and beside their ends.
        {"abcdefg\xC3\xA9hijklmnopqrstuv\xE9wxyz0123456789\xF0\x9F\x98\x80",
         QStringLiteral("abcdefg\u00E9hijklmnopqrstuv\u00E9wxyz0123456789") +
             QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"abcdefgh\x93ijklmnop\x94", QStringLiteral("abcdefgh\u201Cijklmnop\u201D")},
    };
    // The bytes are shown as hex on failure, since many of them are no valid UTF-8 and would not
    // print.
    for (const auto &c : cases)
        EXPECT_EQ(DecodeUtf8OrWindows1252(c.bytes), c.text) << c.bytes.toHex().constData();
}

// Trimming takes blanks, tabs and control characters in any mix from both ends, and composition to
// NFC follows the same call. The no-break space stays, as it is part of the text.
TEST(CleanText, TrimsControlCharactersAndNormalisesToNfc)
{
    EXPECT_EQ(CleanText(u"\t \x01word\x1F  "), QStringLiteral("word"));
    EXPECT_EQ(CleanText(u"\u00A0word\u00A0"), QStringLiteral("\u00A0word\u00A0")); // not a trim character
    EXPECT_EQ(CleanText(u"cafe\u0301"), QStringLiteral("caf\u00E9"));
    // Composed Latin-1 letters before a combining mark, and a sign that NFC replaces.
    EXPECT_EQ(CleanText(u"\u00E9te\u0301"), QStringLiteral("\u00E9t\u00E9"));
    // U+2126, the ohm sign, has the Greek capital omega U+03A9 as its canonical form, so NFC
    // changes it although no combining mark is present.
    EXPECT_EQ(CleanText(u"10 \u2126"), QStringLiteral("10 \u03A9"));
    // Letters that are composed already must come through unchanged, up to U+00FF at the top of
    // Latin-1.
    EXPECT_EQ(CleanText(u"\u00C5ngstr\u00F6m \u00FF"), QStringLiteral("\u00C5ngstr\u00F6m \u00FF"));
    // QString compares null and empty as equal, so this asks for no text and leaves open which of
    // the two it is.
    EXPECT_EQ(CleanText(u"  "), QString());
}

// CutText shortens the string in place and returns whether it had to, which lets a caller count
// cuts. A text of exactly the given size is left alone and gives false.
TEST(CutText, CutsToTheSizeWithoutSplittingASurrogatePair)
{
    QString s = QStringLiteral("abcdef");
    EXPECT_TRUE(CutText(s, 4));
    EXPECT_EQ(s, QStringLiteral("abcd"));
    QString exact = QStringLiteral("abcd");
    EXPECT_FALSE(CutText(exact, 4));
    // The emoji takes two UTF-16 units, so the text has four. A cut at 3 would leave half of the
    // pair, so the cut moves back to 2 and "ab" remains.
    QString pair = QStringLiteral("ab") + QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_TRUE(CutText(pair, 3));
    EXPECT_EQ(pair, QStringLiteral("ab"));
}

// Lines are what is counted: in "ab;one, two" and "cd;three" the semicolon is on two lines and the
// comma on one, so the semicolon wins. A tie between tab and semicolon goes to the tab, and so
// does a text with no separator or no lines. Separators inside quotes do not count.
TEST(DetectSeparator, PicksTheSeparatorMostLinesUse)
{
    struct Case {
        const char *text;
        Separator expected;
    } cases[] = {
        {"ab\tcd\nef;gh\n", Separator::Tab},
        {"ab;one, two\ncd;three\n", Separator::Semicolon},
        {"ab,one; two\ncd,three\n", Separator::Comma},
        {"ab,\"one; two\"\ncd,\"x;y\"\n", Separator::Comma}, // ";" only inside quotes
        {"ab\ncd\n", Separator::Tab},
        {"", Separator::Tab},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DetectSeparator(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Runs whole lists with the separator left to detection. A line end inside quotes becomes one
// blank, so "a fruit," and "red or green" on two lines give "a fruit, red or green". A header is
// dropped only as the first line with text and only when it names both columns: "word" alone stays
// a record, and so does "word,clue" further down.
TEST(ParseWordList, ReadsEachFormat)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QStringList expected;
    } cases[] = {
        {"tabs", "oak\tA tree\nelm\tAnother tree\n", {"oak|A tree", "elm|Another tree"}},
        {"semicolons", "oak;A tree, tall\nelm;Another\n", {"oak|A tree, tall", "elm|Another"}},
        {"quoted csv",
         "oak,\"A tree, tall\"\n\"elm\",\"Its \"\"wych\"\" kind; shady\"\nash,plain\n",
         {"oak|A tree, tall", "elm|Its \"wych\" kind; shady", "ash|plain"}},
        {"quoted tab", "\"a\tb\"\t\"c\"\"d\"\n", {"a\tb|c\"d"}},
        {"blank before a quote", "oak, \"A tree\" \n", {"oak|A tree"}},
        {"word only", "oak\nelm\n", {"oak|", "elm|"}},
        {"word only among pairs", "oak;tree\nelm\n", {"oak|tree", "elm|"}},
        {"blank lines", "\n  \noak\ttree\n\t\n\nelm\ttree", {"oak|tree", "elm|tree"}},
        {"byte-order mark", "\xEF\xBB\xBFoak\ttree\n", {"oak|tree"}},
        {"CR LF", "oak\ttree\r\nelm\tshade\r\n", {"oak|tree", "elm|shade"}},
        {"CR alone", "oak\ttree\relm\tshade\r", {"oak|tree", "elm|shade"}},
        {"invalid UTF-8",
         "caf\xE9\tcoffee house\nna\xC3\xAFve\tinnocent\n",
         {QStringLiteral("caf\u00E9|coffee house"), QStringLiteral("na\u00EFve|innocent")}},
        {"Windows-1252 punctuation",
         "quote\t\x93so\x94 \x85 \x80 5\n",
         {QStringLiteral("quote|\u201Cso\u201D \u2026 \u20AC 5")}},
        {"trimmed and NFC", "  cafe\xCC\x81 \t  a place  \n", {QStringLiteral("caf\u00E9|a place")}},
        {"trailing empty fields", "oak;tree;;\n", {"oak|tree"}},
        {"empty clue", "oak\t\n", {"oak|"}},
        {"no final line end", "oak\ttree", {"oak|tree"}},
        {"quoted text over two lines",
         "APPLE,\"a fruit,\nred or green\"\nPEAR,fruit\n",
         {"APPLE|a fruit, red or green", "PEAR|fruit"}},
        {"quoted text over three lines, CR LF",
         "\"oak\"\t\"one\r\ntwo\r\nthree\"\r\nelm\tshade\r\n",
         {"oak|one two three", "elm|shade"}},
        {"header with commas", "word,clue\noak,tree\n", {"oak|tree"}},
        {"header with semicolons, capitals", "Word;Clue\noak;tree\n", {"oak|tree"}},
        {"header with tabs after blank lines", "\n\nWORD\tCLUE\noak\ttree\n", {"oak|tree"}},
        {"quoted header", "\"word\",\"clue\"\noak,tree\n", {"oak|tree"}},
        {"header words later are a record", "oak,tree\nword,clue\n", {"oak|tree", "word|clue"}},
        {"a word alone is no header", "word\nclue\n", {"word|", "clue|"}},
        {"tabs only is a blank line", "oak\ttree\n\t\t\nelm\tshade\n", {"oak|tree", "elm|shade"}},
    };
    for (const auto &c : cases) {
        const Parsed p = Parse(c.bytes);
        EXPECT_EQ(Pairs(p), c.expected) << c.name;
        // These inputs are odd but valid, so a line reported as bad fails the case even when the
        // records happen to match.
        EXPECT_TRUE(p.tally.badLines.empty()) << c.name;
    }
}

// The line holds a semicolon and a tab. With the semicolon given, the tab is an ordinary character
// and stays inside the clue.
TEST(ParseWordList, AGivenSeparatorOverridesDetection)
{
    const Parsed p = Parse("oak;tree\telm\n", Separator::Semicolon);
    EXPECT_EQ(Pairs(p), QStringList{QStringLiteral("oak|tree\telm")});
}

TEST(ParseWordList, ReportsBadLinesWithTheirNumbersAndKeepsTheRest)
{
    const Parsed p = Parse("oak;tree\n"
                           "\"elm;shade\n"    // 2: quote not closed
                           ";no word\n"       // 3: empty word
                           "ash;tree;extra\n" // 4: three fields
                           "\"fir\"x;tree\n"  // 5: text after the quote
                           "\r\n"             // 6: blank
                           "yew;tree\n");
    EXPECT_EQ(Pairs(p), (QStringList{QStringLiteral("oak|tree"), QStringLiteral("yew|tree")}));
    // An assertion that ends the test, since the loop below indexes four entries.
    ASSERT_EQ(p.tally.badLines.size(), 4u);
    // Numbers are those of the lines in the file, counted from 1, with blank and bad lines
    // included, so that a user can find the line in an editor.
    const int lines[] = {2, 3, 4, 5};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(p.tally.badLines[k].line, lines[k]);
        EXPECT_EQ(p.tally.badLines[k].file, QStringLiteral("list.txt"));
        EXPECT_FALSE(p.tally.badLines[k].reason.isEmpty());
    }
    EXPECT_TRUE(p.tally.badLines[0].reason.contains(QLatin1String("quote")));
    EXPECT_TRUE(p.tally.badLines[1].reason.contains(QLatin1String("word")));
    EXPECT_EQ(p.tally.blankLines, 1);
}

// A word holds 40 characters and a clue 80. Over-long texts are cut and their record is kept;
// texts of exactly 40 and 80 pass untouched.
TEST(ParseWordList, CutsOverLongTextsAndCountsThem)
{
    const QByteArray word41(41, 'w');
    const QByteArray clue81(81, 'c');
    const QByteArray word40(40, 'x');
    const QByteArray clue80(80, 'y');
    const Parsed p =
        Parse(word41 + "\t" + clue81 + "\n" + word40 + "\t" + clue80 + "\n" + word41 + "\tshort\n");
    ASSERT_EQ(p.records.size(), 3u);
    EXPECT_EQ(p.records[0].word, QString(40, QLatin1Char('w')));
    EXPECT_EQ(p.records[0].clue, QString(80, QLatin1Char('c')));
    EXPECT_EQ(p.records[1].word.size(), 40);
    EXPECT_EQ(p.records[1].clue.size(), 80);
    // The tally counts cut texts, not records: the 41-letter word stands in the first and third
    // line, which gives 2, while the 81-letter clue stands in the first alone, which gives 1.
    EXPECT_EQ(p.tally.wordsCut, 2);
    EXPECT_EQ(p.tally.cluesCut, 1);
}

TEST(ReadWordListFile, ReadsUtf16WithItsByteOrderMark)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("u16.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // U+FEFF comes first, so that the file opens with the mark from which the reader learns the
    // encoding. Without it, UTF-16 is refused, as RefusesBinaryAndUnmarkedUtf16FilesAndAddsNothing
    // shows.
    const QString text = QStringLiteral("\uFEFFcaf\u00E9\tcoffee\r\noak\ttree\r\n");
    // utf16() gives the units in the byte order of the host, and size() counts units of two bytes,
    // hence the doubling.
    f.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2); // little-endian host
    f.close();
    std::vector<WordEntry> records;
    ImportTally tally;
    ReadWordListFile(path, Separator::Auto, records, tally);
    ASSERT_EQ(records.size(), 2u);
    // The word starts with "c", so the mark was taken off and did not end up in the first record.
    EXPECT_EQ(Pair(records[0]), QStringLiteral("caf\u00E9|coffee"));
    EXPECT_EQ(Pair(records[1]), QStringLiteral("oak|tree"));
}

TEST(ReadWordListFile, AMissingFileThrowsWithItsName)
{
    // The folder exists but the file is never made, so the path is valid and opening it is what
    // fails.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.txt"));
    std::vector<WordEntry> records;
    ImportTally tally;
    try {
        ReadWordListFile(path, Separator::Auto, records, tally);
        FAIL() << "no exception";
    } catch (const EKwirdelError &e) {
        // The message must carry the path, so that a user who imports several lists can see which
        // one is missing.
        EXPECT_TRUE(e.message().contains(path));
    }
}

TEST(ReadWordListFile, OurWordListReadsCleanly)
{
    // The environment variable can point the test at another source folder; without it the path
    // set at compile time is used.
    const QString path =
        qEnvironmentVariable("KWIRDEL_SOURCE_DIR", QStringLiteral(KWIRDEL_SOURCE_DIR_DEFAULT)) +
        QStringLiteral("/resources/words/words.txt");
    std::vector<WordEntry> records;
    ImportTally tally;
    ReadWordListFile(path, Separator::Auto, records, tally);
    // A lower bound, so the list can grow without a change here. The checks below are strict: no
    // bad line, no cut text, and a clue on each record.
    EXPECT_GE(records.size(), 300u);
    EXPECT_TRUE(tally.badLines.empty());
    EXPECT_EQ(tally.wordsCut + tally.cluesCut, 0);
    for (const auto &e : records)
        EXPECT_FALSE(e.clue.isEmpty()) << e.word.toStdString();
}

// Names are accepted whatever their case, and a separator may be given as the character itself. A
// name that is not known throws; it does not fall back to Auto.
TEST(SeparatorFromName, AcceptsNamesAndCharacters)
{
    EXPECT_EQ(SeparatorFromName(QStringLiteral("TAB")), Separator::Tab);
    EXPECT_EQ(SeparatorFromName(QStringLiteral(";")), Separator::Semicolon);
    EXPECT_EQ(SeparatorFromName(QStringLiteral("comma")), Separator::Comma);
    EXPECT_EQ(SeparatorFromName(QStringLiteral("auto")), Separator::Auto);
    EXPECT_THROW(SeparatorFromName(QStringLiteral("pipe")), EKwirdelError);
}

TEST(ParseWordList, RefusesLinesThatAreNoRecords)
{
    // Ten characters past the limit, so that the length alone makes the line bad.
    const QByteArray longLine = QByteArray(kMaxLineLength + 10, 'x');
    // Followed by five lines more than a quoted text may span, so that the reader reaches its
    // limit before the text ends. It must then go back and read those lines as records of their
    // own, which is what the list in "after" expects.
    QByteArray unclosed = "\"open\tnever closed\n";
    QStringList after;
    for (int i = 0; i < kMaxQuotedLines + 5; ++i) {
        unclosed += "w" + QByteArray::number(i) + "\tc\n";
        after << QStringLiteral("w%1|c").arg(i);
    }
    // The two inputs with a NUL are given their sizes, 20 and 10, because QByteArray would
    // otherwise end at the NUL. Some literals are split in two since a hex escape takes as many
    // hex digits as follow: "\x7F" with "ee" behind it would be read as one longer escape.
    struct Case {
        const char *name;
        QByteArray bytes;
        int badLine;
        const char *reason;
        QStringList records;
    } cases[] = {
        {"NUL in a word", QByteArray("oak\ttree\nAB\0CD\tclue\n", 20), 2, "NUL", {"oak|tree"}},
        {"NUL at the end", QByteArray("oak\ttree\0\n", 10), 1, "NUL", {}},
        {"control character", "oak\ttree\x01\nelm\tshade\n", 1, "U+0001", {"elm|shade"}},
        {"delete character",
         "oak\ttr\x7F"
         "ee\n",
         1,
         "U+007f",
         {}},
        {"form feed", "oak\f\ttree\n", 1, "U+000c", {}},
        {"C1 control in UTF-8",
         "oak\ttr\xC2\x85"
         "ee\nelm\tshade\n",
         1,
         "U+0085",
         {"elm|shade"}},
        {"C1 control at its top", "oak\ttree\nelm\t\xC2\x9F\n", 2, "U+009f", {"oak|tree"}},
        {"undefined Windows-1252 byte",
         "oak\ttr\x81\xE9"
         "e\n",
         1,
         "U+0081",
         {}},
        {"byte-order mark inside a line",
         "one\ttwo\nthird \xEF\xBB\xBF inside\tx\n",
         2,
         "byte-order mark",
         {"one|two"}},
        {"byte-order mark after the first", "\xEF\xBB\xBF\xEF\xBB\xBFoak\ttree\n", 1, "byte-order mark", {}},
        {"commas only", ",,,\noak,tree\n", 1, "only separators", {"oak|tree"}},
        {"separators only in a tab list", "oak\ttree\n;;, ;\n", 2, "only separators", {"oak|tree"}},
        {"too long a line", longLine + "\noak\ttree\n", 1, "longer than", {"oak|tree"}},
        {"a quote never closed", unclosed, 1, "not closed", after},
        {"a broken record over lines",
         "\"elm;shade\nash;x\"y\noak;tree\n",
         1,
         "not closed",
         {"ash|x\"y", "oak|tree"}},
    };
    for (const auto &c : cases) {
        const Parsed p = Parse(c.bytes);
        EXPECT_EQ(Pairs(p), c.records) << c.name;
        // One bad line and no more: the lines after it must not be drawn into the fault. It also
        // guards the index 0 below.
        ASSERT_EQ(p.tally.badLines.size(), 1u) << c.name;
        EXPECT_EQ(p.tally.badLines[0].line, c.badLine) << c.name;
        EXPECT_TRUE(p.tally.badLines[0].reason.contains(QLatin1String(c.reason)))
            << c.name << ": " << p.tally.badLines[0].reason.toStdString();
    }
}

namespace {

// Like Parse, but with the full set of options. It decodes as plain UTF-8 and takes off no
// byte-order mark itself, so the inputs given to it must be valid UTF-8; Windows-1252 bytes belong
// with Parse.
Parsed ParseWith(const QByteArray &bytes, const ReadOptions &options)
{
    Parsed p;
    ParseWordList(QString::fromUtf8(bytes), QStringLiteral("list.txt"), options, p.records, p.tally);
    return p;
}

} // namespace

TEST(ParseWordList, ReadsScoredLists)
{
    // Nineteen scored lines, W0;0 to W18;90, and one with a clue in place of the number. So few
    // strays do not change the verdict that the list is scored, and the stray becomes the one bad
    // line.
    QByteArray mostlyScored;
    for (int i = 0; i < 19; ++i)
        mostlyScored += "W" + QByteArray::number(i) + ";" + QByteArray::number(i * 5) + "\n";
    mostlyScored += "OAK;a tree\n";
    // With Auto, numbers alone in the second field stay clues. The list is taken as scored once
    // something more speaks for it: a number with a clue behind it, a header that names the score,
    // or a minimum score asked for by the user.
    struct Case {
        const char *name;
        QByteArray bytes;
        Scored scored;
        // No value means no minimum, which differs from a minimum of 0. The bound itself passes:
        // with 50, AARDVARK;50 is kept, while 30 and -5 fall below and are counted in "below".
        std::optional<qint64> minScore;
        QStringList records;
        qint64 below;
        int badLines;
    } cases[] = {
        {"numbers alone stay clues",
         "AARDVARK;50\nABACUS;30\nABBEY;70\n",
         Scored::Auto,
         {},
         {"AARDVARK|50", "ABACUS|30", "ABBEY|70"},
         0,
         0},
        {"with clues",
         "AARDVARK;50;an animal\nABACUS;30\n",
         Scored::Auto,
         {},
         {"AARDVARK|an animal", "ABACUS|"},
         0,
         0},
        {"tabs and a header", "word\tscore\nOAK\t 7 \n", Scored::Auto, {}, {"OAK|"}, 0, 0},
        {"minimum score",
         "AARDVARK;50\nABACUS;30\nABBEY;70\nABC;-5\n",
         Scored::Auto,
         50,
         {"AARDVARK|", "ABBEY|"},
         2,
         0},
        {"a stray line among scored ones", mostlyScored, Scored::Auto, 0, {}, 0, 1},
        {"numbers as clues now and then",
         "ELEVEN;11\nTWELVE;a dozen\nTHIRTEEN;a baker's dozen\n",
         Scored::Auto,
         {},
         {"ELEVEN|11", "TWELVE|a dozen", "THIRTEEN|a baker's dozen"},
         0,
         0},
        {"told", "OAK;12\nELM;tall\n", Scored::Yes, {}, {"OAK|"}, 0, 1},
        {"told not", "OAK;12;tree\nELM;7\n", Scored::No, {}, {"ELM|7"}, 0, 1},
        {"too many fields", "OAK;1;tree;more\nELM;2\n", Scored::Auto, {}, {"ELM|"}, 0, 1},
    };
    for (const auto &c : cases) {
        ReadOptions options;
        options.scored = c.scored;
        options.minScore = c.minScore;
        const Parsed p = ParseWith(c.bytes, options);
        // Nineteen records are too many to write out in the table, so this case is picked by its
        // name and checked by count and one sample. Its name must stay the same here and in the
        // table, otherwise the empty list of records there is compared instead.
        if (QByteArray(c.name) == "a stray line among scored ones") {
            ASSERT_EQ(p.records.size(), 19u);
            // The line was W3;15. Its number went to the score, so the clue is empty.
            EXPECT_EQ(Pair(p.records[3]), QStringLiteral("W3|"));
        } else {
            EXPECT_EQ(Pairs(p), c.records) << c.name;
        }
        EXPECT_EQ(p.tally.scoredBelow, c.below) << c.name;
        EXPECT_EQ(int(p.tally.badLines.size()), c.badLines) << c.name;
    }
    // A minimum makes no sense for a list whose second fields are words. The reader throws here,
    // as leaving records out or ignoring the wish would both go unnoticed.
    ReadOptions needsScores;
    needsScores.minScore = 10;
    EXPECT_THROW(ParseWith("oak;tree\nelm;shade\n", needsScores), EKwirdelError);
}

// Each record of a scored list keeps its score, read the short way or the long; "word;;clue" and
// every record of a list that is not scored have none.
TEST(ParseWordList, ScoredRecordsKeepTheirScores)
{
    // Signs and blanks around a number are accepted: "+7" gives 7 and " 0 " gives 0. A score of 0
    // is a real score and differs from none. Scores need 64 bits, since 999999999999 is far beyond
    // 2147483647. With a minimum of 5, "ELM;4" is left out, and so is "ASH;;c", which has no score
    // to compare.
    struct Case {
        const char *name;
        QByteArray bytes;
        Scored scored;
        std::optional<qint64> minScore;
        QStringList records; // word|clue|score, "-" for none
        // One input with a fresh tally, so the count is 1 for a list read as scored and 0 for any
        // other.
        qint64 scoredLists;
    } cases[] = {
        {"told",
         "OAK;5\nELM;-3\nASH;+7\nYEW; 0 \n",
         Scored::Yes,
         {},
         {"OAK||5", "ELM||-3", "ASH||7", "YEW||0"},
         1},
        {"with clues and without scores",
         "OAK;5;a tree\nELM;;shade\nASH;12\n",
         Scored::Yes,
         {},
         {"OAK|a tree|5", "ELM|shade|-", "ASH||12"},
         1},
        {"a quoted clue over two lines",
         "OAK;5;\"a\ntree\"\nELM;6;x\n",
         Scored::Yes,
         {},
         {"OAK|a tree|5", "ELM|x|6"},
         1},
        {"beyond 32 bits",
         "BIG;999999999999;x\nLOW;-999999999999;y\n",
         Scored::Auto,
         {},
         {"BIG|x|999999999999", "LOW|y|-999999999999"},
         1},
        {"a minimum", "OAK;5;a\nELM;4;b\nASH;;c\nYEW;9;d\n", Scored::Yes, 5, {"OAK|a|5", "YEW|d|9"}, 1},
        {"a header", "word;score;clue\nOAK;5;a tree\n", Scored::Auto, {}, {"OAK|a tree|5"}, 1},
        {"numbers kept as clues",
         "HASTINGS;1066\nAGINCOURT;1415\n",
         Scored::Auto,
         {},
         {"HASTINGS|1066|-", "AGINCOURT|1415|-"},
         0},
        {"told not", "OAK;12\nELM;7\n", Scored::No, {}, {"OAK|12|-", "ELM|7|-"}, 0},
        {"word and clue", "OAK;a tree\nELM;shade\n", Scored::Auto, {}, {"OAK|a tree|-", "ELM|shade|-"}, 0},
    };
    for (const auto &c : cases) {
        ReadOptions options;
        options.scored = c.scored;
        options.minScore = c.minScore;
        const Parsed p = ParseWith(c.bytes, options);
        QStringList records;
        // hasScore() is asked first, because the score field alone does not say whether the list
        // gave one.
        for (const WordEntry &e : p.records)
            records << Pair(e) + u'|' + (e.hasScore() ? QString::number(e.score) : QStringLiteral("-"));
        EXPECT_EQ(records, c.records) << c.name;
        EXPECT_TRUE(p.tally.badLines.empty()) << c.name;
        EXPECT_EQ(p.tally.scoredLists, c.scoredLists) << c.name;
    }
}

// Lists read as scored are counted, so that a table made from them keeps the scores.
TEST(ReadWordListFile, CountsTheListsReadAsScored)
{
    QTemporaryDir dir;
    // The file closes when f goes out of scope at the end of the lambda, so the bytes are written
    // out before the reader opens it. EXPECT_TRUE is used because ASSERT_TRUE returns without a
    // value, which a lambda that returns a path cannot do.
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return SystemPath(f.fileName());
    };
    // A word and a number alone would stay word and clue in a list named list.txt. Under the name
    // a.dict the same shape is read as scored.
    const SystemPath dict = write("a.dict", "OAK;5\n");
    const SystemPath plain = write("b.txt", "ELM;shade\n");
    const SystemPath scored = write("c.txt", "ASH;3;tree\n");
    // Records and tally are handed to three reads in a row. Each read adds to both, so the count
    // goes 1, 1, 2 and the records stand in the order of the reads.
    std::vector<WordEntry> records;
    ImportTally tally;
    ReadWordListFile(dict, ReadOptions(), records, tally);
    ReadWordListFile(plain, ReadOptions(), records, tally);
    EXPECT_EQ(tally.scoredLists, 1);
    ReadWordListFile(scored, ReadOptions(), records, tally);
    EXPECT_EQ(tally.scoredLists, 2);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].score, 5);
    EXPECT_FALSE(records[1].hasScore());
    EXPECT_EQ(records[2].score, 3);
}

TEST(ParseWordList, KeepsNumbersAsCluesUnlessTheShapeOrTheUserSaysScores)
{
    // Years and counts are good clues, so numbers alone do not make a list scored. Where Auto
    // keeps them as clues, the tally names the list, so that the user can be told. Once the user
    // has said Yes or No there is nothing to ask, and a list where only half of the second fields
    // are numbers is not named either.
    struct Case {
        const char *name;
        QByteArray bytes;
        Scored scored;
        QStringList records;
        bool named; // in the tally as a list that may have been meant as scored
    } cases[] = {
        {"years", "HASTINGS;1066\nAGINCOURT;1415\n", Scored::Auto, {"HASTINGS|1066", "AGINCOURT|1415"}, true},
        {"counts with a word clue among them",
         "ONE;1\nTWO;2\nTHREE;3\nFOUR;4\nFIVE;5\nSIX;6\nSEVEN;7\nEIGHT;8\nNINE;9\nTEN;10\nDOZEN;12\n",
         Scored::Auto,
         {"ONE|1", "TWO|2", "THREE|3", "FOUR|4", "FIVE|5", "SIX|6", "SEVEN|7", "EIGHT|8", "NINE|9", "TEN|10",
          "DOZEN|12"},
         true},
        {"said not scored", "HASTINGS;1066\n", Scored::No, {"HASTINGS|1066"}, false},
        {"said scored", "HASTINGS;1066\n", Scored::Yes, {"HASTINGS|"}, false},
        {"a third field",
         "HASTINGS;1066;a battle\nAGINCOURT;1415\n",
         Scored::Auto,
         {"HASTINGS|a battle", "AGINCOURT|"},
         false},
        {"a header naming the score", "word,score\nHASTINGS,1066\n", Scored::Auto, {"HASTINGS|"}, false},
        {"a header naming the clue", "word,clue\nHASTINGS,1066\n", Scored::Auto, {"HASTINGS|1066"}, true},
        {"mostly words", "OAK;tree\nHASTINGS;1066\n", Scored::Auto, {"OAK|tree", "HASTINGS|1066"}, false},
    };
    for (const auto &c : cases) {
        ReadOptions options;
        options.scored = c.scored;
        const Parsed p = ParseWith(c.bytes, options);
        EXPECT_EQ(Pairs(p), c.records) << c.name;
        EXPECT_TRUE(p.tally.badLines.empty()) << c.name;
        // ParseWith passes "list.txt" as the name of each list, and the tally is fresh, so the
        // result is that one name or nothing.
        EXPECT_EQ(p.tally.numericClueLists,
                  c.named ? std::vector<QString>{QStringLiteral("list.txt")} : std::vector<QString>{})
            << c.name;
    }
}

// The separator and whether the list is scored are judged by the same first lines with text, blank
// lines not counted; the lines after them change neither.
TEST(ParseWordList, JudgesTheShapeByTheFirstLinesWithTextAlone)
{
    // More blank lines than the sample holds. If they were counted, the sample would be full
    // before the first line with text.
    const QByteArray blanks = QByteArray("\n").repeated(ShapeSample::kLines + 50);
    // One line short of a full sample, so the line put after it decides: ABBEY is either the last
    // line judged or, after one more year, the first one not judged.
    const QByteArray years = QByteArray("HASTINGS;1066\n").repeated(ShapeSample::kLines - 1);
    // Twice as many lines as are judged, so the comma would win if the separator were chosen over
    // the whole text. Without a ";" in it, "OAK,tree" is one field.
    const QByteArray commas = QByteArray("OAK,tree\n").repeated(2 * ShapeSample::kLines);
    // In the first case ABBEY makes the list scored: the years become scores, ABBEY has the only
    // clue, and the comma lines, which lack a score, are bad. In the second the list is word and
    // clue: the kLines years are clues, ABBEY with three fields is the one bad line, and each
    // comma line is a word with no clue.
    struct Case {
        const char *name;
        QByteArray bytes;
        qsizetype withClue; // records with a clue
        qsizetype bad;
        bool named; // read as word;clue although nearly every second field is a number
    } cases[] = {
        {"a clue after the number as the last line judged",
         blanks + years + "ABBEY;70;a monastery\n" + commas, 1, 2 * ShapeSample::kLines, false},
        {"a clue after the number past the lines judged",
         blanks + years + "HASTINGS;1066\nABBEY;70;a monastery\n" + commas, ShapeSample::kLines, 1, true},
    };
    for (const Case &c : cases) {
        const Parsed p = ParseWith(c.bytes, ReadOptions());
        // Read with ";" throughout: the commas are clues (or, scored, missing scores).
        qsizetype withClue = 0;
        for (const WordEntry &e : p.records)
            withClue += e.clue.isEmpty() ? 0 : 1;
        EXPECT_EQ(withClue, c.withClue) << c.name;
        EXPECT_EQ(qsizetype(p.tally.badLines.size()), c.bad) << c.name;
        EXPECT_EQ(p.tally.numericClueLists.size(), c.named ? 1u : 0u) << c.name;
        // Blank lines are left out of the sample but are still counted in the tally.
        EXPECT_EQ(p.tally.blankLines, ShapeSample::kLines + 50) << c.name;
    }
}

TEST(ParseWordList, UpperCasesWordsWhenAsked)
{
    ReadOptions options;
    options.upper = true;
    const Parsed p = ParseWith("oak;A tree\ncaf\xC3\xA9;a place\nstra\xC3\x9F"
                               "e;a street\n",
                               options);
    // One capital for one letter keeps the word at six letters. QString::toUpper would give "SS"
    // and so seven, which could push a word over its size.
    EXPECT_EQ(Pairs(p), (QStringList{QStringLiteral("OAK|A tree"), QStringLiteral("CAF\u00C9|a place"),
                                     QStringLiteral("STRA\u1E9EE|a street")})); // ẞ is the capital of ß
}

namespace {

// Records and bad lines as the tests compare them, a null text told from an empty one (the table
// keeps them apart).
QString Shown(const QString &text)
{
    // Needed since QString treats null and empty as equal in a comparison, so a plain EXPECT_EQ
    // would let one pass for the other.
    return text.isNull() ? QStringLiteral("<null>") : text;
}

} // namespace

TEST(ParseWordList, ReadsTrickyLinesAlikeWhereverTheyStand)
{
    // The first record of a list is read the long way, since it may name the columns; the lines
    // after it take a quicker way where they can. Each line twice must give the expected record
    // (or reason for being bad) both times, plain and with the words upper-cased.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Texts that fill their fields exactly; the table adds one character to them to get a cut.
    const QString w40(40, u'w'), c80(80, u'c');
    // Some rows hang on small differences. An unquoted empty clue and a quoted blank one are
    // empty, while a quoted clue with nothing inside and a word alone give a null clue. For the
    // cut before a pair, 39 letters and an emoji make 41 units; a cut at 40 would split the emoji,
    // so the word ends at 39.
    struct Case {
        const char *name;
        QString line;
        Separator sep;
        QString record;  // "word|clue" (<null> for a null text); empty when the line gives none
        const char *bad; // part of the reason the line is bad; nullptr when it is not
        // Counted for one reading of the line. The line stands twice in the input, so the check
        // below doubles it.
        int cuts;        // texts cut to their field's size
    } cases[] = {
        {"plain", "oak\tA tree", Separator::Tab, "oak|A tree", nullptr, 0},
        {"blanks around", "  oak \t  a tree  ", Separator::Tab, "oak|a tree", nullptr, 0},
        {"tabs around in a ; list", "\toak\t;\tA tree\t", Separator::Semicolon, "oak|A tree", nullptr, 0},
        {"a tab inside in a ; list", "oak\tbig;tree", Separator::Semicolon, "oak\tbig|tree", nullptr, 0},
        {"commas in the clue", "oak\ta tree, tall; old", Separator::Tab, "oak|a tree, tall; old", nullptr, 0},
        {"composed accents", QStringLiteral("\u017C\u00F3\u0142w\tgad"), Separator::Tab,
         QStringLiteral("\u017C\u00F3\u0142w|gad"), nullptr, 0},
        {"sharp s", QStringLiteral("stra\u00DFe\ta street"), Separator::Tab,
         QStringLiteral("stra\u00DFe|a street"), nullptr, 0},
        {"accent needing NFC in the word", QStringLiteral("cafe\u0301\ta place"), Separator::Tab,
         QStringLiteral("caf\u00E9|a place"), nullptr, 0},
        {"accent needing NFC in the clue", QStringLiteral("oak\tun arbre fe\u0301e"), Separator::Tab,
         QStringLiteral("oak|un arbre f\u00E9e"), nullptr, 0},
        {"a sign NFC replaces", QStringLiteral("ohm\t10 \u2126"), Separator::Tab,
         QStringLiteral("ohm|10 \u03A9"), nullptr, 0},
        {"no-break space kept", QStringLiteral("\u00A0oak\ttree\u00A0"), Separator::Tab,
         QStringLiteral("\u00A0oak|tree\u00A0"), nullptr, 0},
        {"surrogate pair", emoji + QStringLiteral("\tsmile"), Separator::Tab,
         emoji + QStringLiteral("|smile"), nullptr, 0},
        {"word and clue that just fit", w40 + u'\t' + c80, Separator::Tab, w40 + u'|' + c80, nullptr, 0},
        {"word too long", w40 + QStringLiteral("x\tclue"), Separator::Tab, w40 + QStringLiteral("|clue"),
         nullptr, 1},
        {"clue too long", QStringLiteral("oak\t") + c80 + u'x', Separator::Tab, QStringLiteral("oak|") + c80,
         nullptr, 1},
        {"cut before a surrogate pair", QString(39, u'w') + emoji + QStringLiteral("\tclue"), Separator::Tab,
         QString(39, u'w') + QStringLiteral("|clue"), nullptr, 1},
        {"blanks around a word that fits", QStringLiteral("  ") + w40 + QStringLiteral("  \tclue"),
         Separator::Tab, w40 + QStringLiteral("|clue"), nullptr, 0},
        {"empty clue", "oak\t", Separator::Tab, "oak|", nullptr, 0},
        {"blank clue", "oak\t   ", Separator::Tab, "oak|", nullptr, 0},
        {"word alone", "oak", Separator::Tab, "oak|<null>", nullptr, 0},
        {"empty fields after", "oak\ttree\t\t", Separator::Tab, "oak|tree", nullptr, 0},
        {"quoted fields", "\"oak\"\t\"a \"\"big\"\" tree\"", Separator::Tab, "oak|a \"big\" tree", nullptr,
         0},
        {"quote inside a field", "5'11\"\ta height", Separator::Tab, "5'11\"|a height", nullptr, 0},
        {"empty quoted clue", "oak\t\"\"", Separator::Tab, "oak|<null>", nullptr, 0},
        {"blank quoted clue", "oak\t\" \"", Separator::Tab, "oak|", nullptr, 0},
        {"a separator as the word", ";\tclue", Separator::Tab, ";|clue", nullptr, 0},
        {"separators only", ";\t,", Separator::Tab, "", "only separators", 0},
        {"semicolons only", " ; ", Separator::Semicolon, "", "only separators", 0},
        {"three fields", "oak\ttree\textra", Separator::Tab, "", "3 fields", 0},
        {"empty word", "\ttree", Separator::Tab, "", "the word is empty", 0},
        {"control character", "oak\x01\ttree", Separator::Tab, "", "U+0001", 0},
        {"delete", "oak\ttr\x7F", Separator::Tab, "", "U+007f", 0},
        {"C1 control", QStringLiteral("oak\ttr\u0085ee"), Separator::Tab, "", "U+0085", 0},
        {"byte-order mark", QStringLiteral("oak\t\uFEFFtree"), Separator::Tab, "", "byte-order mark", 0},
        {"text after a quote", "\"oak\"x\ttree", Separator::Tab, "", "after the closing quote", 0},
        {"blank", " \t ", Separator::Tab, "", nullptr, 0},
    };
    for (const auto &c : cases) {
        for (const bool upper : {false, true}) {
            ReadOptions options;
            options.separator = c.sep;
            options.upper = upper;
            Parsed p;
            // The same line twice: the first copy takes the long way and the second the quick one
            // where it can, so a difference between the two shows up as two unlike records.
            ParseWordList(c.line + u'\n' + c.line + u'\n', QStringLiteral("list.txt"), options, p.records,
                          p.tally);
            const std::string name = std::string(c.name) + (upper ? ", upper-cased" : "");
            QStringList records;
            for (const WordEntry &e : p.records)
                records << Shown(e.word) + u'|' + Shown(e.clue);
            QStringList expected;
            if (!c.record.isEmpty()) {
                // The first bar parts word from clue, so no word in the table may contain one.
                const qsizetype bar = c.record.indexOf(u'|');
                // Only the word is upper-cased, the clue keeps its letters. The expected word
                // comes from UpperText, so this checks that both ways of reading apply it; what it
                // does with ß is checked in UpperCasesWordsWhenAsked.
                const QString word =
                    upper ? UpperText(QStringView(c.record).first(bar)) : c.record.first(bar);
                expected << word + c.record.sliced(bar) << word + c.record.sliced(bar);
            }
            EXPECT_EQ(records, expected) << name;
            EXPECT_EQ(p.tally.wordsCut + p.tally.cluesCut, 2 * c.cuts) << name;
            if (!c.bad) {
                EXPECT_TRUE(p.tally.badLines.empty()) << name;
                // A line with neither a record nor a reason is a blank one, and both copies must
                // be counted as such.
                EXPECT_EQ(p.tally.blankLines, c.record.isEmpty() ? 2 : 0) << name;
                continue;
            }
            ASSERT_EQ(p.tally.badLines.size(), 2u) << name;
            EXPECT_EQ(p.tally.badLines[0].line, 1) << name;
            EXPECT_EQ(p.tally.badLines[1].line, 2) << name;
            // The reason must not depend on which way the line was read, nor may it contain the
            // line number, which has a field of its own.
            EXPECT_EQ(p.tally.badLines[0].reason, p.tally.badLines[1].reason) << name;
            EXPECT_TRUE(p.tally.badLines[0].reason.contains(QLatin1String(c.bad)))
                << name << ": " << p.tally.badLines[0].reason.toStdString();
        }
    }
}

// Guards the strings inside the records, however the reader stores them: they must end in a zero,
// copies must be independent, and growing one must leave its neighbours whole.
TEST(ParseWordList, RecordTextsAreStringsOfTheirOwn)
{
    ReadOptions options;
    options.upper = true;
    // Plain lines, a quoted field, and a word that NFC changes.
    const QByteArray text = "oak;a tree\nelm;shade\ncafe\xCC\x81;a place\nash;\"grey\"\n";
    Parsed p = ParseWith(text, options);
    ASSERT_EQ(p.records.size(), 4u);
    for (const WordEntry &e : p.records) {
        // Texts handed on as C strings must end where they do.
        EXPECT_EQ(e.word.utf16()[e.word.size()], u'\0') << e.word.toStdString();
        EXPECT_EQ(e.clue.utf16()[e.clue.size()], u'\0') << e.clue.toStdString();
    }

    // Copying the records copies QStrings, which share their text until one of them is changed.
    // The changes below are made to such copies.
    std::vector<WordEntry> copy = p.records;
    QString grown = copy[1].clue;
    grown += QStringLiteral(" and more shade");
    EXPECT_EQ(grown, QStringLiteral("shade and more shade"));
    // A longer copy of a text sets aside room for about itself, not for all it was read with.
    EXPECT_LE(grown.capacity(), 4 * (grown.size() + kWordSize));
    // Writing through the index and then appending turns "ELM" into "HLM" and "HLMS". The original
    // must still read "ELM", or the copy would have written into shared text.
    copy[1].word[0] = u'H';
    copy[1].word += u'S';
    EXPECT_EQ(Pair(copy[1]), QStringLiteral("HLMS|shade"));
    EXPECT_EQ(Pair(p.records[1]), QStringLiteral("ELM|shade"));

    // Changed where no other string shares its text.
    p.records[0].clue = QString();
    copy.clear();
    p.records[0].word += u'S';
    EXPECT_EQ(p.records[0].word, QStringLiteral("OAKS"));
    // "OAKS" has four letters, so index 4 is where the closing zero must have moved to.
    EXPECT_EQ(p.records[0].word.utf16()[4], u'\0');
    p.records[0].word += QStringLiteral(" AND ELMS");
    EXPECT_EQ(p.records[0].word, QStringLiteral("OAKS AND ELMS"));
    // Records 2 and 3 are looked at after record 0 has grown, to show that the longer text did not
    // run over theirs.
    EXPECT_EQ(Pair(p.records[3]), QStringLiteral("ASH|grey"));
    EXPECT_EQ(Pair(p.records[2]), QStringLiteral("CAF\u00C9|a place"));
}

// Shows the order in which length is saved, with 80 characters for a clue, ellipsis included. An
// aside in brackets goes first, then the cut falls at a clause: "independently" ends at 58, and
// the next clause would reach 84. With no clause the cut falls after a whole word: "or" would end
// at 73 but leads on, so "help" at 70 is the end. A single word of 90 letters has no gap, so 79 of
// them stay.
TEST(ShortenClue, DropsAsidesAndClausesAndNeverCutsAWord)
{
    const QString ellipsis = QStringLiteral("\u2026");
    struct Case {
        const char *clue;
        const char *shortened; // without the ellipsis; empty when the clue fits as it is
    } cases[] = {
        {"a lake in the Andes", ""},
        {"an instrument that measures (especially in laboratories and factories) the pressure of gases",
         "an instrument that measures the pressure of gases"},
        {"the quality of being able to act or function independently, without help from others, "
         "as an adult",
         "the quality of being able to act or function independently"},
        {"the quality of being able to act or function independently of the help or advice of others at all",
         "the quality of being able to act or function independently of the help"},
        {"pneumonoultramicroscopicsilicovolcanoconiosispneumonoultramicroscopicsilicovolcanoconiosis",
         "pneumonoultramicroscopicsilicovolcanoconiosispneumonoultramicroscopicsilicovolc"},
    };
    for (const auto &c : cases) {
        const QString clue = QString::fromUtf8(c.clue);
        // An empty expectation stands for a clue that already fits; it must come back as it was,
        // with no ellipsis.
        const QString expected = *c.shortened ? QString::fromUtf8(c.shortened) + ellipsis : clue;
        const QString got = ShortenClue(clue);
        EXPECT_EQ(got, expected) << c.clue << "\n" << got.toStdString();
        // The ellipsis is one character and counts towards the size, so at most kClueSize - 1
        // characters of the clue remain in front of it.
        EXPECT_LE(got.size(), kClueSize) << c.clue;
    }
}

TEST(ShortenClue, KeepsWholeWordsOfLongGlosses)
{
    // Glosses of the kind WordNet has, longer than the field.
    const char *const glosses[] = {
        "(physics) a thermodynamic quantity representing the amount of energy in a system that is no "
        "longer available for doing mechanical work",
        "the branch of engineering science that studies (with the aid of computers) computable processes and "
        "structures",
        "a person who is a member of the class of people who work for wages especially at manual labor",
        "someone who travels about in search of work, especially an itinerant farm worker, or a tramp",
    };
    for (const char *g : glosses) {
        const QString gloss = QString::fromUtf8(g);
        const QString got = ShortenClue(gloss);
        ASSERT_LE(got.size(), kClueSize) << g;
        // Each gloss is longer than the field, so a result without an ellipsis would mean that
        // text was dropped unmarked.
        ASSERT_TRUE(got.endsWith(QStringLiteral("\u2026"))) << g;
        // Gloss and result are split at the same characters, so a whole word is the same string in
        // both, and a word cut in two is not found in the list.
        const QStringList words =
            gloss.split(QRegularExpression(QStringLiteral("[ ,;:()]+")), Qt::SkipEmptyParts);
        // chopped(1) takes off the ellipsis, which would otherwise stick to the last word and make
        // it look unknown.
        for (const QString &w :
             got.chopped(1).split(QRegularExpression(QStringLiteral("[ ,;:()]+")), Qt::SkipEmptyParts))
            EXPECT_TRUE(words.contains(w)) << g << ": \"" << w.toStdString() << "\" is cut";
    }
}

namespace {

// Words that lead on to what follows (articles, prepositions, conjunctions, relative pronouns):
// a clue cut after one reads as broken off.
bool EndsOnALeadingWord(const QString &shortened)
{
    // Static, so the list is built once; the WordNet test calls this function for thousands of
    // clues.
    static const QStringList words{
        "a",        "an",         "the",     "about",      "above",  "across",  "after",  "against",
        "along",    "among",      "around",  "as",         "at",     "before",  "behind", "below",
        "beneath",  "beside",     "between", "beyond",     "by",     "despite", "down",   "during",
        "except",   "for",        "from",    "in",         "inside", "into",    "like",   "near",
        "of",       "off",        "on",      "onto",       "out",    "outside", "over",   "past",
        "per",      "since",      "through", "throughout", "till",   "to",      "toward", "towards",
        "under",    "underneath", "unlike",  "until",      "up",     "upon",    "via",    "with",
        "within",   "without",    "and",     "but",        "or",     "nor",     "so",     "yet",
        "although", "though",     "because", "if",         "unless", "whereas", "while",  "whether",
        "than",     "when",       "where",   "that",       "who",    "whom",    "whose",  "which",
        "what"};
    // Expects a text that ends in an ellipsis, as the last character is dropped unseen.
    // Apostrophes and hyphens stay inside words, so "family's" is one word, while commas part
    // them, so a final "of," is still found as "of".
    const QStringList parts =
        shortened.chopped(1).split(QRegularExpression(QStringLiteral("[^\\w'-]+")), Qt::SkipEmptyParts);
    // last() needs a list that is not empty, so a text without any word is answered first, with
    // false.
    return !parts.isEmpty() && words.contains(parts.last(), Qt::CaseInsensitive);
}

} // namespace

TEST(ShortenClue, NeverEndsOnAWordThatLeadsOn)
{
    // In the row about the household, a cut at the comma would leave 74 characters and end on
    // "of". That word leads on, so the clue goes back to "all" at 71. In the other rows "with",
    // "that" and "whose" must not be the end either, though there would be room for them.
    struct Case {
        const char *clue;
        const char *shortened; // without the ellipsis
    } cases[] = {
        // Cut after an aside, the clue would end on "with".
        {"a personal pronoun compounded with (as in the reflexive forms of the pronouns of the first person)",
         "a personal pronoun compounded"},
        // Cut at a clause, on "that".
        {"any of various medicinal remedies for pain that, when taken daily over a long period of time, "
         "relieve it",
         "any of various medicinal remedies for pain"},
        // Cut at a clause, on a run of them.
        {"the state of being in charge of the affairs of the household and of all of, and within, the "
         "family's "
         "lands",
         "the state of being in charge of the affairs of the household and of all"},
        // Cut at the clause before "whose".
        {"a small tree of eastern Asia much grown for its fragrant flowers, whose fruit is eaten fresh or "
         "dried "
         "everywhere",
         "a small tree of eastern Asia much grown for its fragrant flowers"},
    };
    for (const auto &c : cases) {
        const QString got = ShortenClue(QString::fromUtf8(c.clue));
        EXPECT_EQ(got, QString::fromUtf8(c.shortened) + QStringLiteral("\u2026")) << got.toStdString();
        // The line above compares with a fixed text; this one tests that text against the list of
        // words too, so a wrong expectation in the table is noticed.
        EXPECT_FALSE(EndsOnALeadingWord(got)) << got.toStdString();
        EXPECT_LE(got.size(), kClueSize);
    }
}

TEST(ShortenClue, NoWordNetClueEndsOnAWordThatLeadsOn)
{
    const QString folder = QStringLiteral("/usr/share/wordnet");
    // WordNet is data of the system and not on every machine, so the test is skipped there and
    // does not fail.
    if (WordNetDataFiles(folder).isEmpty())
        GTEST_SKIP() << "WordNet is not installed";
    std::vector<WordEntry> records;
    ImportTally tally;
    ReadWordNet(folder, records, tally);
    // Ensures that there is something to check: with few or no shortened clues the loop below
    // would pass without having tested anything.
    ASSERT_GT(tally.cluesShortened, 1000);
    qint64 shortened = 0;
    QStringList wrong;
    for (const WordEntry &e : records) {
        if (!e.clue.endsWith(QStringLiteral("\u2026")))
            continue;
        ++shortened;
        // Twenty examples are enough to see what went wrong; more would flood the output.
        if (EndsOnALeadingWord(e.clue) && wrong.size() < 20)
            wrong << e.clue;
    }
    // Ties the tally to the records: each clue that ends in an ellipsis must have been counted as
    // shortened, and no other.
    EXPECT_EQ(shortened, tally.cluesShortened);
    EXPECT_EQ(wrong, QStringList());
}

TEST(ChunkDecoder, DecodesTheSameWhereverTheChunksEnd)
{
    // Valid letters of two and four bytes, and single E9 bytes that are Windows-1252. At a chunk
    // end the decoder cannot yet tell the start of a long letter from such a byte, so both kinds
    // are needed.
    const QByteArray utf8 = "caf\xC3\xA9 \xF0\x9F\x98\x80 na\xC3\xAFve \xE9t\xE9\n";
    QString u16text = QStringLiteral("\uFEFFcaf\u00E9 ") + QString::fromUtf8("\xF0\x9F\x98\x80") + u'\n';
    QByteArray u16le, u16be;
    // The bytes are put together by hand, low byte first and high byte first, so both orders are
    // tested whatever the order of the host.
    for (const QChar c : u16text) {
        u16le += char(c.unicode() & 0xFF);
        u16le += char(c.unicode() >> 8);
        u16be += char(c.unicode() >> 8);
        u16be += char(c.unicode() & 0xFF);
    }
    const QByteArray withBom = "\xEF\xBB\xBF" + utf8;
    for (const QByteArray &bytes : {utf8, withBom, u16le, u16be}) {
        ChunkDecoder whole;
        // The second argument says that no more bytes follow, so whatever the decoder holds back
        // must be given out now.
        const QString expected = whole.decode(bytes, true);
        EXPECT_FALSE(expected.contains(QChar(0xFEFF)));
        // Runs through every place to cut, with 0 and the full size included, so an empty first
        // chunk and an empty last one are covered. The cuts also fall inside a byte-order mark, a
        // UTF-16 unit and a surrogate pair.
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            // A new decoder for each cut, because it carries the encoding it found and any
            // unfinished bytes from one call to the next.
            ChunkDecoder d;
            QString got = d.decode(QByteArrayView(bytes).first(cut), false);
            got += d.decode(QByteArrayView(bytes).sliced(cut), true);
            EXPECT_EQ(got, expected) << "cut at " << cut;
        }
    }
    // The loop only compares the decoder with itself, so an error made in both ways would pass.
    // Here the text is compared with one written out by hand.
    ChunkDecoder plain;
    EXPECT_EQ(plain.decode(utf8, true), QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80 na\xC3\xAFve ") +
                                            QStringLiteral("\u00E9t\u00E9\n"));
}

TEST(LineSplitter, CutsLinesAcrossPiecesAndDropsHugeOnes)
{
    // Holds the three kinds of line end, an empty line, a line of 54 characters against the limit
    // of 40, and a last line without an end.
    const QString text =
        QStringLiteral("one\r\ntwo\rthree\n\nfour") + QString(50, u'x') + QStringLiteral("\nfive");
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        LineSplitter splitter(40);
        QStringList lines;
        // The splitter calls this once for each line. The flag marks a line over the limit, which
        // is still reported, so that the numbers of the lines after it stay right.
        auto take = [&](QStringView line, bool tooLong) {
            lines << (tooLong ? QStringLiteral("<long>") : line.toString());
        };
        splitter.feed(QStringView(text).first(cut), take);
        // With the cut between CR and LF of the first line, the second piece begins with the LF.
        // It belongs to the CR already seen and must not give an empty line.
        splitter.feed(QStringView(text).sliced(cut), take);
        // "five" has no line end, so it is held back until finish() says that nothing more comes.
        splitter.finish(take);
        EXPECT_EQ(lines, (QStringList{"one", "two", "three", "", "<long>", "five"})) << "cut at " << cut;
    }
}

TEST(NotTextReason, TellsBinaryAndUnmarkedUtf16FromText)
{
    const QString sample = QStringLiteral("oak\tA tree\nelm\tAnother tree\n");
    // The sample is plain ASCII, so one byte of each unit is zero. NULs at every second place are
    // what gives UTF-16 away when there is no mark.
    QByteArray le, be;
    for (const QChar c : sample) {
        le += char(c.unicode());
        le += '\0';
        be += '\0';
        be += char(c.unicode());
    }
    // A formula and not random numbers, so the bytes are spread over all values yet the same in
    // each run.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 37 + i / 7) & 0xFF);
    // 1800 bytes of text with one NUL at byte 55, the "a" of the seventh line. One NUL does not
    // make the file binary; it is left to the reader, which reports the line that holds it.
    QByteArray oneNul = QByteArray("oak\ttree\n").repeated(200);
    oneNul[55] = '\0';
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *reason; // empty for text
    } cases[] = {
        {"UTF-8 text", "oak\tA tree\ncaf\xC3\xA9\tcoffee\n", ""},
        {"Latin-1 text", "caf\xE9\tcoffee\nna\xEFve\tinnocent\n", ""},
        {"a stray NUL in text", oneNul, ""},
        {"UTF-16LE without a mark", le, "UTF-16"},
        {"UTF-16BE without a mark", be, "UTF-16"},
        {"binary", binary, "binary"},
    };
    for (const auto &c : cases) {
        const QString reason = NotTextReason(c.bytes);
        if (*c.reason)
            EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << c.name << ": " << reason.toStdString();
        else
            EXPECT_TRUE(reason.isEmpty()) << c.name << ": " << reason.toStdString();
    }
}

TEST(ReadWordListFile, RefusesBinaryAndUnmarkedUtf16FilesAndAddsNothing)
{
    QTemporaryDir dir;
    QByteArray le;
    for (const char c : QByteArray("oak\tA tree\nelm\tAnother tree\n")) {
        le += c;
        le += '\0';
    }
    QByteArray binary;
    for (int i = 0; i < 100 * 1024; ++i)
        binary += char((i * 131 + i / 3) & 0xFF);
    // std::tuple turns the literals into const char pointers, so both rows have the same type
    // although the names differ in length; the list in braces needs that.
    for (const auto &[name, bytes, reason] :
         {std::tuple{"u16.txt", le, "UTF-16"}, std::tuple{"piece.bin", binary, "binary"}}) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // One record stands there before the read, so the check at the end can tell that a refused
        // file neither added records nor cleared those the caller had.
        std::vector<WordEntry> records{{QStringLiteral("kept"), QString()}};
        ImportTally tally;
        try {
            ReadWordListFile(path, Separator::Auto, records, tally);
            // ADD_FAILURE lets the loop go on to the next file, where FAIL would end the test.
            ADD_FAILURE() << name << ": no error";
        } catch (const EKwirdelError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(reason))) << e.what();
            EXPECT_TRUE(e.message().contains(path)) << e.what();
        }
        EXPECT_EQ(records.size(), 1u) << name;
    }
}

TEST(ReadWordListFile, ReadsAcrossChunksAsTheWholeText)
{
    // Over a megabyte, so that a quoted text over lines and a UTF-8 letter meet chunk ends.
    QByteArray bytes;
    int n = 0;
    while (bytes.size() < 2600 * 1024) {
        // Two kinds of record take turns: one with a two-byte letter and a quoted text over two
        // lines, ended by CR LF, and a plain one ended by LF. The growing numbers change the
        // lengths, so chunk ends do not keep meeting the same place in a record.
        bytes += "caf\xC3\xA9" + QByteArray::number(n) + ",\"a place,\nwith coffee\"\r\n";
        bytes += "word" + QByteArray::number(n) + ",plain clue\n";
        ++n;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    std::vector<WordEntry> records;
    ImportTally tally;
    ReadWordListFile(path, Separator::Auto, records, tally);
    EXPECT_TRUE(tally.badLines.empty());
    // n rounds of two records each. A quoted text broken at a chunk end would give a bad line or a
    // different count.
    ASSERT_EQ(records.size(), size_t(2 * n));
    // Round i gave records 2i and 2i + 1, so the order is checked as well. ASSERT stops at the
    // first difference, as one lost record would make the thousands after it fail too.
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(Pair(records[size_t(2 * i)]), QStringLiteral("caf\u00E9%1|a place, with coffee").arg(i))
            << i;
        ASSERT_EQ(Pair(records[size_t(2 * i + 1)]), QStringLiteral("word%1|plain clue").arg(i)) << i;
    }
}
