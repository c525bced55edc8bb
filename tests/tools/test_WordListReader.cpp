#include "common/Errors.h"
#include "tools/import/TextDecoding.h"
#include "tools/import/WordListReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

namespace {

struct Parsed {
    std::vector<WordEntry> records;
    ImportTally tally;
};

Parsed Parse(const QByteArray &bytes, Separator sep = Separator::Auto)
{
    Parsed p;
    const TextBom bom = DetectBom(bytes);
    ParseWordList(DecodeUtf8OrLatin1(QByteArrayView(bytes).sliced(BomLength(bom))),
                  QStringLiteral("list.txt"), sep, p.records, p.tally);
    return p;
}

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

TEST(DecodeUtf8OrLatin1, KeepsValidUtf8AndReadsOtherBytesAsLatin1)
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
        {"\xED\xA0\x80", QStringLiteral("\u00ED\u00A0\u0080")}, // encoded surrogate
        {"\xE2\x82", QStringLiteral("\u00E2\u0082")},           // cut short at the end
        {"\xF0\x9F\x98\x80!", QString::fromUtf8("\xF0\x9F\x98\x80") + QLatin1Char('!')}, // four bytes
        {"\xF4\x90\x80\x80", QStringLiteral("\u00F4\u0090\u0080\u0080")},                // above U+10FFFF
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeUtf8OrLatin1(c.bytes), c.text) << c.bytes.toHex().constData();
}

TEST(CleanText, TrimsControlCharactersAndNormalisesToNfc)
{
    EXPECT_EQ(CleanText(u"\t \x01word\x1F  "), QStringLiteral("word"));
    EXPECT_EQ(CleanText(u"\u00A0word\u00A0"), QStringLiteral("\u00A0word\u00A0")); // not a trim character
    EXPECT_EQ(CleanText(u"cafe\u0301"), QStringLiteral("caf\u00E9"));
    // Composed Latin-1 letters before a combining mark, and a sign that NFC replaces.
    EXPECT_EQ(CleanText(u"\u00E9te\u0301"), QStringLiteral("\u00E9t\u00E9"));
    EXPECT_EQ(CleanText(u"10 \u2126"), QStringLiteral("10 \u03A9"));
    EXPECT_EQ(CleanText(u"\u00C5ngstr\u00F6m \u00FF"), QStringLiteral("\u00C5ngstr\u00F6m \u00FF"));
    EXPECT_EQ(CleanText(u"  "), QString());
}

TEST(CutText, CutsToTheSizeWithoutSplittingASurrogatePair)
{
    QString s = QStringLiteral("abcdef");
    EXPECT_TRUE(CutText(s, 4));
    EXPECT_EQ(s, QStringLiteral("abcd"));
    QString exact = QStringLiteral("abcd");
    EXPECT_FALSE(CutText(exact, 4));
    QString pair = QStringLiteral("ab") + QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_TRUE(CutText(pair, 3));
    EXPECT_EQ(pair, QStringLiteral("ab"));
}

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
        EXPECT_TRUE(p.tally.badLines.empty()) << c.name;
    }
}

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
    ASSERT_EQ(p.tally.badLines.size(), 4u);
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
    EXPECT_EQ(p.tally.wordsCut, 2);
    EXPECT_EQ(p.tally.cluesCut, 1);
}

TEST(ReadWordListFile, ReadsUtf16WithItsByteOrderMark)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("u16.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QString text = QStringLiteral("\uFEFFcaf\u00E9\tcoffee\r\noak\ttree\r\n");
    f.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2); // little-endian host
    f.close();
    std::vector<WordEntry> records;
    ImportTally tally;
    ReadWordListFile(path, Separator::Auto, records, tally);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(Pair(records[0]), QStringLiteral("caf\u00E9|coffee"));
    EXPECT_EQ(Pair(records[1]), QStringLiteral("oak|tree"));
}

TEST(ReadWordListFile, AMissingFileThrowsWithItsName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.txt"));
    std::vector<WordEntry> records;
    ImportTally tally;
    try {
        ReadWordListFile(path, Separator::Auto, records, tally);
        FAIL() << "no exception";
    } catch (const EKwirdelError &e) {
        EXPECT_TRUE(e.message().contains(path));
    }
}

TEST(ReadWordListFile, OurWordListReadsCleanly)
{
    const QString path =
        qEnvironmentVariable("KWIRDEL_SOURCE_DIR", QStringLiteral(KWIRDEL_SOURCE_DIR_DEFAULT)) +
        QStringLiteral("/resources/words/words.txt");
    std::vector<WordEntry> records;
    ImportTally tally;
    ReadWordListFile(path, Separator::Auto, records, tally);
    EXPECT_GE(records.size(), 300u);
    EXPECT_TRUE(tally.badLines.empty());
    EXPECT_EQ(tally.wordsCut + tally.cluesCut, 0);
    for (const auto &e : records)
        EXPECT_FALSE(e.clue.isEmpty()) << e.word.toStdString();
}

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
    const QByteArray longLine = QByteArray(kMaxLineLength + 10, 'x');
    QByteArray unclosed = "\"open\tnever closed\n";
    QStringList after;
    for (int i = 0; i < kMaxQuotedLines + 5; ++i) {
        unclosed += "w" + QByteArray::number(i) + "\tc\n";
        after << QStringLiteral("w%1|c").arg(i);
    }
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
        ASSERT_EQ(p.tally.badLines.size(), 1u) << c.name;
        EXPECT_EQ(p.tally.badLines[0].line, c.badLine) << c.name;
        EXPECT_TRUE(p.tally.badLines[0].reason.contains(QLatin1String(c.reason)))
            << c.name << ": " << p.tally.badLines[0].reason.toStdString();
    }
}

namespace {

Parsed ParseWith(const QByteArray &bytes, const ReadOptions &options)
{
    Parsed p;
    ParseWordList(QString::fromUtf8(bytes), QStringLiteral("list.txt"), options, p.records, p.tally);
    return p;
}

} // namespace

TEST(ParseWordList, ReadsScoredLists)
{
    QByteArray mostlyScored;
    for (int i = 0; i < 19; ++i)
        mostlyScored += "W" + QByteArray::number(i) + ";" + QByteArray::number(i * 5) + "\n";
    mostlyScored += "OAK;a tree\n";
    struct Case {
        const char *name;
        QByteArray bytes;
        Scored scored;
        std::optional<qint64> minScore;
        QStringList records;
        qint64 below;
        int badLines;
    } cases[] = {
        {"detected",
         "AARDVARK;50\nABACUS;30\nABBEY;70\n",
         Scored::Auto,
         {},
         {"AARDVARK|", "ABACUS|", "ABBEY|"},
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
        {"a stray line among scored ones", mostlyScored, Scored::Auto, {}, {}, 0, 1},
        {"numbers as clues now and then",
         "ELEVEN;11\nTWELVE;a dozen\nTHIRTEEN;a baker's dozen\n",
         Scored::Auto,
         {},
         {"ELEVEN|11", "TWELVE|a dozen", "THIRTEEN|a baker's dozen"},
         0,
         0},
        {"told", "OAK;12\nELM;tall\n", Scored::Yes, {}, {"OAK|"}, 0, 1},
        {"too many fields", "OAK;1;tree;more\nELM;2\n", Scored::Auto, {}, {"ELM|"}, 0, 1},
    };
    for (const auto &c : cases) {
        ReadOptions options;
        options.scored = c.scored;
        options.minScore = c.minScore;
        const Parsed p = ParseWith(c.bytes, options);
        if (QByteArray(c.name) == "a stray line among scored ones") {
            ASSERT_EQ(p.records.size(), 19u);
            EXPECT_EQ(Pair(p.records[3]), QStringLiteral("W3|"));
        } else {
            EXPECT_EQ(Pairs(p), c.records) << c.name;
        }
        EXPECT_EQ(p.tally.scoredBelow, c.below) << c.name;
        EXPECT_EQ(int(p.tally.badLines.size()), c.badLines) << c.name;
    }
    ReadOptions needsScores;
    needsScores.minScore = 10;
    EXPECT_THROW(ParseWith("oak;tree\nelm;shade\n", needsScores), EKwirdelError);
}

TEST(ParseWordList, UpperCasesWordsWhenAsked)
{
    ReadOptions options;
    options.upper = true;
    const Parsed p = ParseWith("oak;A tree\ncaf\xC3\xA9;a place\nstra\xC3\x9F"
                               "e;a street\n",
                               options);
    EXPECT_EQ(Pairs(p), (QStringList{QStringLiteral("OAK|A tree"), QStringLiteral("CAF\u00C9|a place"),
                                     QStringLiteral("STRA\u00DFE|a street")}));
}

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
        const QString expected = *c.shortened ? QString::fromUtf8(c.shortened) + ellipsis : clue;
        const QString got = ShortenClue(clue);
        EXPECT_EQ(got, expected) << c.clue << "\n" << got.toStdString();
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
        ASSERT_TRUE(got.endsWith(QStringLiteral("\u2026"))) << g;
        const QStringList words =
            gloss.split(QRegularExpression(QStringLiteral("[ ,;:()]+")), Qt::SkipEmptyParts);
        for (const QString &w :
             got.chopped(1).split(QRegularExpression(QStringLiteral("[ ,;:()]+")), Qt::SkipEmptyParts))
            EXPECT_TRUE(words.contains(w)) << g << ": \"" << w.toStdString() << "\" is cut";
    }
}

TEST(ChunkDecoder, DecodesTheSameWhereverTheChunksEnd)
{
    const QByteArray utf8 = "caf\xC3\xA9 \xF0\x9F\x98\x80 na\xC3\xAFve \xE9t\xE9\n";
    QString u16text = QStringLiteral("\uFEFFcaf\u00E9 ") + QString::fromUtf8("\xF0\x9F\x98\x80") + u'\n';
    QByteArray u16le, u16be;
    for (const QChar c : u16text) {
        u16le += char(c.unicode() & 0xFF);
        u16le += char(c.unicode() >> 8);
        u16be += char(c.unicode() >> 8);
        u16be += char(c.unicode() & 0xFF);
    }
    const QByteArray withBom = "\xEF\xBB\xBF" + utf8;
    for (const QByteArray &bytes : {utf8, withBom, u16le, u16be}) {
        ChunkDecoder whole;
        const QString expected = whole.decode(bytes, true);
        EXPECT_FALSE(expected.contains(QChar(0xFEFF)));
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            ChunkDecoder d;
            QString got = d.decode(QByteArrayView(bytes).first(cut), false);
            got += d.decode(QByteArrayView(bytes).sliced(cut), true);
            EXPECT_EQ(got, expected) << "cut at " << cut;
        }
    }
    ChunkDecoder plain;
    EXPECT_EQ(plain.decode(utf8, true), QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80 na\xC3\xAFve ") +
                                            QStringLiteral("\u00E9t\u00E9\n"));
}

TEST(LineSplitter, CutsLinesAcrossPiecesAndDropsHugeOnes)
{
    const QString text =
        QStringLiteral("one\r\ntwo\rthree\n\nfour") + QString(50, u'x') + QStringLiteral("\nfive");
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        LineSplitter splitter(40);
        QStringList lines;
        auto take = [&](QStringView line, bool tooLong) {
            lines << (tooLong ? QStringLiteral("<long>") : line.toString());
        };
        splitter.feed(QStringView(text).first(cut), take);
        splitter.feed(QStringView(text).sliced(cut), take);
        splitter.finish(take);
        EXPECT_EQ(lines, (QStringList{"one", "two", "three", "", "<long>", "five"})) << "cut at " << cut;
    }
}

TEST(NotTextReason, TellsBinaryAndUnmarkedUtf16FromText)
{
    const QString sample = QStringLiteral("oak\tA tree\nelm\tAnother tree\n");
    QByteArray le, be;
    for (const QChar c : sample) {
        le += char(c.unicode());
        le += '\0';
        be += '\0';
        be += char(c.unicode());
    }
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 37 + i / 7) & 0xFF);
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
    for (const auto &[name, bytes, reason] :
         {std::tuple{"u16.txt", le, "UTF-16"}, std::tuple{"piece.bin", binary, "binary"}}) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        std::vector<WordEntry> records{{QStringLiteral("kept"), QString()}};
        ImportTally tally;
        try {
            ReadWordListFile(path, Separator::Auto, records, tally);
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
    ASSERT_EQ(records.size(), size_t(2 * n));
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(Pair(records[size_t(2 * i)]), QStringLiteral("caf\u00E9%1|a place, with coffee").arg(i))
            << i;
        ASSERT_EQ(Pair(records[size_t(2 * i + 1)]), QStringLiteral("word%1|plain clue").arg(i)) << i;
    }
}
