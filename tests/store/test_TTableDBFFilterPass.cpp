#include "common/Matchers.h"
#include "store/FilterPass.h"
#include "store/TTableDBF.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FilterPass : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path;

    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("kwirdel.db"));
        TTableDBF t;
        t.setTableName(path);
        // A word field wide enough for texts past what one byte can count.
        t.fieldDefs() = {{QStringLiteral("Counter"), TFieldType::ftAutoInc, 0, false},
                         {QStringLiteral("Word"), TFieldType::ftString, 400, false},
                         {QStringLiteral("Description"), TFieldType::ftString, 80, false}};
        t.indexDefs() = {{QString(), QStringLiteral("Counter"), ixPrimary}};
        t.createTable();
        t.addIndex(QStringLiteral("byWord"), QStringLiteral("Word"), ixCaseInsensitive);
        t.addIndex(QStringLiteral("byDescription"), QStringLiteral("Description"), ixCaseInsensitive);
        t.open();
        const QString words[] = {
            QStringLiteral("cat"),           QStringLiteral("  cot"), QString(),
            QString(300, QLatin1Char('q')),  QString(255, u'z'),      QStringLiteral("\u00ffes"),
            QStringLiteral("\u00e9t\u00e9"), QStringLiteral("ab"),    QStringLiteral("x\u4e00yz"),
            QStringLiteral("dog ")};
        // Each clue has a word of its own, starting with a letter of its own.
        const char *const names[] = {"alpha",   "bravo", "charlie", "delta", "echo",
                                     "foxtrot", "golf",  "hotel",   "india", "juliet"};
        int n = 0;
        for (const QString &w : words)
            t.appendRecord(
                {QVariant(), w, QStringLiteral("clue %1 of the word").arg(QLatin1String(names[n++]))});
        t.flushBuffers();
    }

    void openByWord(TTableDBF &t) const
    {
        t.setTableName(path);
        t.setIndexName(QStringLiteral("byWord"));
        t.open();
    }

    // Runs a filter pass in the order and checks every fast accessor against the text; returns
    // the texts the pass saw.
    static QStringList checkPass(TTableDBF &t, const QString &order)
    {
        const int word = t.fieldIndex(QStringLiteral("Word"));
        const int clue = t.fieldIndex(QStringLiteral("Description"));
        QStringList seen;
        t.setFiltered(true);
        t.setIndexName(order);
        // Attaching the callback runs one pass.
        t.setOnFilterRecord([&](TTableDBF &table, bool &accept) {
            for (const int f : {word, clue}) {
                const QString text = table.fieldText(f);
                EXPECT_EQ(table.fieldLength(f), text.size()) << qPrintable(order) << " " << qPrintable(text);
                EXPECT_EQ(table.fieldHead(f), TTableDBF::HeadOf(text))
                    << qPrintable(order) << " " << qPrintable(text);
                EXPECT_EQ(table.fieldView(f), text) << qPrintable(order);
                EXPECT_EQ(table.fieldSignature(f), ClueSignature(text)) << qPrintable(order);
            }
            seen << table.fieldText(word);
            accept = true;
        });
        t.setOnFilterRecord({});
        return seen;
    }
};

TEST_F(FilterPass, FastAccessorsAgreeWithTheTextInEveryOrder)
{
    TTableDBF t;
    t.setTableName(path);
    t.open();
    for (const QString &order : {QString(), QStringLiteral("byWord"), QStringLiteral("byDescription")}) {
        // Twice: the second pass reads the lists the first one built.
        const QStringList first = checkPass(t, order);
        EXPECT_EQ(first.size(), 10);
        EXPECT_EQ(checkPass(t, order), first);
    }
}

TEST_F(FilterPass, KeptListsFollowChangesFromAnyTableObject)
{
    TTableDBF t;
    t.setTableName(path);
    t.open();
    const QString order = QStringLiteral("byWord");
    checkPass(t, order);

    // Changes through this object and through a second one on the same file.
    t.appendRecord({QVariant(), QStringLiteral("bee"), QStringLiteral("a new clue")});
    TTableDBF other;
    other.setTableName(path);
    other.setIndexName(order);
    other.open();
    other.first();
    other.edit();
    other.setFieldAsString(QStringLiteral("Word"), QStringLiteral("ANTELOPE"));
    other.post();
    for (other.first(); !other.eof(); other.next()) {
        if (other.fieldAsString(QStringLiteral("Word")) == QStringLiteral("dog ")) {
            other.deleteRecord();
            break;
        }
    }
    other.flushBuffers();
    t.refresh();

    const QStringList seen = checkPass(t, order);
    EXPECT_TRUE(seen.contains(QStringLiteral("bee")));
    EXPECT_TRUE(seen.contains(QStringLiteral("ANTELOPE")));
    EXPECT_FALSE(seen.contains(QStringLiteral("dog ")));
    EXPECT_EQ(seen.size(), 10);
}

// The folded key a pass scans never rules out a value the full key lets through, and rules out
// what it can tell: another number of letters below 63, or a letter from A to Z missing.
TEST(AnagramLaneKey, RulesOutOnlyWhatTheFullKeyRulesOut)
{
    struct Case {
        QString query;
        QString value;
        bool fits; // AnagramLaneFits on the folded keys
    };
    const QString a70(70, u'A');
    const Case cases[] = {
        {QStringLiteral("TEALS"), QStringLiteral("stale"), true},
        {QStringLiteral("TEALS"), QStringLiteral("S-T-E-A-L"), true},
        {QStringLiteral("TEALS"), QStringLiteral("steals"), false}, // one letter more
        {QStringLiteral("TEALS"), QStringLiteral("steel"), false},  // no A
        {QStringLiteral("T**LS"), QStringLiteral("stool"), true},
        {QStringLiteral("ÉTÉ"), QStringLiteral("été"), true},
        // Letters beyond A-Z are not in the folded key: the full key judges them.
        {QStringLiteral("ÉTÉ"), QStringLiteral("ÀTÀ"), true},
        // From 63 letters on the number is not told apart.
        {QString(63, u'A'), QString(63, u'a'), true},
        {a70, QString(64, u'a'), true},
        {a70, QString(300, u'a'), true},
        {a70, QString(62, u'a'), false},
        {a70 + QLatin1Char('B'), a70, false},
    };
    for (const Case &c : cases) {
        const quint64 required = AnagramMatcher(c.query).requiredKey();
        const quint64 key = AnagramKey(c.value);
        const bool fits = AnagramLaneFits(AnagramLaneKey(key), AnagramLaneKey(required));
        EXPECT_EQ(fits, c.fits) << qPrintable(c.query) << " on " << qPrintable(c.value);
        if (AnagramKeyFits(key, required)) {
            EXPECT_TRUE(fits) << qPrintable(c.query) << " on " << qPrintable(c.value);
        }
    }
}

TEST_F(FilterPass, OutsideAPassTheAccessorsReadTheCurrentRecord)
{
    TTableDBF t;
    openByWord(t);
    const int word = t.fieldIndex(QStringLiteral("Word"));
    for (t.first(); !t.eof(); t.next()) {
        const QString text = t.fieldText(word);
        EXPECT_EQ(t.fieldLength(word), text.size());
        EXPECT_EQ(t.fieldHead(word), TTableDBF::HeadOf(text));
        EXPECT_EQ(t.fieldView(word), text);
    }
    // In edit mode they give the edited values.
    t.first();
    t.edit();
    t.setFieldAsString(QStringLiteral("Word"), QStringLiteral("owl"));
    EXPECT_EQ(t.fieldLength(word), 3);
    EXPECT_EQ(t.fieldHead(word), TTableDBF::HeadOf(QStringLiteral("OWL")));
    EXPECT_EQ(t.fieldView(word), QStringLiteral("owl"));
    t.cancel();
}

TEST_F(FilterPass, AHintSparesTheFilterOnlyTheRecordsItRulesOut)
{
    TTableDBF t;
    openByWord(t);
    const int word = t.fieldIndex(QStringLiteral("Word"));
    const int clue = t.fieldIndex(QStringLiteral("Description"));
    struct Case {
        TTableDBF::TFilterHint hint;
        QStringList called; // words the filter must see, in the order
    };
    const QString q300(300, QLatin1Char('q'));
    const QString z255(255, u'z');
    const auto head = [](const char *text) { return TTableDBF::HeadOf(QString::fromLatin1(text)); };
    const quint64 clue7 = ClueSignature(QStringLiteral("clue hotel"));
    const quint64 clue7Detail = ClueDetailSignature(QStringLiteral("clue hotel"));
    const Case cases[] = {
        {{{LengthCheck{word, 3}}}, {QStringLiteral("cat"), QStringLiteral("été"), QStringLiteral("ÿes")}},
        // Lengths past a byte are left for the filter to judge, both of them.
        {{{LengthCheck{word, 300}}}, {q300, z255}},
        {{{ClueBitsCheck{clue, clue7}}}, {QStringLiteral("ab")}},
        {{{ClueBitsCheck{clue, clue7}, LengthCheck{word, 3}}}, {}},
        {{{ClueBitsCheck{clue, 0, clue7Detail}}}, {QStringLiteral("ab")}},
        // Heads: 'ÿ' upper-cases beyond Latin-1, so its head proves nothing; nor does a blank.
        {{{LengthCheck{word, 3}, HeadCheck{word, head("C"), 0xFF}}},
         {QStringLiteral("cat"), QStringLiteral("ÿes")}},
        {{{LengthCheck{word, 5}, HeadCheck{word, head("C"), 0xFF}}}, {QStringLiteral("  cot")}},
        {{{LengthCheck{word, 3}, HeadCheck{word, head("CAT"), 0xFF00FF}}},
         {QStringLiteral("cat"), QStringLiteral("ÿes")}},
        {{{LengthCheck{word, 3}, HeadCheck{word, head("COX"), 0xFF00FF}}}, {QStringLiteral("ÿes")}},
        // A head without a length: every record whose head does not rule it out.
        {{{HeadCheck{word, head("X"), 0xFF}}},
         {QString(), QStringLiteral("  cot"), QStringLiteral("x\u4e00yz"), QStringLiteral("ÿes")}},
        // Letter keys: the folded ones in the order, the full ones for what those let through.
        {{{AnagramCheck{word, AnagramMatcher(u"TAC").requiredKey()}}}, {QStringLiteral("cat")}},
        {{{AnagramCheck{word, AnagramMatcher(QString(300, u'Q')).requiredKey()}}}, {q300}},
        {{{AnagramCheck{word, AnagramMatcher(u"ÉTÈ").requiredKey()}}}, {}},
        {{}, {}}, // no promise: every record
    };
    for (const Case &c : cases) {
        QStringList called;
        t.setOnFilterHint([&](const TTableDBF &) { return c.hint; });
        t.setFiltered(true);
        t.setOnFilterRecord([&](TTableDBF &table, bool &accept) {
            // What the pass knows of a candidate is what its text says.
            const QString text = table.fieldText(word);
            EXPECT_EQ(table.fieldLength(word), text.size()) << qPrintable(text);
            EXPECT_EQ(table.fieldHead(word), TTableDBF::HeadOf(text)) << qPrintable(text);
            EXPECT_EQ(table.fieldView(word), text);
            called << text;
            accept = true;
        });
        if (c.hint.isEmpty()) {
            EXPECT_EQ(called.size(), 10);
        } else {
            EXPECT_EQ(called, c.called);
            EXPECT_EQ(t.recordCount(), c.called.size());
        }
        t.setOnFilterRecord({});
    }
    // A free filter alone is no record filter: the hint does not apply to it.
    t.setFilter(QStringLiteral("Word = 'ab'"));
    EXPECT_EQ(t.recordCount(), 1);
    t.setFilter(QString());
    t.setOnFilterHint({});
    EXPECT_FALSE(t.hasOnFilterHint());
}

// With a record filter that accepts nothing, what a pass shows it took on the hint's word.
TEST_F(FilterPass, ADecidingHintTakesTheRecordsItSettlesAndAsksTheFilterTheRest)
{
    TTableDBF t;
    openByWord(t);
    const int word = t.fieldIndex(QStringLiteral("Word"));
    const auto deciding = [&](qsizetype length) {
        return TTableDBF::TFilterHint{{LengthCheck{word, length}}, true};
    };
    struct Case {
        TTableDBF::TFilterHint hint;
        QString freeFilter;
        QStringList called; // words the filter must see, in the order
        QStringList taken;  // words shown without it
    };
    const QString q300(300, QLatin1Char('q'));
    const QString z255(255, u'z');
    TTableDBF::TFilterHint notDeciding = deciding(3);
    notDeciding.decides = false;
    const Case cases[] = {
        // 'ÿ' upper-cases beyond Latin-1: no blank either.
        {deciding(3), {}, {}, {QStringLiteral("cat"), QStringLiteral("été"), QStringLiteral("ÿes")}},
        {deciding(4), {}, {}, {QStringLiteral("dog "), QStringLiteral("x\u4e00yz")}},
        // A text that starts with a blank may be blank through and through.
        {deciding(5), {}, {QStringLiteral("  cot")}, {}},
        // A byte cannot count these lengths.
        {deciding(255), {}, {q300, z255}, {}},
        {notDeciding, {}, {QStringLiteral("cat"), QStringLiteral("été"), QStringLiteral("ÿes")}, {}},
        // The free filter has its say on every record, and the record filter then too.
        {deciding(3), QStringLiteral("Word = 'cat'"), {QStringLiteral("cat")}, {}},
    };
    // Runs a pass with the hint and a record filter that answers `accept`; gives the words the
    // filter saw and the words shown.
    const auto pass = [&](const TTableDBF::TFilterHint &hint, bool accept) {
        std::pair<QStringList, QStringList> seen;
        t.setOnFilterHint([&](const TTableDBF &) { return hint; });
        t.setFiltered(true);
        t.setOnFilterRecord([&](TTableDBF &table, bool &accepted) {
            seen.first << table.fieldText(word);
            accepted = accept;
        });
        for (t.first(); !t.eof(); t.next())
            seen.second << t.fieldText(word);
        t.setOnFilterRecord({});
        return seen;
    };
    for (const Case &c : cases) {
        t.setFilter(c.freeFilter);
        const auto [called, shown] = pass(c.hint, false);
        EXPECT_EQ(called, c.called) << c.hint.find<LengthCheck>()->length;
        EXPECT_EQ(shown, c.taken) << c.hint.find<LengthCheck>()->length;
    }
    t.setFilter(QString());

    // Taken and asked records keep the order's sequence: "  ab" comes between the two others of
    // its length by clue.
    t.appendRecord({QVariant(), QStringLiteral("  ab"), QStringLiteral("clue india2")});
    t.setIndexName(QStringLiteral("byDescription"));
    const auto [called, shown] = pass(deciding(4), true);
    EXPECT_EQ(called, QStringList{QStringLiteral("  ab")});
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("x\u4e00yz"), QStringLiteral("  ab"), QStringLiteral("dog ")}));
}

TEST_F(FilterPass, HintedPassesFollowChangesFromAnyTableObject)
{
    TTableDBF t;
    openByWord(t);
    const int word = t.fieldIndex(QStringLiteral("Word"));
    TTableDBF::TFilterHint hint{
        {LengthCheck{word, 3}, HeadCheck{word, TTableDBF::HeadOf(QStringLiteral("B")), 0xFF}}};
    t.setOnFilterHint([&](const TTableDBF &) { return hint; });
    QStringList called;
    t.setOnFilterRecord([&](TTableDBF &table, bool &accept) {
        called << table.fieldText(word);
        accept = true;
    });
    const auto pass = [&](qsizetype length, const char *first) {
        hint = {{LengthCheck{word, length},
                 HeadCheck{word, TTableDBF::HeadOf(QString::fromLatin1(first)), 0xFF}}};
        called.clear();
        t.setFiltered(false);
        t.setFiltered(true);
        return called;
    };
    EXPECT_EQ(pass(3, "B"), QStringList{QStringLiteral("ÿes")});
    EXPECT_EQ(pass(3, "C"), (QStringList{QStringLiteral("cat"), QStringLiteral("ÿes")}));

    // Through a second object on the same file: first a word grows, which leaves the number of
    // records as it was.
    TTableDBF other;
    other.setTableName(path);
    other.open();
    for (other.first(); !other.eof(); other.next()) {
        const QString text = other.fieldAsString(QStringLiteral("Word"));
        if (text == QStringLiteral("cat")) {
            other.edit();
            other.setFieldAsString(QStringLiteral("Word"), QStringLiteral("cats"));
            other.post();
            break;
        }
    }
    EXPECT_EQ(pass(3, "C"), QStringList{QStringLiteral("ÿes")});
    EXPECT_EQ(pass(4, "C"), QStringList{QStringLiteral("cats")});
    // Then one is added and one deleted.
    other.appendRecord({QVariant(), QStringLiteral("bee"), QStringLiteral("a new clue")});
    for (other.first(); !other.eof(); other.next()) {
        if (other.fieldAsString(QStringLiteral("Word")) == QStringLiteral("ÿes")) {
            other.deleteRecord();
            break;
        }
    }
    EXPECT_EQ(pass(3, "B"), QStringList{QStringLiteral("bee")});
    EXPECT_EQ(pass(3, "C"), QStringList());
    EXPECT_EQ(pass(4, "C"), QStringList{QStringLiteral("cats")});
}

// The layout both fieldHead and the record filter's hint are built on.
TEST(HeadOf, KeepsTheFirstFourCharactersUpperCasedOneByteEachFirstLowest)
{
    struct Case {
        const char16_t *text;
        quint32 head;
    };
    const Case cases[] = {
        {u"", 0},
        {u"cat", 0x00544143},
        {u"words", 0x44524F57},
        {u"  cot", 0x4F432020},
        {u"\u00e9t\u00e9", 0x00C954C9}, // é upper-cases to É within Latin-1
        {u"\u00ffes", 0x00534500},      // ÿ upper-cases to Ÿ, beyond a byte: left 0
        {u"x\u4e00yz", 0x5A590058},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TTableDBF::HeadOf(QString::fromUtf16(c.text)), c.head)
            << qPrintable(QString::fromUtf16(c.text));
}

TEST(HeadRulesOut, OnlyAKnownDifferentByteRulesOut)
{
    struct Case {
        const char *head; // upper-cased, as fieldHead keeps it
        const char *want;
        quint32 mask;
        bool out;
    };
    const Case cases[] = {
        {"CAT", "C", 0xFF, false},       {"CAT", "D", 0xFF, true},
        {"CAT", "CXT", 0xFF00FF, false}, {"CAT", "CAX", 0xFF00FF, true},
        {"CAT", "D", 0, false},          {" CAT", "C", 0xFF, false},
        {"", "C", 0xFF, false},          {"AB", "ABCD", 0xFFFFFFFF, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TTableDBF::HeadRulesOut(TTableDBF::HeadOf(QString::fromLatin1(c.head)),
                                          TTableDBF::HeadOf(QString::fromLatin1(c.want)), c.mask),
                  c.out)
            << c.head << " / " << c.want;
    }
    // A byte the head does not know (a character beyond Latin-1) proves nothing.
    const quint32 unknownSecond = TTableDBF::HeadOf(QStringLiteral("C\u4e00T"));
    EXPECT_FALSE(TTableDBF::HeadRulesOut(unknownSecond, TTableDBF::HeadOf(QStringLiteral("CAT")), 0xFFFFFF));
    EXPECT_TRUE(TTableDBF::HeadRulesOut(unknownSecond, TTableDBF::HeadOf(QStringLiteral("CAX")), 0xFFFFFF));
}

} // namespace
