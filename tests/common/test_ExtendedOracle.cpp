// Each construct of the extended languages against a plain oracle over the WordNet sample (our own
// word list where WordNet is not installed): a regular expression built from the pattern over the
// word's letters, a letter count for the anagram family, and a word list for the clue terms. Every
// match also passes the cheap checks the matchers offer for kept per-record data.

#include "common/ExtendedAnagram.h"
#include "common/ExtendedClue.h"
#include "common/ExtendedPattern.h"
#include "common/LetterFold.h"
#include "common/Matchers.h"
#include "common/TextUtils.h"
#include "store/FilterHint.h"
#include "tools/import/WordListReader.h"
#include "tools/import/WordNetReader.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>

namespace {

// ---- the sample ----

const std::vector<WordEntry> &Sample()
{
    // Read once, on the first call, and kept for the whole run; the other helpers draw from this
    // one list. Clues() takes a remainder by its size, so it must not be empty.
    static const std::vector<WordEntry> sample = [] {
        std::vector<WordEntry> records;
        ImportTally tally;
        // An unset variable and an empty one are treated alike: both give the usual install
        // directory.
        const QByteArray env = qgetenv("KWIRDEL_WORDNET");
        const QString wordnet =
            env.isEmpty() ? QStringLiteral("/usr/share/wordnet") : QString::fromLocal8Bit(env);
        // Only the noun file is looked for. A directory without it leads to the word list, even
        // when the variable named that directory.
        if (QFileInfo::exists(wordnet + QStringLiteral("/data.noun"))) {
            ReadWordNet(wordnet, records, tally);
        } else {
            ReadWordListFile(qEnvironmentVariable("KWIRDEL_SOURCE_DIR") +
                                 QStringLiteral("/resources/words/words.txt"),
                             Separator::Auto, records, tally);
        }
        return records;
    }();
    return sample;
}

// Distinct words: a fixed draw of the sample, with every word that has a character beyond ASCII
// letters and blanks among the first ones taken.
const QStringList &Words()
{
    static const QStringList words = [] {
        QSet<QString> seen;
        QStringList special;
        QStringList plain;
        for (const WordEntry &e : Sample()) {
            if (seen.contains(e.word))
                continue;
            // Words are told apart by exact spelling, so two spellings that differ only in case
            // are both kept.
            seen.insert(e.word);
            const bool odd = std::any_of(e.word.begin(), e.word.end(), [](QChar c) {
                return c.unicode() > 127 || (!c.isLetter() && c != QLatin1Char(' '));
            });
            (odd ? special : plain).append(e.word);
        }
        std::mt19937 rng(2323);
        std::shuffle(special.begin(), special.end(), rng);
        std::shuffle(plain.begin(), plain.end(), rng);
        // At most 1200 unusual words and 2800 plain ones; mid() simply gives fewer when a list is
        // shorter. Unusual words are rare in a dictionary, and one common draw would hold few of
        // them.
        QStringList words = special.mid(0, 1200) + plain.mid(0, 2800);
        // Added after the draw, so these spellings are tested whatever the sample holds. They are
        // not checked against the words already taken, so one may occur twice.
        words += QStringList{u"ÉTÉ"_qs, u"STRAßE"_qs, u"ÆSIR"_qs, u"ŁÓDŹ"_qs, u"20/20"_qs, u"ICE-CREAM"_qs};
        return words;
    }();
    return words;
}

// ---- letters as the oracle sees them: written apart from the matchers, through Unicode's tables ----

// Upper-casing as the oracle knows it: Unicode's simple mapping, and ẞ for ß.
QChar OracleUpper(QChar c)
{
    // Unicode's simple mapping leaves ß as it is, because its usual upper case is two letters; the
    // capital ẞ keeps the result to one character.
    return c == QChar(u'ß') ? QChar(0x1E9E) : c.toUpper();
}

// Takes one upper-case letter to its base letters, first by dropping marks and then through the
// table. É decomposes to E and a mark and gives "E"; Æ has no decomposition and gives "AE"; Ǽ
// needs both steps, first to Æ and then to "AE". A letter that neither step knows comes back
// unchanged.
QString OracleFoldOne(QChar upper)
{
    static const QHash<QChar, QString> special = {
        {QChar(0x1E9E), u"SS"_qs},  {QChar(u'Æ'), u"AE"_qs},    {QChar(u'Œ'), u"OE"_qs},
        {QChar(u'Þ'), u"TH"_qs},    {QChar(u'Ł'), u"L"_qs},     {QChar(u'Ø'), u"O"_qs},
        {QChar(u'Đ'), u"D"_qs},     {QChar(u'Ð'), u"D"_qs},     {QChar(u'Ħ'), u"H"_qs},
        {QChar(u'Ŧ'), u"T"_qs},     {QChar(0x0131), u"I"_qs},   {QChar(0x0138), u"K"_qs},
        {QChar(u'Ŀ'), u"L"_qs},     {QChar(0x0132), u"IJ"_qs},  {QChar(0x01C4), u"DZ"_qs},
        {QChar(0x01C7), u"LJ"_qs},  {QChar(0x01CA), u"NJ"_qs},  {QChar(0x01F1), u"DZ"_qs},
        {QChar(0xFB00), u"FF"_qs},  {QChar(0xFB01), u"FI"_qs},  {QChar(0xFB02), u"FL"_qs},
        {QChar(0xFB03), u"FFI"_qs}, {QChar(0xFB04), u"FFL"_qs}, {QChar(0xFB05), u"ST"_qs},
        {QChar(0xFB06), u"ST"_qs}};
    QChar base = upper;
    // The bound keeps later scripts whole: the kana が, at U+304C, also decomposes into a letter
    // and a mark, and would otherwise turn into か.
    if (upper.unicode() < 0x2000) {
        const QString nfd = QString(upper).normalized(QString::NormalizationForm_D);
        // The base is upper-cased again because some letters have no single upper-case character:
        // ǰ passes through toUpper unchanged, and its base is a small j.
        if (nfd.size() > 1 && std::all_of(nfd.begin() + 1, nfd.end(), [](QChar c) { return c.isMark(); }))
            base = OracleUpper(nfd.at(0));
    }
    return special.value(base, QString(base));
}

QString OracleLetters(const QString &word, bool fold)
{
    QString out;
    for (const QChar c : word) {
        // Tests one UTF-16 unit at a time, so digits, signs, marks and both halves of a surrogate
        // pair are dropped.
        if (!c.isLetter())
            continue;
        const QChar upper = OracleUpper(c);
        // One letter may add several when folded: "STRAßE" gives STRASSE, seven letters, and all
        // lengths in the tests are compared on that form.
        out += fold ? OracleFoldOne(upper) : QString(upper);
    }
    return out;
}

// Words() with their letters, by accents ignored.
const std::vector<QString> &WordLetters(bool fold)
{
    // Index 0 counts accents and index 1 ignores them. Both lists keep the order of Words(), and
    // the tests pair a word with its letters by position, so nothing may be filtered out here.
    static const std::vector<QString> letters[2] = {[] {
                                                        std::vector<QString> l;
                                                        for (const QString &w : Words())
                                                            l.push_back(OracleLetters(w, false));
                                                        return l;
                                                    }(),
                                                    [] {
                                                        std::vector<QString> l;
                                                        for (const QString &w : Words())
                                                            l.push_back(OracleLetters(w, true));
                                                        return l;
                                                    }()};
    return letters[fold ? 1 : 0];
}

bool OracleVowel(QChar upper)
{
    // Й and Ў are consonants, whatever their decomposition says.
    if (upper == QChar(0x0419) || upper == QChar(0x040E))
        return false;
    static const QString vowels = QStringLiteral("AEIOUƏƐƆƗɄƱΑΕΗΙΟΥΩАЕИОУЫЭЮЯІЄӘӨҮҰ");
    // Only the first folded letter decides: Ó is a vowel through O, and Æ through the A of "AE". Y
    // is not in the list, so it falls to the consonants, while the Greek Υ and the Cyrillic У are
    // vowels.
    const QChar base = OracleFoldOne(upper).at(0);
    return vowels.contains(base);
}

bool OracleConsonant(QChar upper)
{
    const QChar::Script script = upper.script();
    // "@" and "#" do not divide all letters between them. A letter of another script is neither,
    // and so are the Cyrillic hard and soft signs and the Latin ligatures excluded below. A word
    // with such a letter can match there only through a wildcard, a set, a variable or the letter
    // itself.
    const bool split =
        script == QChar::Script_Latin || script == QChar::Script_Greek || script == QChar::Script_Cyrillic;
    return split && upper.isLetter() && !OracleVowel(upper) && upper != QChar(0x042A) &&
           upper != QChar(0x042C) && !(upper.unicode() >= 0xFB00 && upper.unicode() <= 0xFB06);
}

// Every upper-case letter up to the end of the Greek extensions that counts as a vowel, or as a
// consonant.
QString LetterClass(bool (*is)(QChar))
{
    QString v;
    for (char16_t c = 0x41; c < 0x2000; ++c) {
        const QChar ch(c);
        // Letters that upper-casing would change are left out, because the words are upper-cased
        // before the expression sees them. A letter without an upper-case form maps to itself and
        // stays.
        if (ch.isLetter() && OracleUpper(ch) == ch && is(ch))
            v += QRegularExpression::escape(QString(ch));
    }
    return v;
}

const QString &VowelClass()
{
    // Built once, since the scan decomposes thousands of characters and the class is needed for
    // every "@". The string has no brackets; the caller adds them.
    static const QString vowels = LetterClass(OracleVowel);
    return vowels;
}

const QString &ConsonantClass()
{
    static const QString consonants = LetterClass(OracleConsonant);
    return consonants;
}

// ---- generated questions ----

struct Gen {
    // All draws, the shuffles included, come from this one generator, so an extra draw anywhere
    // changes every later question of the same test.
    std::mt19937 rng;
    explicit Gen(unsigned seed) : rng(seed) {}
    // Gives 0 to n - 1. n must be above 0, because the remainder by zero is undefined; callers
    // make sure that their lists are not empty.
    int below(int n) { return int(rng() % unsigned(n)); }
    QString word() { return Words()[below(int(Words().size()))]; }
    QChar letter() { return QChar(u'A' + below(26)); }
};

// A pattern drawn from a word's letters, each position kept, or turned into a construct that fits it
// mostly and sometimes not.
QString MakePattern(Gen &g, const QString &letters)
{
    QString p;
    std::map<QChar, int> variable;
    // Variables numbered in any order as they first appear, so that no rule rests on that order.
    std::array<int, 9> digits = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::shuffle(digits.begin(), digits.end(), g.rng);
    int nextVariable = 0;
    for (qsizetype i = 0; i < letters.size(); ++i) {
        const QChar c = letters[i];
        // Seven times in eight the construct is meant to fit the letter. The misfits provide
        // patterns that come close to the word and must still be refused.
        const bool fit = g.below(8) != 0;
        switch (g.below(12)) {
        case 0:
            p += QLatin1Char(g.below(2) ? '?' : '*');
            break;
        case 1:
            // Comparing with fit swaps the sign for a misfit: a vowel gives "@" when it should fit
            // and "#" when it should not, and a consonant the reverse.
            p += QLatin1Char(OracleVowel(c) == fit ? '@' : '#');
            break;
        case 2: {
            const QChar other = g.letter();
            p += fit ? QStringLiteral("[%1%2]").arg(other, c) : QStringLiteral("[^%1%2]").arg(c, other);
            break;
        }
        case 3: {
            char16_t lo = char16_t(std::max<int>(u'A', c.unicode() - g.below(3)));
            // For a misfit the upper end is moved down by three, which puts it below the letter,
            // but never under lo. With M, lo at K and a draw of 1 it is K, and [K-K] leaves M out;
            // with lo at M the range still holds M. The oracle decides, so both are fine.
            char16_t hi = char16_t(std::max<int>(lo, c.unicode() + g.below(3) - (fit ? 0 : 3)));
            // Stepping by code point can land on something that is not a capital: one before Ø is
            // the multiplication sign, and one after Þ is ß. Such an end goes back to the letter
            // itself.
            if (!QChar(lo).isUpper())
                lo = c.unicode();
            if (!QChar(hi).isUpper())
                hi = std::max(lo, c.unicode());
            // One range in three is negated, which turns a range that fits into one that does not.
            p += QStringLiteral("[%1%2-%3]")
                     .arg(g.below(3) == 0 ? QStringLiteral("!") : QString(), QChar(lo), QChar(hi));
            break;
        }
        case 4:
        case 5: {
            auto at = variable.find(c);
            const bool known = at != variable.end();
            // A letter gets a digit the first time it comes here and keeps it, so a fitting repeat
            // writes the same digit again. Once all nine are used, a new letter is written as
            // itself.
            if (!known && nextVariable < 9)
                at = variable.emplace(c, digits[size_t(nextVariable++)]).first;
            if (at == variable.end()) {
                p += c;
            } else if (fit) {
                p += QString::number(at->second);
            } else if (known && nextVariable < 9 && g.below(2) == 0) {
                // A new variable for a letter another one holds: never a match there.
                p += QString::number(digits[size_t(nextVariable++)]);
            } else {
                // Any digit may come out: one that is bound to this letter, to another one, or to
                // none so far. The oracle works out which of these still match.
                p += QString::number(1 + g.below(9));
            }
            break;
        }
        case 6: {
            p += QLatin1Char('%');
            // The loop's own ++i is added to this step. A step of -1 brings the same letter round
            // again, so "%" stands for nothing there; a step of 1 skips this letter and the next.
            // At the first letter i passes through -1, which needs the signed index.
            i += g.below(3) - (fit ? 1 : 0); // swallows none to two letters, or gives one back
            break;
        }
        case 7:
            p += c.toLower();
            break;
        case 8:
            p += fit ? c : g.letter();
            break;
        default:
            p += c;
            break;
        }
    }
    // a separator, which stands for nothing, where it cannot split a set
    if (g.below(10) == 0)
        p.insert(p.startsWith(QLatin1Char('[')) ? 0 : 1, QLatin1Char(g.below(2) ? '-' : ' '));
    return p;
}

// The pattern as a regular expression over the letters.
QString PatternRegex(const QString &pattern, bool fold)
{
    // Translates sign by sign, with groups for the variables. "1221" becomes (.)(?!\1)(.)\2\1,
    // which matches ABBA and, through the lookahead, refuses AAAA.
    QString rx;
    std::map<QChar, int> group;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char(' ') || c == QLatin1Char('-'))
            continue;
        if (c == QLatin1Char('%')) {
            rx += QStringLiteral(".*");
        } else if (c == QLatin1Char('?') || c == QLatin1Char('*')) {
            rx += QLatin1Char('.');
        } else if (c == QLatin1Char('@')) {
            rx += QStringLiteral("[%1]").arg(VowelClass());
        } else if (c == QLatin1Char('#')) {
            rx += QStringLiteral("[%1]").arg(ConsonantClass());
        } else if (c == QLatin1Char('[')) {
            // Takes the first "]" after the bracket and relies on there being one, which holds for
            // the patterns built above.
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), i);
            QString inner = pattern.mid(i + 1, close - i - 1);
            QString set = QStringLiteral("[");
            if (inner.startsWith(QLatin1Char('^')) || inner.startsWith(QLatin1Char('!'))) {
                set += QLatin1Char('^');
                inner = inner.mid(1);
            }
            // The hyphen is passed on as it is, so a range stays a range in the expression;
            // OracleLetters would drop it, as it is no letter.
            for (const QChar m : inner)
                set += m == QLatin1Char('-') ? QStringLiteral("-")
                                             : QRegularExpression::escape(OracleLetters(m, fold));
            rx += set + QLatin1Char(']');
            i = close;
        } else if (c.isDigit()) {
            auto at = group.find(c);
            if (at != group.end()) {
                rx += QStringLiteral("\\%1").arg(at->second);
            } else {
                // A new variable must differ from all those before it, so each earlier group is
                // ruled out by the lookahead before the new one captures its letter.
                QStringList others;
                for (const auto &[_, n] : group)
                    others << QStringLiteral("\\%1").arg(n);
                if (!others.isEmpty())
                    rx += QStringLiteral("(?!%1)").arg(others.join(QLatin1Char('|')));
                // Groups are numbered by first appearance and not by their digit: in a pattern
                // that starts with 7, the variable 7 is group 1. With nine digits at most, a
                // reference is one figure long.
                const int n = int(group.size()) + 1;
                group.emplace(c, n);
                rx += QStringLiteral("(.)");
            }
        } else {
            rx += QRegularExpression::escape(OracleLetters(c, fold));
        }
    }
    // Anchored at both ends, since a pattern has to cover the whole word and not a part of it.
    return QRegularExpression::anchoredPattern(rx);
}

TEST(ExtendedOracle, PatternsAgainstARegularExpression)
{
    Gen g(11);
    int matched = 0;
    int tailed = 0;
    for (int q = 0; q < 160; ++q) {
        const bool fold = q % 2 == 1;
        const QString letters = OracleLetters(g.word(), fold);
        // A word such as "20/20" has no letters to build a pattern from. The upper bound keeps the
        // backtracking of the regular expression small.
        if (letters.isEmpty() || letters.size() > 40)
            continue;
        QString pattern = MakePattern(g, letters);
        // Every 17th round uses a hand-written pattern instead: rounds 0, 17, 34 and so on up to
        // 153 go through all seven, unless the word drawn was skipped. The random pattern is made
        // first all the same, so the draws of later rounds do not shift.
        if (q % 17 == 0)
            pattern = QStringList{u"%IST"_qs,     u"C%T"_qs,   u"12321"_qs, u"1221"_qs,
                                  u"%A%A%A%B"_qs, u"%1%1%"_qs, u"@#@#@"_qs}[q / 17 % 7];
        const QRegularExpression rx(PatternRegex(pattern, fold),
                                    QRegularExpression::DotMatchesEverythingOption);
        // An expression that does not compile matches nothing, which would look like a fault of
        // the matcher, so the test stops here and shows the pattern.
        ASSERT_TRUE(rx.isValid()) << pattern.toStdString() << " " << rx.pattern().toStdString();
        const ExtendedPatternMatcher m(pattern, fold);
        for (qsizetype i = 0; i < Words().size(); ++i) {
            const QString &w = Words()[i];
            const QString &l = WordLetters(fold)[size_t(i)];
            const bool expected = rx.match(l).hasMatch();
            ASSERT_EQ(m.matches(w), expected)
                << pattern.toStdString() << " / " << w.toStdString() << (fold ? " (accents ignored)" : "");
            if (!expected)
                continue;
            ++matched;
            // From here on only true matches are looked at. The bounds and the fixed ends serve to
            // skip words without a full test, so a single match outside them would be a word lost.
            EXPECT_GE(l.size(), m.minLetters());
            EXPECT_TRUE(m.maxLetters() < 0 || l.size() <= m.maxLetters());
            EXPECT_TRUE(l.startsWith(m.fixedHead())) << pattern.toStdString();
            EXPECT_TRUE(l.endsWith(m.fixedTail())) << pattern.toStdString();
            // The last letter kept for a word is compared only with accents counted and for tails
            // below 0x100; folding can change the last letter, as it does for É.
            if (!fold && !m.fixedTail().isEmpty() && m.fixedTail().back().unicode() < 0x100) {
                EXPECT_EQ(TextLastLetter(w), m.fixedTail().back().unicode()) << pattern.toStdString();
            }
            tailed += !m.fixedTail().isEmpty();
        }
    }
    EXPECT_GT(matched, 100);
    EXPECT_GT(tailed, 0);
}

// ---- the anagram family ----

struct Anagram {
    // MakeAnagram fills these fields and the text side by side. The oracle works from the fields
    // alone and never parses the text, so a mistake in reading a query cannot hide in both.
    QString required; // letters
    int wild = 0;
    QStringList classes; // "@", "#" or a set "[..]"
    QString optional;
    bool gap = false;
    QString text;
};

Anagram MakeAnagram(Gen &g, const QString &letters)
{
    Anagram a;
    QStringList tokens;
    for (const QChar c : letters) {
        // Cases that end in continue have dealt with their token, or leave it for after the loop;
        // those that end in break share the line below the switch, which adds the new class.
        switch (g.below(14)) {
        case 0:
            ++a.wild;
            tokens << QString(QLatin1Char(g.below(2) ? '?' : '*'));
            continue;
        case 1:
            a.classes << (OracleVowel(c) == (g.below(6) != 0) ? QStringLiteral("@") : QStringLiteral("#"));
            break;
        case 2:
            a.classes << QStringLiteral("[%1%2]").arg(g.below(6) ? c : g.letter(), g.letter());
            break;
        case 3:
            a.classes << QStringLiteral("[^%1]").arg(g.below(6) ? g.letter() : c);
            break;
        case 4:
            a.optional += c;
            continue;
        case 5:
            // The letter is left out of the query altogether, and the "%" added after the loop has
            // to account for it.
            a.gap = true;
            continue;
        default:
            a.required += c;
            tokens << QString(c);
            continue;
        }
        tokens << a.classes.back();
    }
    // An optional letter that the word may well lack; the query must match just the same.
    if (g.below(5) == 0)
        a.optional += g.letter();
    if (g.below(6) == 0)
        a.gap = true;
    // The optional letters go in as one token at any place, which also avoids nested parentheses.
    // Where it stands must not matter, as an anagram has no order.
    if (!a.optional.isEmpty())
        tokens.insert(g.below(int(tokens.size()) + 1), QLatin1Char('(') + a.optional + QLatin1Char(')'));
    if (a.gap)
        tokens.insert(g.below(int(tokens.size()) + 1), QStringLiteral("%"));
    a.text = tokens.join(QString());
    return a;
}

bool SlotTakes(const QString &slot, QChar c)
{
    if (slot == QLatin1String("@"))
        return OracleVowel(c);
    if (slot == QLatin1String("#"))
        return OracleConsonant(c);
    const bool negated = slot.at(1) == QLatin1Char('^');
    // Cuts off the brackets and the "^", then flips the answer for a negated set: "[^AB]" leaves
    // "AB", which contains A, so A is refused. Ranges and "!" are not handled, as MakeAnagram
    // writes neither.
    return slot.mid(negated ? 2 : 1).chopped(1).contains(c) != negated;
}

// Tries every letter for every slot and wildcard, then counts what is left against the optional
// letters.
bool AnagramOracle(const Anagram &a, QString rest, int slot)
{
    // Slots are numbered with the classes first and the wildcards after them; a number past the
    // classes takes any letter.
    const int total = int(a.classes.size()) + a.wild;
    if (slot == total) {
        if (a.gap)
            return true;
        // Each optional letter is struck out once used, so "(TEALS)" cannot cover the second T of
        // "TEAT".
        QString optional = a.optional;
        for (const QChar c : rest) {
            const qsizetype at = optional.indexOf(c);
            if (at < 0)
                return false;
            optional.remove(at, 1);
        }
        return true;
    }
    // Two equal letters leave the same rest behind, so trying the second at this slot would only
    // repeat the work.
    QSet<QChar> tried;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (tried.contains(c) || (slot < a.classes.size() && !SlotTakes(a.classes[slot], c)))
            continue;
        tried.insert(c);
        // A copy, so that rest is whole again when this choice fails. For "[AB][A]" on "AB" the
        // first slot takes A, the second cannot take B, and the search comes back and gives B to
        // the first.
        QString fewer = rest;
        fewer.remove(i, 1);
        if (AnagramOracle(a, fewer, slot + 1))
            return true;
    }
    return false;
}

bool AnagramOracle(const Anagram &a, const QString &letters)
{
    // Needed because a query such as "%" or "(AB)" requires nothing and would otherwise accept a
    // word without letters.
    if (letters.isEmpty())
        return false;
    // The least length counts required letters, classes and wildcards. Without "%" the optional
    // letters set the most: "ST(EAL)" needs 2 and allows 5.
    const int least = int(a.required.size() + a.classes.size()) + a.wild;
    if (letters.size() < least || (!a.gap && letters.size() > least + a.optional.size()))
        return false;
    // Required letters are taken out before the search. Each can be met only by its own letter, so
    // this loses no solution and leaves fewer choices to try.
    QString rest = letters;
    for (const QChar c : a.required) {
        const qsizetype at = rest.indexOf(c);
        if (at < 0)
            return false;
        rest.remove(at, 1);
    }
    return AnagramOracle(a, rest, 0);
}

TEST(ExtendedOracle, AnagramsAgainstALetterCount)
{
    Gen g(5);
    int matched = 0;
    int limited = 0;
    for (int q = 0; q < 90; ++q) {
        const bool fold = q % 2 == 1;
        QString letters = OracleLetters(g.word(), fold);
        if (letters.isEmpty() || letters.size() > 30)
            continue;
        std::shuffle(letters.begin(), letters.end(), g.rng);
        const Anagram a = MakeAnagram(g, letters);
        if (a.text.isEmpty())
            continue;
        const ExtendedAnagramMatcher m(a.text, fold);
        for (qsizetype i = 0; i < Words().size(); ++i) {
            const QString &w = Words()[i];
            const QString &l = WordLetters(fold)[size_t(i)];
            const bool expected = AnagramOracle(a, l);
            ASSERT_EQ(m.matches(w), expected)
                << a.text.toStdString() << " / " << w.toStdString() << (fold ? " (accents ignored)" : "");
            if (!expected)
                continue;
            ++matched;
            EXPECT_GE(l.size(), m.minLetters());
            EXPECT_TRUE(m.maxLetters() < 0 || l.size() <= m.maxLetters());
            // Every required bit must be set in the word, and no bit of the word may lie outside
            // the allowed ones. Both are one-way checks: a word that passes them may still fail
            // the full match.
            EXPECT_EQ(WordLetterBits(w, fold) & m.requiredLetterBits(), m.requiredLetterBits());
            EXPECT_EQ(WordLetterBits(w, fold) & ~m.allowedLetterBits(), 0u) << a.text.toStdString();
            if (!fold) {
                // The low 26 bits of the key are held to the same allowed letters. The key is made
                // without the accent setting, so the check is kept to queries that count accents.
                EXPECT_EQ(AnagramKey(w) & 0x3FFFFFFu & ~m.allowedLetterBits(), 0u) << a.text.toStdString();
            }
            limited += m.allowedLetterBits() != 0x3FFFFFFu;
        }
    }
    EXPECT_GT(matched, 100);
    // Some matches come from queries that allow only a few letters.
    EXPECT_GT(limited, 0);
}

// Plain queries (letters and "*") with accents counted give what the plain matcher gives, on every
// word whose characters that the plain test counts are all letters.
TEST(ExtendedOracle, PlainAnagramsAsThePlainMatcher)
{
    Gen g(17);
    const QString counted = QStringLiteral("!\"#%&'()*+,-./:;<=>?@[\\]_{}");
    int matched = 0;
    for (int q = 0; q < 60; ++q) {
        QString query = g.word();
        std::shuffle(query.begin(), query.end(), g.rng);
        for (QChar &c : query) {
            if (c.isLetter() && g.below(5) == 0)
                c = QLatin1Char('*');
        }
        // Leaves out queries that only the extended matcher reads, and those with a sign that is
        // neither a letter, a star nor listed punctuation, a digit for example.
        if (UsesExtendedAnagramSyntax(query) || std::any_of(query.begin(), query.end(), [&](QChar c) {
                return c.unicode() > 0x20 && !c.isLetter() && c != QLatin1Char('*') && !counted.contains(c);
            }))
            continue;
        const AnagramMatcher plain(query);
        const ExtendedAnagramMatcher extended(query, false);
        for (const QString &w : Words()) {
            // "ICE-CREAM" stays in, as its hyphen is listed; "20/20" is left out because of its
            // digits.
            const bool allLetters = std::all_of(w.begin(), w.end(), [&](QChar c) {
                return c.unicode() <= 0x20 || c.isLetter() || counted.contains(c);
            });
            if (!allLetters)
                continue;
            const bool expected = plain.matches(w);
            matched += expected ? 1 : 0;
            ASSERT_EQ(extended.matches(w), expected) << query.toStdString() << " / " << w.toStdString();
        }
    }
    EXPECT_GT(matched, 60);
}

// ---- clue terms ----

struct ClueTerm {
    bool negated = false;
    bool prefix = false;
    // The term holds when any one of these runs occurs. A single word is a run of one, a quoted
    // phrase a run of two, and "a|b" gives two runs.
    std::vector<QStringList> alternatives; // each a run of words
};

QStringList CleanWords(const QString &text, bool fold)
{
    QStringList words;
    // The limit applies to the raw pieces, before cleaning, so a piece that is later dropped has
    // still used up a place.
    const QStringList raw = text.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(0, TextChars::MaxClueWords);
    for (const QString &r : raw) {
        QString w = CleanWord(TrimText(r));
        if (fold)
            w = UpperText(FoldAccents(w));
        // Pieces that clean to nothing are dropped, so the words on either side of them count as
        // neighbours in a phrase.
        if (!w.isEmpty())
            words << w;
    }
    return words;
}

struct ClueSet {
    QStringList clues;
    std::vector<QStringList> words[2]; // by accents ignored
};

const ClueSet &Clues()
{
    static const ClueSet set = [] {
        ClueSet s;
        std::mt19937 rng(77);
        const auto &sample = Sample();
        for (int i = 0; i < 2000; ++i)
            s.clues << sample[rng() % sample.size()].clue;
        // Added to the draw so that accents, ß, an empty clue and one of punctuation alone are
        // tested whatever the sample holds.
        s.clues << u"Un café au lait"_qs << u"Straße und Weg"_qs << u""_qs << u"  ,  "_qs;
        for (int fold = 0; fold < 2; ++fold) {
            for (const QString &c : s.clues)
                s.words[fold].push_back(CleanWords(c, fold == 1));
        }
        return s;
    }();
    return set;
}

bool WordFits(const QString &query, const QString &value, bool prefix)
{
    // The order of arguments matters for a prefix: the word of the clue must begin with the
    // query's word. An equal word fits in both cases.
    return prefix ? value.startsWith(query) : value == query;
}

bool ClueOracle(const std::vector<ClueTerm> &terms, const QStringList &words, bool blank)
{
    // A blank clue matches no query, not even one made only of negated terms, which would
    // otherwise hold for it.
    if (blank)
        return false;
    QStringList plain;
    for (const ClueTerm &t : terms) {
        // Only positive terms of a single word count as plain here; phrases, alternatives and
        // negated terms may repeat a word.
        if (t.negated || t.alternatives.size() != 1 || t.alternatives[0].size() != 1)
            continue;
        if (plain.contains(t.alternatives[0][0]))
            return false; // a repeated plain word is never found
        plain << t.alternatives[0][0];
    }
    for (const ClueTerm &t : terms) {
        bool holds = false;
        for (const QStringList &run : t.alternatives) {
            // Tries each place where the run fits in whole and stops at the first that holds. A
            // run longer than the clue is never tried, so its term does not hold.
            for (qsizetype at = 0; at + run.size() <= words.size() && !holds; ++at) {
                holds = true;
                for (qsizetype k = 0; k < run.size() && holds; ++k)
                    holds = WordFits(run[k], words[at + k], t.prefix);
            }
            if (holds)
                break;
        }
        // One comparison covers both failures: a positive term that was not found, and a negated
        // one that was.
        if (holds == t.negated)
            return false;
    }
    return true;
}

TEST(ExtendedOracle, ClueTermsAgainstAWordList)
{
    Gen g(3);
    const ClueSet &set = Clues();
    int matched = 0;
    int tried = 0;
    int alternativeMatches = 0;
    for (int q = 0; q < 110; ++q) {
        const int fold = q % 2;
        // words of one clue, so that the positive terms find something, and of another for the rest
        const QStringList own = set.words[fold][size_t(g.below(int(set.clues.size())))];
        const QStringList other = set.words[fold][size_t(g.below(int(set.clues.size())))];
        // A phrase takes two neighbouring words of the clue, and its place is drawn from size - 1;
        // with a single word that would be a draw from zero.
        if (own.size() < 2 || other.isEmpty())
            continue;
        const bool allPrefix = g.below(5) == 0;
        auto pick = [&](const QStringList &from) {
            QString w = from[g.below(int(from.size()))];
            // Keeps between 2 letters and the whole word: for five letters the draw is 0 to 3 and
            // the length 2 to 5.
            if (allPrefix && w.size() > 2)
                w.truncate(2 + g.below(int(w.size()) - 1));
            return w;
        };
        std::vector<ClueTerm> terms;
        QStringList texts;
        const int n = 1 + g.below(3);
        for (int i = 0; i < n; ++i) {
            ClueTerm t;
            t.prefix = allPrefix;
            QString text;
            switch (g.below(5)) {
            case 0: { // a negated word, or prefix
                t.negated = true;
                const bool plus = g.below(3) == 0;
                const QString w = pick(g.below(2) ? own : other);
                // A "+" after the minus makes only this term a prefix, while one at the start of
                // the query does so for all terms.
                t.prefix = allPrefix || plus;
                t.alternatives.push_back({w});
                text = (plus ? QStringLiteral("-+") : QStringLiteral("-")) + w;
                break;
            }
            case 1: { // two words next to each other, or not
                const int at = g.below(int(own.size()) - 1);
                QStringList run{own[at], own[at + 1]};
                // The swapped pair will often not occur in the clue. The oracle gets the same
                // swapped run, so it still knows the answer.
                if (g.below(4) == 0)
                    std::swap(run[0], run[1]);
                t.negated = g.below(4) == 0;
                t.alternatives.push_back(run);
                text = (t.negated ? QStringLiteral("-\"") : QStringLiteral("\"")) +
                       run.join(QLatin1Char(' ')) + QLatin1Char('"');
                break;
            }
            case 2: { // either word, or a word or two words next to each other
                const QString a = pick(other);
                const QString b = pick(own);
                t.alternatives.push_back({a});
                t.alternatives.push_back({b});
                text = a + QLatin1Char('|') + b;
                if (g.below(3) == 0) {
                    const int at = g.below(int(own.size()) - 1);
                    // The run and the text must change together; a text that still named the
                    // single word would put a different question to the matcher than to the
                    // oracle.
                    t.alternatives.back() = QStringList{own[at], own[at + 1]};
                    text = a + QStringLiteral("|\"") + own[at] + QLatin1Char(' ') + own[at + 1] +
                           QLatin1Char('"');
                }
                break;
            }
            default: {
                const QString w = pick(g.below(4) ? own : other);
                t.alternatives.push_back({w});
                text = w;
                break;
            }
            }
            terms.push_back(t);
            texts << text;
        }
        const QString query = (allPrefix ? QStringLiteral("+") : QString()) + texts.join(QLatin1Char(' '));
        const ExtendedClueMatcher m(query, fold == 1);
        for (qsizetype c = 0; c < set.clues.size(); ++c) {
            const QString &clue = set.clues[c];
            // Blankness is judged on the raw clue and not on the cleaned words, so an empty word
            // list does not by itself rule a clue out.
            const bool expected = ClueOracle(terms, set.words[fold][size_t(c)], TrimText(clue).isEmpty());
            ++tried;
            ASSERT_EQ(m.matches(clue), expected)
                << query.toStdString() << " / " << clue.toStdString() << (fold ? " (accents ignored)" : "");
            if (!expected)
                continue;
            ++matched;
            // Each signature may rule out only clues that cannot match, so all bits the query
            // requires must be set in a clue that does.
            EXPECT_EQ(ClueSignature(clue) & m.requiredSignature(), m.requiredSignature())
                << query.toStdString();
            EXPECT_EQ(ClueDetailSignature(clue) & m.requiredDetail(), m.requiredDetail())
                << query.toStdString();
            EXPECT_EQ(ClueWholeSignature(clue) & m.requiredWhole(), m.requiredWhole()) << query.toStdString();
            // Each group needs one option that passes all three signatures at once. Bits met by
            // different options do not count, as the clue matched through a single alternative.
            for (const auto &group : m.requiredAlternatives()) {
                const quint64 signature = ClueSignature(clue);
                const quint64 detail = ClueDetailSignature(clue);
                const quint64 whole = ClueWholeSignature(clue);
                EXPECT_TRUE(std::any_of(group.begin(), group.end(),
                                        [&](const ExtendedClueMatcher::SignatureOption &o) {
                                            return (signature & o.required) == o.required &&
                                                   (detail & o.detail) == o.detail &&
                                                   (whole & o.whole) == o.whole;
                                        }))
                    << query.toStdString() << " / " << clue.toStdString();
                ++alternativeMatches;
            }
        }
    }
    // There are 2004 clues for each query, so this asks for at least 20 of the 110 rounds to get
    // past the check on the number of words.
    EXPECT_GT(tried, 40000);
    EXPECT_GT(matched, 300);
    // The alternatives' pre-check is met by many matches, not by none.
    EXPECT_GT(alternativeMatches, 0);
}

} // namespace
