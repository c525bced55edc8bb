// The reader's quoted texts: the blanks at their ends are the text's, as a writer that quoted them
// meant, where unquoted ones are trimmed.
#include "tools/import/WordListReader.h"

#include <QStringList>

#include <gtest/gtest.h>

// A writer quotes blanks at a text's ends to keep them; unquoted, they are trimmed as ever.
TEST(ParseWordList, AQuotedTextKeepsTheBlanksAtItsEnds)
{
    const struct {
        const char *name;
        QString text;
        bool upper;
        QStringList records;
        const char *bad; // part of the reason of the one bad line
    } cases[] = {
        {"quoted blanks", "\" oak \"\t\"  a tree\"\n", false, {" oak |  a tree"}, nullptr},
        {"unquoted blanks", " oak \t  a tree\n", false, {"oak|a tree"}, nullptr},
        {"blanks before the quote", "  \" oak\"\tx\n", false, {" oak|x"}, nullptr},
        {"a tab at an end", "\"oak\t\"\t\"\ttree\"\n", false, {"oak\t|\ttree"}, nullptr},
        {"upper-cased", "\" oak\";x\n", true, {" OAK|x"}, nullptr},
        {"NFC inside the quotes",
         QStringLiteral("\" cafe\u0301\",x\n"),
         false,
         {QStringLiteral(" caf\u00E9|x")},
         nullptr},
        {"a quoted clue of blanks alone", "oak\t\"   \"\n", false, {"oak|"}, nullptr},
        {"a quoted word of blanks alone", "\"  \"\ttree\n", false, {}, "the word is empty"},
        {"scored, the clue quoted", "OAK;5;\" x \"\n", false, {"OAK| x "}, nullptr},
        {"over two lines", "oak\t\"a \nb \"\n", false, {"oak|a  b "}, nullptr},
    };
    for (const auto &c : cases) {
        ReadOptions options;
        options.upper = c.upper;
        std::vector<WordEntry> records;
        ImportTally tally;
        ParseWordList(c.text, QStringLiteral("list.txt"), options, records, tally);
        QStringList read;
        for (const WordEntry &e : records)
            read << e.word + u'|' + e.clue;
        EXPECT_EQ(read, c.records) << c.name;
        if (c.bad) {
            ASSERT_EQ(tally.badLines.size(), 1u) << c.name;
            EXPECT_TRUE(tally.badLines[0].reason.contains(QLatin1String(c.bad)))
                << c.name << ": " << tally.badLines[0].reason.toStdString();
        } else {
            EXPECT_TRUE(tally.badLines.empty()) << c.name;
        }
    }
}
