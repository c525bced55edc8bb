#include "common/Errors.h"
#include "tools/import/TextDecoding.h"
#include "tools/import/WordListReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
