// Random and mutated filter texts: each must either parse or fail with a readable message;
// nothing may crash, hang or throw anything else. Seeded, so a failure repeats.
#include "store/FilterExpression.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <random>

namespace {

// The positions are the indices into the arrays of Rec, so a field added here needs room there.
const std::vector<FilterField> &fields()
{
    static const std::vector<FilterField> f{{"Counter", true}, {"Word", false}, {"Description", false}};
    return f;
}

struct Rec : FilterRecord {
    QString values[3];
    bool nulls[3] = {false, false, false};
    QString text(int field) const override { return values[field]; }
    bool isNull(int field) const override { return nulls[field]; }
};

// Record i gets counter i * 7 - 3, from -3 to 39, inside the -5 to 44 that comparison() draws for
// Counter. Record 2 has a null counter and word, record 1 a null description, so each field is
// null somewhere.
std::vector<Rec> records()
{
    std::vector<Rec> out;
    const char *words[] = {"APPLE", "apricot", "", "O'BRIEN", "b*", "Zebra", "12"};
    const char *descs[] = {"A fruit", "", "another", "Irish name", "STAR", "z", "7"};
    for (int i = 0; i < 7; ++i) {
        Rec r;
        r.values[0] = i == 2 ? QString() : QString::number(i * 7 - 3);
        r.nulls[0] = i == 2;
        r.values[1] = QString::fromUtf8(words[i]);
        r.nulls[1] = r.values[1].isEmpty();
        r.values[2] = QString::fromUtf8(descs[i]);
        r.nulls[2] = r.values[2].isEmpty();
        out.push_back(r);
    }
    return out;
}

// The engine is shared by the methods and each draw moves it on, so adding or removing a draw
// changes the texts that follow.
class Gen {
public:
    explicit Gen(unsigned seed) : rng_(seed) {}

    // Gives 0 to n - 1. n must be at least 1, or the distribution's upper bound falls below its
    // lower one.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Quotes of the delimiter's own kind are doubled before wrapping: O'BRIEN becomes 'O''BRIEN'
    // in single quotes but keeps its one quote inside double quotes.
    QString quoted()
    {
        static const char *bodies[] = {"a", "APPLE", "O'BRIEN", "", "b", "12", "z*", "a*", "*", "ap*", "é"};
        QString body = QString::fromUtf8(bodies[below(11)]);
        const QChar q = below(4) == 0 ? u'"' : u'\'';
        body.replace(q, QString(2, q));
        return q + body + q;
    }

    // Counter is left out, because the parser rejects a numeric field compared with a text that is
    // no number, and these expressions must parse. numericOk opens the last branch, which gives
    // -10 to 49.
    QString operand(bool numericOk)
    {
        switch (below(numericOk ? 4 : 3)) {
        case 0:
            return below(2) ? QStringLiteral("word") : QStringLiteral("DESCRIPTION");
        case 1:
            return quoted();
        case 2:
            return QStringLiteral("Word");
        default:
            return QString::number(below(60) - 10);
        }
    }

    QString comparison()
    {
        static const char *ops[] = {"=", "<>", "<", ">", "<=", ">="};
        const QString op = QString::fromLatin1(ops[below(6)]);
        switch (below(5)) {
        case 0:
            return QStringLiteral("counter %1 %2").arg(op).arg(below(50) - 5);
        case 1:
            return QStringLiteral("%1 is %2null").arg(below(2) ? "word" : "Counter", below(2) ? "not " : "");
        default:
            return operand(false) + u' ' + op + u' ' + operand(true);
        }
    }

    // A valid expression drawn from the grammar.
    QString expression(int depth = 0)
    {
        // Picks 0 and 5 both give a comparison, and past depth 4 it is forced, so one expression
        // holds at most 32 of them. "and" and "OR" add no parentheses, which leaves the grouping
        // to the parser's precedence.
        const int pick = depth > 4 ? 0 : below(6);
        switch (pick) {
        case 1:
            return QStringLiteral("not ") + expression(depth + 1);
        case 2:
            return u'(' + expression(depth + 1) + u')';
        case 3:
            return expression(depth + 1) + QStringLiteral(" and ") + expression(depth + 1);
        case 4:
            return expression(depth + 1) + QStringLiteral(" OR ") + expression(depth + 1);
        default:
            return comparison();
        }
    }

    // Joins 0 to 13 pieces without separators, so neighbours can merge: "<" followed by ">" reads
    // as "<>".
    QString soup()
    {
        static const char *pieces[] = {
            "word", "Counter", "description", "and", "or",  "not", "is", "null", "(",
            ")",    "=",       "<>",          "<",   ">",   "<=",  ">=", "'",    "''",
            "'a*'", "\"",      "12",          "-3",  "1.5", "*",   " ",  "#",    "\t",
            "é",    "+",       "-",           ".",   "x",   "_",   "!",  "==",   "\xf0\x9f\x98\x80"};
        QString s;
        const int n = below(14);
        for (int i = 0; i < n; ++i)
            s +=
                below(30) == 0 ? QString(QChar(0)) : QString::fromUtf8(pieces[below(int(std::size(pieces)))]);
        return s;
    }

    QString mutate(QString s)
    {
        const int edits = 1 + below(3);
        for (int e = 0; e < edits; ++e) {
            // below() cannot take 0, so an emptied string uses position 0, where inserting still
            // works.
            const int at = s.isEmpty() ? 0 : below(int(s.size()));
            static const char16_t alphabet[] = u"()'\"=<>*aN 0-.#\t";
            // The array includes the literal's terminating zero; the - 1 keeps it out of the draw.
            const QChar c(alphabet[below(int(std::size(alphabet)) - 1)]);
            switch (below(4)) {
            case 0:
                s.remove(at, 1 + below(3));
                break;
            case 1:
                s.insert(at, c);
                break;
            case 2:
                if (!s.isEmpty())
                    s[at] = c;
                break;
            default:
                // Repeats up to five characters in place: "word" at position 1 with length 2
                // becomes "worord".
                s.insert(at, s.mid(at, below(6)));
                break;
            }
        }
        return s;
    }

private:
    std::mt19937 rng_;
};

// Parses or fails in the documented way; returns whether it parsed.
bool parsesOrFailsCleanly(const QString &text, const std::vector<Rec> &recs)
{
    // The Unicode option lets the field name pattern accept letters such as é, which the
    // generators produce.
    static const QRegularExpression formed(
        QStringLiteral("^(Filter expression incorrectly formed: .+|Field '\\w+' not found) at (\\d+)$"),
        QRegularExpression::UseUnicodePropertiesOption);
    try {
        const auto f = FilterExpression::parse(text, fields());
        // The answers are dropped; the calls just have to finish, so that evaluation is exercised
        // along with parsing.
        for (const Rec &r : recs)
            (void)f->matches(r);
        return true;
    } catch (const EDatabaseError &e) {
        const QString m = e.message();
        const auto hit = formed.match(m);
        EXPECT_TRUE(hit.hasMatch()) << m.toStdString() << " for " << text.toStdString();
        // A message that did not match gives 0 here and fails the range check too. One past the
        // text's length is allowed, as that is where a missing end is reported.
        const int at = hit.captured(2).toInt();
        EXPECT_GE(at, 1) << text.toStdString();
        EXPECT_LE(at, text.size() + 1) << text.toStdString();
        return false;
    }
}

// Needs no expected results: the answers for a and b alone predict those for the combined texts,
// by plain two-valued logic even on null fields. The added parentheses matter, since a bare "not"
// in front of "x or y" would negate x alone.
TEST(FilterFuzz, GrammarExpressionsParseAndCombineLogically)
{
    Gen gen(20240611);
    const auto recs = records();
    for (int i = 0; i < 1500; ++i) {
        const QString a = gen.expression();
        const QString b = gen.expression();
        std::unique_ptr<FilterExpression> fa, fb, notA, both, either;
        ASSERT_NO_THROW(fa = FilterExpression::parse(a, fields())) << a.toStdString();
        ASSERT_NO_THROW(fb = FilterExpression::parse(b, fields())) << b.toStdString();
        notA = FilterExpression::parse(QStringLiteral("not (%1)").arg(a), fields());
        both = FilterExpression::parse(QStringLiteral("(%1) and (%2)").arg(a, b), fields());
        either = FilterExpression::parse(QStringLiteral("(%1) or (%2)").arg(a, b), fields());
        for (const Rec &r : recs) {
            const bool x = fa->matches(r), y = fb->matches(r);
            ASSERT_EQ(notA->matches(r), !x) << a.toStdString();
            ASSERT_EQ(both->matches(r), x && y) << a.toStdString() << " / " << b.toStdString();
            ASSERT_EQ(either->matches(r), x || y) << a.toStdString() << " / " << b.toStdString();
        }
    }
}

TEST(FilterFuzz, RandomTextsParseOrFailWithAMessage)
{
    Gen gen(7);
    const auto recs = records();
    int parsed = 0;
    for (int i = 0; i < 20000; ++i)
        parsed += parsesOrFailsCleanly(gen.soup(), recs) ? 1 : 0;
    // The soup must reach the evaluator too, not only the error paths.
    EXPECT_GT(parsed, 0);
}

// Small edits to valid text reach errors in the middle of an expression. Both counts must be above
// zero, or just one outcome would have been tested.
TEST(FilterFuzz, MutatedExpressionsParseOrFailWithAMessage)
{
    Gen gen(99);
    const auto recs = records();
    int parsed = 0, failed = 0;
    for (int i = 0; i < 10000; ++i) {
        const bool ok = parsesOrFailsCleanly(gen.mutate(gen.expression()), recs);
        ++(ok ? parsed : failed);
    }
    EXPECT_GT(parsed, 0);
    EXPECT_GT(failed, 0);
}

} // namespace
