#include "common/Matchers.h"
#include "common/TextUtils.h"
#include "store/TTableDBF.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What fieldHead must give, from the text itself.
quint32 ExpectedHead(const QString &text)
{
    quint32 head = 0;
    for (int i = 0; i < std::min<int>(text.size(), 4); ++i) {
        const char16_t c = TextChars::Upper(text[i].unicode());
        if (c < 0x100)
            head |= quint32(c) << (8 * i);
    }
    return head;
}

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
        int n = 0;
        for (const QString &w : words)
            t.appendRecord({QVariant(), w, QStringLiteral("clue %1 of the word").arg(n++)});
        t.flushBuffers();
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
                EXPECT_EQ(table.fieldHead(f), ExpectedHead(text))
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

TEST_F(FilterPass, OutsideAPassTheAccessorsReadTheCurrentRecord)
{
    TTableDBF t;
    t.setTableName(path);
    t.setIndexName(QStringLiteral("byWord"));
    t.open();
    const int word = t.fieldIndex(QStringLiteral("Word"));
    for (t.first(); !t.eof(); t.next()) {
        const QString text = t.fieldText(word);
        EXPECT_EQ(t.fieldLength(word), text.size());
        EXPECT_EQ(t.fieldHead(word), ExpectedHead(text));
        EXPECT_EQ(t.fieldView(word), text);
    }
    // In edit mode they give the edited values.
    t.first();
    t.edit();
    t.setFieldAsString(QStringLiteral("Word"), QStringLiteral("owl"));
    EXPECT_EQ(t.fieldLength(word), 3);
    EXPECT_EQ(t.fieldHead(word), ExpectedHead(QStringLiteral("OWL")));
    EXPECT_EQ(t.fieldView(word), QStringLiteral("owl"));
    t.cancel();
}

TEST_F(FilterPass, AHintSparesTheFilterOnlyTheRecordsItRulesOut)
{
    TTableDBF t;
    t.setTableName(path);
    t.setIndexName(QStringLiteral("byWord"));
    t.open();
    const int word = t.fieldIndex(QStringLiteral("Word"));
    const int clue = t.fieldIndex(QStringLiteral("Description"));
    struct Case {
        TTableDBF::TFilterHint hint;
        QStringList called; // words the filter must see, in the order
    };
    const QString q300(300, QLatin1Char('q'));
    const QString z255(255, u'z');
    const Case cases[] = {
        {{-1, 0, word, 3}, {QStringLiteral("cat"), QStringLiteral("été"), QStringLiteral("ÿes")}},
        // Lengths past a byte are left for the filter to judge, both of them.
        {{-1, 0, word, 300}, {q300, z255}},
        {{clue, ClueSignature(QStringLiteral("clue 7")), -1, 0}, {QStringLiteral("ab")}},
        {{clue, ClueSignature(QStringLiteral("clue 7")), word, 3}, {}},
        {{}, {}}, // no promise: every record
    };
    for (const Case &c : cases) {
        QStringList called;
        t.setOnFilterHint([&](const TTableDBF &) { return c.hint; });
        t.setFiltered(true);
        t.setOnFilterRecord([&](TTableDBF &table, bool &accept) {
            called << table.fieldText(word);
            accept = true;
        });
        if (c.hint.signatureField < 0 && c.hint.lengthField < 0) {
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

} // namespace
