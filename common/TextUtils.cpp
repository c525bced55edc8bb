/*
 * Compares queries with values, splits texts into words and keeps the program's folder. MatchClue
 * trims both texts, upper-cases them and has ClueWords cut them up through ExtractWords and
 * WordPos and clean each word, before it pairs every query word with every value word. Letters are
 * compared one UTF-16 unit at a time, so upper-casing never changes a length. Word positions count
 * from 1, with 0 for none. The chosen folder is the one state kept between calls.
 */
#include "common/TextUtils.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

using namespace TextChars;

namespace {
QString &ChosenAppDir()
{
    static QString dir;
    return dir;
}
} // namespace

QString ExecutableDir()
{
    // Needs the QCoreApplication object to exist already.
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString AppDir()
{
    const QString &chosen = ChosenAppDir();
    return chosen.isEmpty() ? ExecutableDir() : chosen;
}

void SetAppDir(const QString &dir)
{
    QString &chosen = ChosenAppDir();
    chosen = dir;
    // Callers can append a file name directly: "data" is kept as "data/". An empty folder stays
    // empty, which sends AppDir back to the executable's.
    if (!chosen.isEmpty() && !chosen.endsWith(QLatin1Char('/')))
        chosen += QLatin1Char('/');
}

void PumpMessages()
{
    // Handlers run inside this call, so whatever the caller holds may have changed when it
    // returns.
    QCoreApplication::processEvents();
}

// The result points into the caller's text and must not outlive it. For a text of blanks b meets e
// and the view is empty.
QStringView TrimText(QStringView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && IsTrimmed(text[b].unicode()))
        ++b;
    while (e > b && IsTrimmed(text[e - 1].unicode()))
        --e;
    return text.sliced(b, e - b);
}

QString UpperText(QStringView text)
{
    QString result(text.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = Upper(text[i].unicode());
    return result;
}

// Counts the fixed characters that agree, and matches when all do: "K*T" has 2, and "kat" hits
// both. Since "*" never counts, "***" matches any value of three characters that is not all blank.
bool MatchPattern(QStringView pattern, QStringView value)
{
    // The lengths are compared as passed: blanks around the pattern count here and nowhere else.
    if (pattern.size() != value.size())
        return false;
    const QStringView p = TrimText(pattern);
    const QStringView v = TrimText(value);
    if (p.isEmpty() || v.isEmpty())
        return false;
    // A trimmed pattern longer than the 255-position mask matches nothing.
    constexpr qsizetype maskSize = 255;
    if (p.size() > maskSize)
        return false;

    constexpr char16_t wildcard = 0; // never a pattern character: trimming keeps U+0000 off the ends
    std::array<char16_t, maskSize> mask;
    std::array<bool, maskSize> isWild;
    int patternChars = 0;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const char16_t c = Upper(p[i].unicode());
        isWild[i] = c == u'*';
        mask[i] = isWild[i] ? wildcard : c;
        if (!isWild[i])
            ++patternChars;
    }
    int hits = 0;
    for (qsizetype i = 0; i < v.size(); ++i) {
        // The trimmed value can be longer than the trimmed pattern, as with "AB " against "ABC";
        // mask and isWild are filled up to p.size() only, so the bound must be tested before they
        // are read.
        if (i < p.size() && !isWild[i] && mask[i] == Upper(v[i].unicode()))
            ++hits;
    }
    return hits == patternChars;
}

bool MatchPrefix(QStringView prefix, QStringView text)
{
    if (prefix.isEmpty() || text.isEmpty())
        return false;
    if (prefix.size() > text.size())
        return false;
    qsizetype same = 0;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (Upper(prefix[i].unicode()) == Upper(text[i].unicode()))
            ++same;
    }
    return same == prefix.size();
}

QString ZeroPad(int number, unsigned char width)
{
    QString text = QString::number(number);
    if (text.size() < width)
        text.prepend(QString(width - text.size(), QLatin1Char('0')));
    return text;
}

int WordCount(QStringView text)
{
    int count = 0;
    bool afterBlank = true;
    for (const QChar c : text) {
        if (c.unicode() != Blank) {
            if (afterBlank) {
                ++count;
                afterBlank = false;
            }
        } else {
            afterBlank = true;
        }
    }
    return count;
}

// Gives where the n-th word begins, counting from start. A start inside a word counts the rest of
// it as the first word: in "ab  cd" the second word is at 5 whether start is 1 or 2.
int WordPos(int start, int n, QStringView text)
{
    // A start before the first position is outside the text, like one past its end.
    if (text.isEmpty() || n < 1 || start < 1 || start > text.size())
        return 0;
    int found = 0;
    bool afterBlank = true;
    for (qsizetype i = start - 1; i < text.size(); ++i) {
        if (text[i].unicode() != Blank) {
            if (afterBlank) {
                if (++found == n)
                    return int(i + 1);
                afterBlank = false;
            }
        } else {
            afterBlank = true;
        }
    }
    return 0;
}

QString ExtractWords(int first, int count, QStringView text)
{
    // A count below 1 asks for no words at all.
    if (text.isEmpty() || count < 1)
        return {};
    const int start = WordPos(1, first, text);
    if (start == 0)
        return {};
    // The word after the last wanted one marks the end; the loop below then drops the blanks
    // between. For word 2 of "ab  cd ef" start is 5, stop 8 and end goes from 7 to 6, giving "cd".
    // INT_MAX is handled apart because count + 1 would overflow.
    int stop = count == INT_MAX ? 0 : WordPos(start, count + 1, text);
    if (stop == 0)
        stop = int(text.size()) + 1;
    int end = stop - 1;
    while (end >= start && text[end - 1].unicode() == Blank)
        --end;
    if (end < start)
        return {};
    return text.sliced(start - 1, end - start + 1).toString();
}

QString CleanWord(QStringView word)
{
    const QString upper = UpperText(word);
    QString clean;
    clean.reserve(upper.size());
    for (const QChar c : upper) {
        if (!IsDropped(c.unicode()))
            clean.append(c);
    }
    return clean;
}

namespace {

// Keeps one entry for each word, empty where cleaning dropped every character. count must not
// exceed the text's WordCount, or empty entries follow.
std::vector<QString> ClueWords(QStringView upperText, int count)
{
    std::vector<QString> words;
    words.reserve(size_t(count));
    for (int i = 1; i <= count; ++i)
        words.push_back(CleanWord(TrimText(ExtractWords(i, 1, upperText))));
    return words;
}

} // namespace

bool MatchClue(QStringView query, QStringView value, bool wholeWords)
{
    enum class Mode { Whole, Prefix, Substring };

    QString q = TrimText(query).toString();
    const QStringView v = TrimText(value);
    if (q.isEmpty() || v.isEmpty())
        return false;

    Mode mode = wholeWords ? Mode::Whole : Mode::Substring;
    // A leading "+" overrides wholeWords. It is blanked and trimmed away, so "+ red" and "+red"
    // ask the same.
    if (q.front() == QLatin1Char('+')) {
        q[0] = QLatin1Char(' ');
        q = TrimText(q).toString();
        mode = Mode::Prefix;
    }

    // Only the first 80 words of either text take part; later words are ignored.
    const int queryCount = std::min(WordCount(q), MaxClueWords);
    const int valueCount = std::min(WordCount(v), MaxClueWords);
    const std::vector<QString> queryWords = ClueWords(UpperText(q), queryCount);
    const std::vector<QString> valueWords = ClueWords(UpperText(v), valueCount);

    std::vector<QString> found;
    found.reserve(queryWords.size());
    for (const QString &vw : valueWords) {
        for (const QString &qw : queryWords) {
            bool pass = false;
            switch (mode) {
            case Mode::Whole:
                pass = qw == vw;
                break;
            case Mode::Prefix:
                pass = MatchPrefix(qw, vw);
                break;
            case Mode::Substring:
                pass = !qw.isEmpty() && vw.contains(qw);
                break;
            }
            // An empty query word counts as already found, so it is never counted.
            if (pass && !qw.isEmpty() && std::find(found.begin(), found.end(), qw) == found.end())
                found.push_back(qw);
        }
    }
    if (mode == Mode::Substring)
        return !found.empty();
    // Whole and Prefix need every query word, in any order, while Substring is content with one.
    // found holds distinct words but queryCount counts all, so "red red" reaches 1 of 2 and does
    // not match. A "+" alone leaves no words, and 0 == 0 matches any value that is not blank.
    return int(found.size()) == queryCount;
}

QString ComposedText(const QString &text)
{
    // Below U+0300 nothing composes: most texts are shared as they are, without a copy.
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x300; });
    // Form C joins a letter and its combining mark: e with U+0301 becomes the single U+00E9.
    return plain ? text : text.normalized(QString::NormalizationForm_C);
}

QString ShownText(QStringView text)
{
    QString out;
    for (const QChar c : text) {
        const bool space = c.category() == QChar::Separator_Space || c.category() == QChar::Separator_Line ||
                           c.category() == QChar::Separator_Paragraph;
        // Marks are written as codes because they would join the character before them, and blanks
        // other than the plain one because they look like it: a no-break space gives "U+00A0".
        // Going by UTF-16 units, a character beyond U+FFFF gives two codes, one for each
        // surrogate.
        if (c.isPrint() && !c.isMark() && (!space || c == u' '))
            out += c;
        else
            out += QStringLiteral("U+%1").arg(int(c.unicode()), 4, 16, QChar(u'0')).toUpper();
    }
    return out;
}
