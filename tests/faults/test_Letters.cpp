// A letter is the same letter however it was typed: composed or as a letter and a mark, ß or ẞ,
// in every mode; the Latin ligatures fold; @ and # split Greek and Cyrillic; "?" is "*" in
// anagrams, and a digit is refused in every form of an anagram.

#include "common/PatternError.h"
#include "search/RecordFilter.h"
#include "store/QueryResult.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"
#include "support/CoreTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// The expected lists below are worked out from this whole set, so a new record can change the
// answer of any broad pattern. N with U+0308 has no composed form in Unicode and stays two code
// points even after composing, unlike É.
const QList<QPair<QString, QString>> kRecords = {
    {"CAFÉ", "coffee house"},          {"café", "small café with a terrace"},
    {"STRAßE", "street in German"},    {"STRAẞE", "street, with a capital sharp s"},
    {"4X4", "four by four"},           {"N\u0308", "a letter and a mark of its own"},
    {"OFFICE", "place of work"},       {"oﬃce", "place of work, with a ligature"},
    {"ĲSSEL", "Dutch lake"},           {"ΑΛΦΑ", "first letter in Greek"},
    {"ДОМ", "house in Russian"},       {"ЛЕС", "forest in Russian"},
    {"СЪЕЛ", "ate, with a hard sign"},
};

// The table asks query_ about its records through the two filter functions, so a test changes the
// question in query_ and reads the answer from the rows of table_.
class LetterInputs : public ::testing::Test {
protected:
    void SetUp() override
    {
        TTableDBF t;
        QList<QVariantList> rows;
        // The first value of a row is left null; the word and the clue follow.
        for (const auto &[word, clue] : kRecords)
            rows.append({QVariant(), word, clue});
        MakeWordTable(t, dir_.filePath(WordTable::FileName), rows);
        // The table is made through a separate object and closed, then table_ opens the same file.
        t.close();
        table_.setTableName(dir_.filePath(WordTable::FileName));
        table_.open();
        // Both functions capture the fixture and look at query_ when they are called, so they need
        // not be set again for each question.
        table_.setOnFilterHint([this](const TTableDBF &tt) { return query_.hint(tt); });
        table_.setOnFilterRecord([this](TTableDBF &tt, bool &accept) { accept = query_.accept(tt); });
        table_.setFiltered(true);
    }

    // The words shown for the question, sorted.
    QStringList ask(bool anagram, bool extended, bool accents, const QString &word, const QString &clue)
    {
        // The modes and both texts are set every time, so nothing of the last question stays in
        // query_. A pattern that is refused leaves this method as an EPatternError, before any row
        // is read.
        query_.setAnagram(anagram);
        query_.setExtended(extended);
        query_.setIgnoreAccents(accents);
        query_.setWord(word);
        query_.setClue(clue);
        query_.check();
        // Nothing else here tells table_ that the question has changed. Passing through the empty
        // name changes the index for every question, even when two in a row choose the same one.
        table_.setIndexName(QString());
        // A word alone goes by the word index, a word and a clue by the joint one, and a clue
        // alone by the description index.
        table_.setIndexName(word.isEmpty()   ? WordTable::ByDescription
                            : clue.isEmpty() ? WordTable::ByWord
                                             : WordTable::ByWordDescription);
        QStringList words;
        for (int row = 0; row < table_.recordCount(); ++row)
            words << table_.rowFieldText(row, table_.fieldIndex(WordTable::WordField));
        // The rows come in the order of the chosen index, which these tests do not compare.
        words.sort();
        return words;
    }

    // Declared before table_ and so destroyed after it: the folder is removed only once the table
    // object is gone.
    QTemporaryDir dir_;
    TTableDBF table_;
    WordQuery query_;
};

// The three modes stand in the order that ask() takes them; accents true means that accents are
// ignored.
struct Case {
    bool anagram;
    bool extended;
    bool accents;
    QString word;
    QString clue;
    QStringList expected;
};

TEST_F(LetterInputs, ALetterIsTheSameHoweverItWasTyped)
{
    // Five code points that must find the four of CAFÉ, in either case.
    const QString decomposed = QStringLiteral("CAFE\u0301");
    const QStringList cafes = {"CAFÉ", "café"};
    const QStringList streets = {"STRAßE", "STRAẞE"};
    const QList<Case> cases = {
        // a letter and its accent typed apart, in every mode
        {false, false, false, decomposed, "", cafes},
        {false, true, false, decomposed, "", cafes},
        {true, false, false, "E\u0301CAF", "", cafes},
        {true, true, false, "E\u0301CA(F)", "", cafes},
        {false, false, true, decomposed, "", cafes},
        {false, true, true, decomposed, "", cafes},
        {true, false, true, "E\u0301CAF", "", cafes},
        {false, false, false, "", "small cafe\u0301", {"café"}},
        {false, true, false, "", "\"small cafe\u0301\"", {"café"}},
        {false, true, false, "", "cafe\u0301|pub -terrace", {}},
        {false, true, true, "", "+cafe\u0301", {"café"}},
        // ß and ẞ, with the case ignored as everywhere
        {false, false, false, "STRAßE", "", streets},
        {false, false, false, "STRAẞE", "", streets},
        {false, true, false, "STRA?E", "", streets},
        {false, true, false, "%ẞ%", "", streets},
        {true, false, false, "ẞTRAES", "", streets},
        {true, true, false, "ßTR(AE)%", "", streets},
        {false, false, true, "STRASSE", "", streets},
        {false, true, true, "STRASSE", "", streets},
        {true, true, true, "STRASSE", "", streets},
        // the Latin ligatures fold to their letters with the accents ignored
        {false, true, true, "OFFICE", "", {"OFFICE", "oﬃce"}},
        {false, false, true, "OFFICE", "", {"OFFICE", "oﬃce"}},
        {false, true, false, "OFFICE", "", {"OFFICE"}},
        {false, true, true, "IJ%", "", {"ĲSSEL"}},
        // vowels and consonants of Greek and Cyrillic
        {false, true, false, "@##@", "", {"ΑΛΦΑ"}},
        {false, true, false, "#@#", "", {"ДОМ", "ЛЕС"}},
        {false,
         true,
         false,
         "#%",
         "",
         {"4X4", "CAFÉ", "café", "ДОМ", "ЛЕС", "N\u0308", "СЪЕЛ", "STRAßE", "STRAẞE"}},
        {false, true, false, "#?@#", "", {"СЪЕЛ"}}, // the hard sign is neither: only "?" takes it
        {false, true, false, "#@@#", "", {}},
        // "?" is "*" in anagrams: letters only, and a mark belongs to its letter
        {true, false, false, "*", "", {"4X4", "N\u0308"}},
        {true, false, false, "?", "", {"4X4", "N\u0308"}},
        {true, true, false, "?", "", {"4X4", "N\u0308"}},
        {true, false, false, "???", "", {"ДОМ", "ЛЕС"}},
        {true, false, false, "***", "", {"ДОМ", "ЛЕС"}},
        {true, false, false, "X", "", {"4X4"}},
    };
    for (const Case &c : cases) {
        // Sorted by the same rule as the result of ask(), so the lists above can be written in any
        // order.
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(ask(c.anagram, c.extended, c.accents, c.word, c.clue), expected)
            << "anagram " << c.anagram << " extended " << c.extended << " accents " << c.accents << " '"
            << c.word.toStdString() << "' '" << c.clue.toStdString() << "'";
    }
}

// The place counts from 1 and is that of the first character refused: 1 in "44X", 2 in "X4%".
// U+0308 after N is refused as it has no composed form, while the same kind of mark after E
// becomes É and passes in the test above.
TEST_F(LetterInputs, ADigitIsRefusedInEveryFormOfAnAnagram)
{
    const struct {
        bool extended;
        bool accents;
        QString word;
        QString message;
    } cases[] = {
        {false, false, "44X", "Anagram not understood: '4' is not a letter at 1."},
        {false, false, "4?X", "Anagram not understood: '4' is not a letter at 1."},
        {false, false, "X4%", "Anagram not understood: '4' is not a letter at 2."},
        {true, false, "44X", "Anagram not understood: '4' is not a letter at 1."},
        {false, true, "44X", "Anagram not understood: '4' is not a letter at 1."},
        {false, false, "A\u007F", "Anagram not understood: 'U+007F' is not a letter at 2."},
        {false, false, "N\u0308", "Anagram not understood: 'U+0308' is not a letter at 2."},
    };
    for (const auto &c : cases) {
        // If nothing is thrown, this text stays and the comparison fails with a readable reason.
        QString message = QStringLiteral("<no error>");
        try {
            ask(true, c.extended, c.accents, c.word, QString());
        } catch (const EPatternError &e) {
            message = e.message();
        }
        EXPECT_EQ(message, c.message) << c.word.toStdString();
    }
}

// The editor's texts, and every other text the table layer stores, are kept composed, so that a
// question typed either way finds them.
TEST_F(LetterInputs, ATextIsStoredComposed)
{
    // Without this function query_ no longer accepts or rejects records, so the new one can be
    // looked for by walking the rows.
    table_.setOnFilterRecord({});
    table_.setIndexName(QString());
    // Eight code points go in, and the six of RÉSUMÉ must come out.
    table_.appendRecord(
        {QVariant(), QStringLiteral("RE\u0301SUME\u0301"), QStringLiteral("a cv, pasted apart")});
    QStringList words;
    for (int row = 0; row < table_.recordCount(); ++row)
        words << table_.rowFieldText(row, table_.fieldIndex(WordTable::WordField));
    // QString compares code units and does not normalize, so the two spellings are different
    // strings here and both checks are needed.
    EXPECT_TRUE(words.contains(QStringLiteral("RÉSUMÉ")));
    EXPECT_FALSE(words.contains(QStringLiteral("RE\u0301SUME\u0301")));
    // ask() relies on this function, so it goes back before the next question.
    table_.setOnFilterRecord([this](TTableDBF &tt, bool &accept) { accept = query_.accept(tt); });
    EXPECT_EQ(ask(false, false, false, QStringLiteral("RÉSUMÉ"), QString()), QStringList{"RÉSUMÉ"});
    // The É typed apart must match the stored one, and "@" must take the last É as a vowel.
    EXPECT_EQ(ask(false, true, false, QStringLiteral("RE\u0301SUM@"), QString()), QStringList{"RÉSUMÉ"});
}

// A table written by another program may begin a text with U+FEFF: it is a character of the text,
// kept as stored, not a byte-order mark to drop.
TEST_F(LetterInputs, ATextIsReadAsStoredWithAZeroWidthNoBreakSpaceFirst)
{
    // The row is added through SQLite directly, past the table layer, so table_ is closed first
    // and opened again once the other connection is closed.
    table_.close();
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dir_.filePath(WordTable::FileName)).constData(), &db),
              SQLITE_OK);
    // EFBBBF is U+FEFF in UTF-8, here before "AB" and before "marked". The CAST stores the bytes
    // as text and not as a blob.
    EXPECT_EQ(sqlite3_exec(db,
                           "INSERT INTO records (Word, Description) VALUES "
                           "(CAST(X'EFBBBF4142' AS TEXT), CAST(X'EFBBBF6D61726B6564' AS TEXT))",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    table_.open();
    EXPECT_EQ(ask(false, false, false, QStringLiteral("*AB"), QString()), QStringList{u"\uFEFFAB"_qs});
    // The stored word has three characters, so "AB" alone must not find it. If the first were
    // dropped on reading, this question would.
    EXPECT_EQ(ask(false, false, false, QStringLiteral("AB"), QString()), QStringList{});
    // The clue is read straight from the rows, with no question in between, to show that the
    // description field keeps its first character too.
    table_.setOnFilterRecord({});
    table_.setIndexName(WordTable::ByWord);
    bool seen = false;
    for (int row = 0; row < table_.recordCount(); ++row) {
        if (table_.rowFieldText(row, table_.fieldIndex(WordTable::DescriptionField)) == u"\uFEFFmarked"_qs)
            seen = true;
    }
    EXPECT_TRUE(seen);
}

// Messages name a character that shows nothing by its code.
TEST_F(LetterInputs, AnInvisibleCharacterIsNamedByItsCode)
{
    const struct {
        bool extended;
        QString word;
        QString message;
    } cases[] = {
        {true, "CA\u007FT", "Pattern not understood: 'U+007F' is not a letter at 3."},
        {true, "N\u0308", "Pattern not understood: 'U+0308' is not a letter at 2."},
        {true, "[A\u200B]", "Pattern not understood: 'U+200B' is not a letter in a set at 3."},
    };
    for (const auto &c : cases) {
        QString message = QStringLiteral("<no error>");
        try {
            // The answer is not used; only the message of the exception matters.
            ask(false, c.extended, false, c.word, QString());
        } catch (const EPatternError &e) {
            message = e.message();
        }
        EXPECT_EQ(message, c.message) << c.word.toStdString();
    }
}

} // namespace
