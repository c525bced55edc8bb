/*
 * Holds the prepared matchers, PatternMatcher and ClueMatcher, to the answers of the plain
 * functions MatchPattern and MatchClue, and holds the clue signatures to the rule that a filter
 * built on them may not lose a match. Two tests draw random queries and values from a seeded
 * TextGenerator, ask both implementations and compare; the others use small tables of chosen
 * cases. A value is made first and the query or pattern is then derived from it, since independent
 * text would seldom match. For the signatures, a matcher names the bits it requires, and a value
 * that matches must carry them in its own signature, detail signature and whole-word signature.
 */
#include "common/Matchers.h"
#include "common/TextUtils.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <random>

namespace {

// Generates queries and values from a small vocabulary so that matches are frequent, decorated with
// the characters that the matching rules treat specially.
class TextGenerator {
public:
    // Equal seeds give equal sequences from the engine, so a failing case comes back under the
    // same case number as long as the draws before it stay the same.
    explicit TextGenerator(unsigned seed) : m_rng(seed) {}

    // Gives 0 to n - 1, both included. The distribution needs a range that is not reversed, so n
    // must be at least 1; callers add 1 to a size or check for an empty list first.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    // The draw runs from 0 to 99, so chance(2) holds for 0 and 1, chance(0) for nothing and
    // chance(100) for everything.
    bool chance(int percent) { return below(100) < percent; }

    // The array is taken by reference so that its length is deduced, and a table can grow without
    // a count to update. Entries are equally likely, so listing one several times raises its
    // weight.
    template <size_t N> const char16_t *pick(const char16_t *const (&items)[N])
    {
        return items[below(int(N))];
    }

    // Starts from a vocabulary word and then disturbs it step by step: case, punctuation, control
    // characters, a NUL. Each step keeps or adds characters, so the result is never empty, which
    // query() relies on when it cuts a word short.
    QString word()
    {
        // Many entries are near misses of one another, such as cat, cats, c*t and ct, or café and
        // cafe, so that a comparison slightly too loose or too strict shows up. The \U0001D538
        // entry takes two UTF-16 units, and a later insertion or cut may fall between them.
        static const char16_t *const vocabulary[] = {
            u"cat", u"Cat", u"cats", u"big",      u"bigger",      u"wild",     u"dog",  u"a",    u"A1",
            u"$5",  u"c*t", u"ct",   u"café",     u"CAFÉ",        u"cafe",     u"żółw", u"ŻÓŁW", u"straße",
            u"ıs",  u"ſun", u"Ω",    u"ω",        u"x",           u"vacation", u"+",    u"*",    u"-",
            u"--",  u"^",   u"~a",   u"a\u00a0b", u"\U0001D538z", u"ab"};
        static const char16_t *const punctuation[] = {u"!", u"\"", u"#", u"%", u"&", u"'", u"(",     u")",
                                                      u"*", u"+",  u",", u"-", u".", u"/", u":",     u";",
                                                      u"<", u"=",  u">", u"?", u"@", u"[", u"\\",    u"]",
                                                      u"_", u"{",  u"}", u"$", u"|", u"`", u"\u007f"};
        static const char16_t *const controls[] = {u"\t", u"\u0001", u"\r", u"\u001f"};
        QString w = QString::fromUtf16(pick(vocabulary));
        // Three words in ten are recased character by character. About half of their characters
        // are touched, so "cats" may become "cAtS" and the comparison has to ignore case inside a
        // word as well as at its start.
        if (chance(30)) {
            for (QChar &c : w) {
                if (chance(50))
                    c = chance(50) ? c.toUpper() : c.toLower();
            }
        }
        // One word in four gets one to three marks. The position ranges over size + 1 places, so
        // for "cat" it is 0 to 3 and the mark can land before, inside or after the word; the size
        // is read again for each mark.
        for (int i = below(4) == 0 ? 1 + below(3) : 0; i > 0; --i)
            w.insert(below(int(w.size()) + 1), QString::fromUtf16(pick(punctuation)));
        if (chance(8))
            w.insert(below(int(w.size()) + 1), QString::fromUtf16(pick(controls)));
        // The ends get controls of their own besides the random position above, because trimming
        // works there.
        if (chance(5))
            w.prepend(QString::fromUtf16(pick(controls)));
        if (chance(5))
            w.append(QString::fromUtf16(pick(controls)));
        // The NUL is appended as a QChar because fromUtf16 without a length stops at the first
        // NUL, so a table entry could not carry it.
        if (chance(2))
            w.append(QChar(u'\0'));
        return w;
    }

    QString edges()
    {
        // The empty string stands three times, so three picks in eight add nothing at that end.
        static const char16_t *const ends[] = {u"", u"", u"", u" ", u"  ", u"\t", u" \u0001 ", u"\n"};
        return QString::fromUtf16(pick(ends));
    }

    // Sets blanks or controls at both ends and one to three spaces between words. An empty list
    // gives just the two edges, which is a blank or empty text.
    QString join(const QStringList &words)
    {
        QString text = edges();
        for (qsizetype i = 0; i < words.size(); ++i) {
            if (i > 0)
                text += QString(1 + (chance(20) ? below(3) : 0), QLatin1Char(' '));
            text += words[i];
        }
        return text + edges();
    }

    QStringList words(int count)
    {
        // Gives exactly count words; a count of zero gives an empty list.
        QStringList list;
        for (int i = 0; i < count; ++i)
            list << word();
        return list;
    }

    // Returns the text and hands its words back through the parameter, so that query() can pick
    // from them. The parameter hides the method of the same name, hence the this-> in the call
    // below.
    QString value(QStringList &words)
    {
        // This early return leaves the list as the caller passed it. With an empty list, query()
        // then makes up its own words for a null or blank value.
        if (chance(2))
            return chance(50) ? QString() : edges() + QStringLiteral(" ");
        // Mostly 0 to 6 words, and in two cases of a hundred 78 to 85, which falls on both sides
        // of 80.
        words = this->words(chance(2) ? 78 + below(8) : below(7));
        return join(words);
    }

    // Builds a question that has a fair chance of matching: about seven words in ten come from the
    // value, some cut to a prefix, and the rest are fresh. It may then repeat a word, put a plus
    // in front and add blanks.
    QString query(const QStringList &valueWords)
    {
        QStringList list;
        if (chance(3))
            list = words(78 + below(8));
        // Adds 0 to 3 words, also behind the long list when there is one. With none at all the
        // query is blank or, after the plus below, a lone plus.
        const int n = below(4);
        for (int i = 0; i < n; ++i) {
            if (!valueWords.isEmpty() && chance(70)) {
                // Long values: favour the words around the 80th, where the lists end.
                const int size = int(valueWords.size());
                // With 80 words, half of the picks fall on indexes 76 to 79 and the others
                // anywhere from 0 to 79. A list of 76 words or fewer has no such tail, and the
                // size test keeps below() from getting a range of zero or less.
                const int at = size > 76 && chance(50) ? 76 + below(size - 76) : below(size);
                QString w = valueWords[at];
                // Keeps 1 to size characters: "cat" gives "c", "ca" or the whole word. Such
                // beginnings are what a plus question looks for and what a whole-word question
                // must refuse.
                if (chance(30))
                    w = w.left(1 + below(int(w.size())));
                list << w;
            } else {
                list << word();
            }
        }
        // A repeated word matters because the value must hold it as often as the query does: "cat
        // cat," does not match "cat".
        if (!list.isEmpty() && chance(5))
            list << list[below(int(list.size()))];
        QString q = join(list);
        // The plus goes before the blanks that join() may have put in front, so the plus and the
        // first word can be apart even without the added space.
        if (chance(30))
            q.prepend(chance(50) ? QStringLiteral("+") : QStringLiteral("+ "));
        // Sometimes puts blanks before the plus, so that it is not always the first character of
        // the query.
        if (chance(10))
            q.prepend(edges());
        return q;
    }

    // Makes short values of 0 to 6 characters from a tiny alphabet, so that a pattern of the same
    // length often agrees by accident. The alphabet includes '*', which thus also occurs as a
    // plain character of a value.
    QString patternValue()
    {
        static const char16_t *const letters[] = {u"A", u"a", u"B",  u"é", u"É", u"*",
                                                  u"-", u" ", u"\t", u"ż", u"ı"};
        QString v;
        for (int i = below(7); i > 0; --i)
            v += QString::fromUtf16(pick(letters));
        if (chance(20))
            v = QString(1 + below(2), QLatin1Char(' ')) + v;
        if (chance(20))
            v += QString(1 + below(2), QLatin1Char(' '));
        // Replaces the value by one of 250 to 259 characters, on both sides of the step from 255,
        // the longest pattern that still matches, to 256.
        if (chance(2))
            v = QString(250 + below(10), QLatin1Char('a'));
        return v;
    }

    // Derives a pattern from the value without changing the length at first, since a different
    // length rules out a match.
    QString patternFor(const QString &value)
    {
        QString p = value;
        for (QChar &c : p) {
            // Of ten draws, 0 to 2 put a wildcard, 3 and 4 flip the case, 5 puts a 'B' or a blank
            // that usually breaks the match, and 6 to 9 keep the character.
            const int r = below(10);
            if (r < 3)
                c = QLatin1Char('*');
            else if (r < 5)
                c = c.isUpper() ? c.toLower() : c.toUpper();
            else if (r == 5)
                c = QLatin1Char(chance(50) ? 'B' : ' ');
        }
        // Move the trimmed text against its blanks, keeping the length.
        if (chance(20)) {
            // For " ab " the text is "ab" and pad is 2, so before is 0, 1 or 2 and the result "
            // ab", " ab " or "ab  ". Whatever was trimmed comes back as spaces, and with pad 0 the
            // pattern stays as it was.
            const QString t = TrimText(p).toString();
            const qsizetype pad = p.size() - t.size();
            const qsizetype before = pad > 0 ? below(int(pad) + 1) : 0;
            p = QString(before, QLatin1Char(' ')) + t + QString(pad - before, QLatin1Char(' '));
        }
        // Makes the pattern one character longer than the value, to test that lengths are
        // compared.
        if (chance(5))
            p += QLatin1Char(chance(50) ? '*' : ' ');
        return p;
    }

private:
    // One engine serves all the draws, so adding, removing or reordering a draw changes each case
    // that follows.
    std::mt19937 m_rng;
};

std::string Show(const QString &text)
{
    std::string out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            out += char(c.unicode());
        else
            out += "\\u{" + std::to_string(c.unicode()) + "}";
    }
    return out;
}

// Each random test builds its own generator from this seed, so its cases do not depend on which
// tests ran before it.
constexpr unsigned seed = 20240603;

} // namespace

TEST(UpperChar, IsTheSimpleMappingAndKeepsTheCharacterClassesThatMatchingRelyOn)
{
    // The counter is wider than char16_t on purpose: a 16-bit counter would wrap from 0xFFFF to 0
    // and the loop would never end.
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const char16_t u = TextChars::Upper(char16_t(c));
        // ẞ is the capital of ß, which the simple mapping leaves alone.
        const char32_t reference = c == U'ß' ? U'ẞ' : QChar::toUpper(c);
        // A capital that does not fit into one UTF-16 unit must leave the character as it was,
        // because Upper returns a single unit.
        ASSERT_EQ(u, reference <= 0xFFFF ? reference : c) << int(c);
        // Prepared matchers upper-case a character once where the plain functions do it twice or
        // three times, and they trim and split before upper-casing.
        ASSERT_EQ(TextChars::Upper(u), u) << int(c);
        // Upper-casing may not carry a character across the 0x20 limit or turn it into or out of a
        // space, or trimming and splitting would depend on whether they come before or after it.
        ASSERT_EQ(u <= 0x20, c <= 0x20) << int(c);
        ASSERT_EQ(u == u' ', c == u' ') << int(c);
        if (c >= 0x80) {
            ASSERT_FALSE(TextChars::IsDropped(u)) << int(c);
        }
    }
}

TEST(PatternMatcher, MatchesExactlyLikeMatchPattern)
{
    TextGenerator gen(seed);
    int positives = 0;
    for (int i = 0; i < 100000; ++i) {
        const QString value = gen.patternValue();
        // One pattern in ten is drawn on its own, which mostly gives mismatches of length; the
        // others are derived from the value.
        const QString pattern = gen.chance(10) ? gen.patternValue() : gen.patternFor(value);
        const bool expected = MatchPattern(pattern, value);
        ASSERT_EQ(PatternMatcher(pattern).matches(value), expected)
            << "case " << i << ": '" << Show(pattern) << "' against '" << Show(value) << "'";
        positives += expected;
    }
    // The generator must exercise both answers, or the comparison proves little.
    EXPECT_GT(positives, 10000);
    EXPECT_LT(positives, 90000);
}

TEST(PatternMatcher, OneMatcherServesManyValues)
{
    // The blank at the end counts towards the length but does not have to be met: "cats" fits with
    // an 's' in its place. "COLT" fails at its third letter, and "CAT" is one character short.
    const PatternMatcher matcher(u"C*T ");
    EXPECT_EQ(matcher.length(), 4);
    EXPECT_TRUE(matcher.matches(u"cats"));
    EXPECT_TRUE(matcher.matches(u"CUTE"));
    EXPECT_FALSE(matcher.matches(u"COLT"));
    EXPECT_FALSE(matcher.matches(u"CAT"));
    EXPECT_TRUE(matcher.matches(u"cote"));
    // An empty pattern matches nothing, not even an empty value. The two lines after it fix the
    // limit: 256 wildcards match nothing, 255 still do.
    EXPECT_FALSE(PatternMatcher(u"").matches(u""));
    EXPECT_FALSE(PatternMatcher(QString(256, QLatin1Char('*'))).matches(QString(256, QLatin1Char('a'))));
    EXPECT_TRUE(PatternMatcher(QString(255, QLatin1Char('*'))).matches(QString(255, QLatin1Char('a'))));
}

// A pass takes the records of a pattern without fixed characters by their length alone, looking
// only at those that start with a blank.
TEST(PatternMatcher, OnlyWildcardsMeansEveryValueOfItsLengthThatIsNotAllBlank)
{
    // Blanks around the wildcards do not count as fixed characters, but a blank between them does.
    // Patterns that can match nothing, being empty, blank or too long, must answer false too, or a
    // pass going by length would take records for them.
    const struct {
        QString pattern;
        bool onlyWildcards;
    } patterns[] = {
        {QStringLiteral("***"), true},
        {QStringLiteral(" ** "), true},
        {QStringLiteral("*"), true},
        {QString(255, QLatin1Char('*')), true},
        {QStringLiteral("*A*"), false},
        {QStringLiteral("* *"), false},
        {QString(), false},
        {QStringLiteral("   "), false},
        {QString(256, QLatin1Char('*')), false},
        {QStringLiteral("\u00e9**"), false},
    };
    // The lengths 1, 3, 4 and 255 meet the wildcard patterns above, and the blank, tab and control
    // entries test the part of the rule about values that are all blank.
    const QString values[] = {QStringLiteral("abc"),       QStringLiteral("  c"),  QStringLiteral("   "),
                              QStringLiteral("\t\tx"),     QStringLiteral("a  "),  QStringLiteral("\u0141ab"),
                              QStringLiteral("ab"),        QStringLiteral("abcd"), QStringLiteral(" ab "),
                              QStringLiteral("\x01\x02 "), QStringLiteral("a"),    QString(255, u'z')};
    for (const auto &p : patterns) {
        const PatternMatcher matcher(p.pattern);
        ASSERT_EQ(matcher.onlyWildcards(), p.onlyWildcards) << Show(p.pattern);
        // The shortcut below holds for wildcard patterns alone, so the others are checked just for
        // their flag.
        if (!matcher.onlyWildcards())
            continue;
        for (const QString &v : values) {
            EXPECT_EQ(matcher.matches(v), v.size() == matcher.length() && !TrimText(v).isEmpty())
                << Show(p.pattern) << " against " << Show(v);
        }
    }
}

TEST(ClueMatcher, MatchesExactlyLikeMatchClueAndKeepsItsSignature)
{
    TextGenerator gen(seed);
    int positives[2] = {0, 0};
    int prefixPositives = 0;
    for (int i = 0; i < 30000; ++i) {
        // A fresh list for each case, because value() may return without filling it.
        QStringList valueWords;
        const QString value = gen.value(valueWords);
        const QString query = gen.query(valueWords);
        // The signatures depend on the value alone, so they are taken once and serve both settings
        // of the switch, as kept signatures would for many questions.
        const quint64 signature = ClueSignature(value);
        const quint64 detail = ClueDetailSignature(value);
        const quint64 whole = ClueWholeSignature(value);
        for (const bool wholeWords : {true, false}) {
            const ClueMatcher matcher(query, wholeWords);
            const bool expected = MatchClue(query, value, wholeWords);
            ASSERT_EQ(matcher.matches(value), expected)
                << "case " << i << ": '" << Show(query) << "' against '" << Show(value) << "', "
                << (wholeWords ? "whole words" : "switch off");
            const quint64 required = matcher.requiredSignature();
            const quint64 requiredDetail = matcher.requiredDetail();
            if (expected) {
                // The rule runs one way: a match must carry the required bits, while a value that
                // carries them may still fail to match. A missing bit on a match would make a
                // filter drop a right answer.
                ASSERT_EQ(signature & required, required)
                    << "case " << i << ": '" << Show(query) << "' against '" << Show(value) << "'";
                ASSERT_EQ(detail & requiredDetail, requiredDetail)
                    << "case " << i << ": '" << Show(query) << "' against '" << Show(value) << "'";
                ASSERT_EQ(whole & matcher.requiredWhole(), matcher.requiredWhole())
                    << "case " << i << ": '" << Show(query) << "' against '" << Show(value) << "'";
                // The bool serves as index: 0 counts matches with the switch off, 1 those with
                // whole words.
                ++positives[wholeWords];
                prefixPositives += TrimText(query).startsWith(QLatin1Char('+'));
            }
        }
    }
    // The signature checks run on matches alone, so too few matches would let this test pass
    // without testing them.
    EXPECT_GT(positives[true], 3000);
    EXPECT_GT(positives[false], 3000);
    EXPECT_GT(prefixPositives, 1000);
}

TEST(ClueMatcher, NamedMismatchesAreRejectedBeforeTheTextIsRead)
{
    // Signature means that the signature alone rules the value out; DetailOnly means that it lets
    // the value through and the details have to catch it.
    enum class By { Signature, DetailOnly };
    struct Case {
        const char16_t *query;
        const char16_t *value;
        By rejectedBy;
    };
    const Case cases[] = {
        {u"zebra", u"A big wild cat", By::Signature},  // no word starts with the letter
        {u"wild yak", u"Tame yak", By::Signature},     // one of two words missing
        {u"yak", u"Yam, sweet", By::DetailOnly},       // same first two letters, other word
        {u"+xy", u"A big wild cat", By::Signature},    // prefix letters absent
        {u"+cat", u"Cab driver", By::DetailOnly},      // first two letters shared, third not
        {u"+tra +bus", u"Trick bugs", By::DetailOnly}, // each prefix fails at its third letter
        {u"+pro", u"Prize, pride", By::DetailOnly},
        {u"+prop", u"Proud prose", By::Signature}, // first three letters shared, fourth not
    };
    for (const Case &c : cases) {
        const QString query = QString::fromUtf16(c.query);
        const ClueMatcher matcher(query, true);
        // The value must really be a mismatch, or the bits would have no business ruling it out.
        ASSERT_FALSE(matcher.matches(c.value)) << Show(query);
        const quint64 required = matcher.requiredSignature();
        const bool bySignature = (ClueSignature(c.value) & required) != required;
        const quint64 requiredDetail = matcher.requiredDetail();
        const bool byDetail = (ClueDetailSignature(c.value) & requiredDetail) != requiredDetail;
        // Compares both ways: a DetailOnly case also fails when the signature already rejects it,
        // so a change in how bits are chosen can move a case from one kind to the other.
        EXPECT_EQ(bySignature, c.rejectedBy == By::Signature) << Show(query);
        EXPECT_TRUE(bySignature || byDetail) << Show(query);
    }
}

TEST(ClueMatcher, OneMatcherServesManyValues)
{
    // Word order, case, punctuation and outer blanks do not count, but words must be whole:
    // "(Cat), big." matches and "Big cats" does not.
    const ClueMatcher bigCat(u"  big cat ", true);
    EXPECT_TRUE(bigCat.matches(u"A big wild cat"));
    EXPECT_FALSE(bigCat.matches(u"Big cats"));
    EXPECT_TRUE(bigCat.matches(u"(Cat), big."));
    EXPECT_FALSE(bigCat.matches(u""));

    // The prefix must stand at the start of a word. "Scary cat" passes through its second word,
    // while the "ca" inside "Vacation" does not count.
    const ClueMatcher prefix(u"+ca", true);
    EXPECT_TRUE(prefix.matches(u"Scary cat"));
    EXPECT_FALSE(prefix.matches(u"Vacation home"));

    // A lone plus takes any value that is not blank, even "--". Such a value has no words to set
    // bits, so the matcher may not require one.
    const ClueMatcher any(u" + ", true);
    EXPECT_TRUE(any.matches(u"--"));
    EXPECT_FALSE(any.matches(u" \t"));
    EXPECT_EQ(any.requiredSignature(), 0u);
    EXPECT_EQ(any.requiredDetail(), 0u);

    const ClueMatcher repeated(u"cat cat,", true);
    EXPECT_FALSE(repeated.matches(u"cat"));

    // With the switch off the query may lie inside a word, as in "Vacation", so no bit drawn from
    // whole words or their beginnings can be required.
    const ClueMatcher substring(u"cat", false);
    EXPECT_TRUE(substring.matches(u"Vacation"));
    EXPECT_EQ(substring.requiredSignature(), 0u);
    EXPECT_EQ(substring.requiredDetail(), 0u);
}

TEST(ClueDetailSignature, SeparatesWordsThatShareTheirFirstLetters)
{
    struct Case {
        const char16_t *query;
        const char16_t *value; // holds the query's first two letters but not its first three
    };
    const Case cases[] = {{u"+cat", u"Cab driver"},
                          {u"+pro", u"Prize, pride"},
                          {u"+dov", u"Dog days"},
                          {u"+tra +bus", u"Trick bugs"}};
    for (const Case &c : cases) {
        const ClueMatcher matcher(c.query, true);
        ASSERT_FALSE(matcher.matches(c.value)) << Show(QString::fromUtf16(c.query));
        // The signature must let these values through; otherwise the check of the details below
        // would show nothing that they add.
        EXPECT_EQ(ClueSignature(c.value) & matcher.requiredSignature(), matcher.requiredSignature())
            << Show(QString::fromUtf16(c.query));
        EXPECT_NE(ClueDetailSignature(c.value) & matcher.requiredDetail(), matcher.requiredDetail())
            << Show(QString::fromUtf16(c.query));
    }
    // Short prefixes and empty values need nothing of it.
    EXPECT_EQ(ClueMatcher(u"+ca", true).requiredDetail(), 0u);
    EXPECT_EQ(ClueDetailSignature(u""), 0u);
    EXPECT_EQ(ClueDetailSignature(u" -- "), 0u);
    EXPECT_EQ(ClueDetailSignature(u"(Cat), dog."), ClueDetailSignature(u"DOG CAT"));
}

// The bits a prefix question needs are drawn from the clean word as the plain matcher compares
// it, so they never rule out a value that matches: whatever the prefix's length, punctuation
// inside a word, letters beyond ASCII, or value words shorter than the prefix.
TEST(ClueMatcher, PrefixBitsNeverRuleOutAMatch)
{
    struct Case {
        const char16_t *query;
        const char16_t *value;
        bool matches;
    };
    // Among the cases, "+a-n'i.m" is read as "anim", "A.N.I.M.A.L." as one word and ſ as S,
    // whereas the blank in "Ani mal" does split the word.
    const Case cases[] = {
        {u"+a", u"Animal farm", true},
        {u"+an", u"Animal farm", true},
        {u"+ani", u"Animal farm", true},
        {u"+anim", u"Animal farm", true},
        {u"+anima", u"Animal farm", true},
        {u"+anim", u"The an-imated film", true},
        {u"+a-n'i.m", u"(Animal)", true},
        {u"+anim", u"A.N.I.M.A.L.", true},
        {u"+anim +far", u"Farm of animals", true},
        {u"+étés", u"Vents ÉTÉSIENS", true},
        {u"+straß", u"Straße, road", true},
        {u"+żółw", u"ŻÓŁWIE shells", true},
        {u"+ſun", u"Sunday best", true},
        {u"animal", u"Animal, farm", true},
        {u"anim", u"Animal farm", false},
        {u"+anim", u"Ani mal", false},
        {u"+anima", u"Anim", false},
        {u"+nima", u"Animal", false},
        {u"+anim +anise", u"Animal", false},
    };
    for (const Case &c : cases) {
        const QString query = QString::fromUtf16(c.query);
        const QString value = QString::fromUtf16(c.value);
        const ClueMatcher matcher(query, true);
        // The plain function is asked first, which confirms the table's own answer before the
        // prepared matcher is held to it.
        ASSERT_EQ(MatchClue(query, value, true), c.matches) << Show(query) << " on " << Show(value);
        ASSERT_EQ(matcher.matches(value), c.matches) << Show(query) << " on " << Show(value);
        // The bits promise nothing about a mismatch, which they may or may not rule out.
        if (!c.matches)
            continue;
        EXPECT_EQ(ClueSignature(value) & matcher.requiredSignature(), matcher.requiredSignature())
            << Show(query) << " on " << Show(value);
        EXPECT_EQ(ClueDetailSignature(value) & matcher.requiredDetail(), matcher.requiredDetail())
            << Show(query) << " on " << Show(value);
        EXPECT_EQ(ClueWholeSignature(value) & matcher.requiredWhole(), matcher.requiredWhole())
            << Show(query) << " on " << Show(value);
    }
}

// A clue holding only longer words that begin with the query's, the false lead the prefix bits
// cannot see, is ruled out by the whole words; a prefix question asks nothing of them.
TEST(ClueWholeSignature, TellsAWordFromTheLongerOnesThatBeginWithIt)
{
    // Whether a kept value holds every bit a question needs of it.
    const auto holds = [](quint64 kept, quint64 needed) { return (kept & needed) == needed; };
    // Each query word is the beginning of a longer word in the value, and never a word of it:
    // "small tree" meets "Smaller" and "trees".
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        {u"shrub", u"Tall shrubs"},
        {u"tree", u"Trees and treetops"},
        {u"small tree", u"Smaller trees"},
        {u"genus", u"Genuses, generally"},
        {u"\u00e9t\u00e9", u"\u00c9t\u00e9s chauds"}};
    for (const auto &[q, value] : cases) {
        const QString query = QString::fromUtf16(q);
        const ClueMatcher matcher(query, true);
        ASSERT_FALSE(matcher.matches(value)) << Show(query);
        EXPECT_TRUE(holds(ClueSignature(value), matcher.requiredSignature())) << Show(query);
        EXPECT_TRUE(holds(ClueDetailSignature(value), matcher.requiredDetail())) << Show(query);
        EXPECT_FALSE(holds(ClueWholeSignature(value), matcher.requiredWhole())) << Show(query);
        // With a plus in front the longer words are right answers, so requiring a whole word would
        // lose them.
        EXPECT_EQ(ClueMatcher(QStringLiteral("+") + query, true).requiredWhole(), 0u) << Show(query);
    }
    EXPECT_EQ(ClueMatcher(u"shrub", false).requiredWhole(), 0u);
    EXPECT_EQ(ClueMatcher(u" + ", true).requiredWhole(), 0u);
    // Read from the clean words, as the matcher reads them.
    EXPECT_EQ(ClueWholeSignature(u"(Sh-rub), tall."), ClueWholeSignature(u"TALL SHRUB"));
    EXPECT_EQ(ClueWholeSignature(u""), 0u);
    EXPECT_EQ(ClueWholeSignature(u" -- "), 0u);
}

// Words that share a query's first three letters but not its fourth, the commonest false lead of
// a prefix question, are told apart by the signature and by the details, each on its own.
TEST(ClueDetailSignature, SeparatesWordsThatShareTheirFirstThreeLetters)
{
    struct Case {
        const char16_t *query;
        const char16_t *value;
    };
    const Case cases[] = {{u"+anim", u"Anise and any"},
                          {u"+stra", u"Strip, strobe"},
                          {u"+tree", u"Tread the trek"},
                          {u"+genu", u"General genes"},
                          {u"+small", u"Smack, smart"}};
    for (const Case &c : cases) {
        const QString query = QString::fromUtf16(c.query);
        const ClueMatcher matcher(query, true);
        ASSERT_FALSE(matcher.matches(c.value)) << Show(query);
        // For "+anim" the value offers "Anise" and "any", which agree with it for three and two
        // letters, so the fourth letter must leave a bit unset here.
        EXPECT_NE(ClueSignature(c.value) & matcher.requiredSignature(), matcher.requiredSignature())
            << Show(query);
        EXPECT_NE(ClueDetailSignature(c.value) & matcher.requiredDetail(), matcher.requiredDetail())
            << Show(query);
    }
    // A three-letter prefix needs no more than its three letters.
    EXPECT_EQ(ClueMatcher(u"+ani", true).requiredDetail() & ClueDetailSignature(u"Anise"),
              ClueMatcher(u"+ani", true).requiredDetail());
}

TEST(ClueSignature, LetsTheRecordFilterSkipValuesWithoutTheQueryWords)
{
    struct Case {
        const char16_t *query;
        const char16_t *value;
    };
    // Each value lacks a word or a first letter that the query needs.
    const Case cases[] = {{u"zebra", u"A big wild cat"},
                          {u"+q", u"A big wild cat"},
                          {u"+xy", u"A big wild cat"},
                          {u"wild yak", u"Tame yak"}};
    for (const Case &c : cases) {
        const ClueMatcher matcher(c.query, true);
        // With no required bits the comparison below could never find one missing, so this stops
        // first with the clearer reason.
        ASSERT_NE(matcher.requiredSignature(), 0u) << Show(QString::fromUtf16(c.query));
        EXPECT_NE(ClueSignature(c.value) & matcher.requiredSignature(), matcher.requiredSignature())
            << Show(QString::fromUtf16(c.query));
    }
    EXPECT_EQ(ClueSignature(u""), 0u);
    EXPECT_EQ(ClueSignature(u"  -- . "), 0u);
    EXPECT_EQ(ClueSignature(u"(Cat), dog."), ClueSignature(u"DOG CAT"));
    // The two words differ in their middle letter alone, so the signature has to draw on more than
    // the first letter.
    EXPECT_NE(ClueSignature(u"cat"), ClueSignature(u"cot"));
}
