/*
 * Parses a clue query into terms, alternatives, phrases and clean words, and tests clues against
 * them. The constructor stores the letters in one pool, links the levels by index ranges, and ends
 * by building a sorted table of the words that end a phrase. matches() cleans a clue word by word,
 * looks up hashes of its letters in that table, and has phraseAt() compare the real letters of
 * each candidate. Query and clue words must go through the same cleaning and hash steps, or equal
 * words no longer meet. The constructor also derives signature bits that a match is known to need.
 */
#include "common/ExtendedClue.h"

#include "common/LetterFold.h"
#include "common/Matchers.h"
#include "common/PatternParse.h"
#include "common/TextUtils.h"

#include <QVarLengthArray>

#include <algorithm>

using namespace TextChars;

namespace {

const QString subject = QStringLiteral("Clue");

// The clean form of a word (upper-cased, punctuation dropped) with its letters folded when accents
// are ignored.
template <typename Out> void AppendClean(const char16_t *b, const char16_t *e, bool fold, Out &out)
{
    char16_t f[MaxFoldedLetters];
    for (const char16_t *p = b; p < e; ++p) {
        const char16_t c = Upper(*p);
        // Only ASCII characters can be dropped here; one from 128 up stays in the word, folded or
        // as it is.
        if (c < 128 && IsDropped(c))
            continue;
        const int k = fold && c >= 0x80 ? FoldLetter(c, true, f) : 0; // ASCII has nothing to fold
        // Without folded letters the upper-cased character itself is kept, so a sign FoldLetter
        // does not know still counts when words are compared.
        if (k == 0) {
            out.append(c);
            continue;
        }
        for (int i = 0; i < k; ++i)
            out.append(f[i]);
    }
}

// The key of a clean word's first `length` letters, `hash` being what WordHashStep gave for them;
// a whole word and a prefix of the same letters have different keys.
constexpr quint64 hashStart = 0xCBF29CE484222325ull;
// Takes one letter into a running hash. The value after i letters is the hash of the word's first
// i letters, which lets matches() get the keys of all prefixes in one pass.
inline quint64 WordHashStep(quint64 h, char16_t c)
{
    return (h ^ c) * 0x100000001B3ull;
}
inline quint64 EndingKey(quint64 hash, int length, bool prefix)
{
    // The shift leaves the lowest bit free for the prefix flag: three letters give 6 as a whole
    // word and 7 as a prefix.
    quint64 k = (hash ^ (quint64(length) << 1 | (prefix ? 1 : 0))) * 0x9E3779B97F4A7C15ull;
    return k ^ (k >> 31);
}

// The terms of a question from its first word on, as many whole ones as hold at most `maxWords`
// blank-separated words (the first always, however long), with the blanks between them. A term
// ends at a blank outside quotes; an unclosed quote runs to the end.
QString WholeTerms(QStringView q, int maxWords)
{
    const QStringView t = TrimText(q);
    qsizetype end = 0;
    int words = 0;
    for (qsizetype i = 0; i < t.size();) {
        while (i < t.size() && t[i] == Blank)
            ++i;
        if (i == t.size())
            break;
        const qsizetype start = i;
        bool quoted = false;
        for (; i < t.size() && (quoted || t[i] != Blank); ++i) {
            // Quotes only switch the state here, so blanks between them do not end the term.
            if (t[i] == u'"')
                quoted = !quoted;
        }
        const int count = WordCount(t.sliced(start, i - start));
        // With 79 words taken, a quoted phrase of three would make 82: the walk stops before it,
        // and shorter terms behind it are left out too. The test on end lets the first term
        // through at any length.
        if (end > 0 && words + count > maxWords)
            break;
        words += count;
        end = i;
    }
    return t.first(end).toString();
}

// Groups of more alternatives than this are left to the full test: a record's 64 kept bits
// cannot tell so many words apart, and checking each option would cost more than it spares.
constexpr size_t maxCheckedAlternatives = 16;

QString CleanQueryWord(QStringView word, bool fold)
{
    const QStringView t = TrimText(word);
    QString out;
    // The same cleaning as matches() gives clue words, so the letters can be compared one by one.
    AppendClean(t.utf16(), t.utf16() + t.size(), fold, out);
    return out;
}

} // namespace

// The clean words of a clue, the empty ones left out.
struct ExtendedClueMatcher::CleanWords {
    // Offsets rather than pointers, since chars may move its storage while words are still being
    // added.
    struct Span {
        int offset;
        int length;
    };
    QVarLengthArray<char16_t, 512> chars;
    QVarLengthArray<Span, MaxClueWords> words;
};

// m_never starts out true and is cleared only after the whole query has been read, so a blank
// query, or one with an empty or repeated plain word, matches nothing.
ExtendedClueMatcher::ExtendedClueMatcher(QStringView query, bool ignoreAccents)
    : m_ignoreAccents(ignoreAccents)
{
    QStringView q = TrimText(query);
    if (q.isEmpty())
        return;
    const qsizetype typedOffset = q.utf16() - query.utf16();
    bool allPrefix = false;
    if (q.front() == u'+') {
        allPrefix = true;
        q = q.sliced(1);
    }
    // As in the plain clue test only the first 80 words of the question count, but a term is
    // never cut: a quoted phrase that would cross the limit is left out whole.
    const QString limited = WholeTerms(q, MaxClueWords);
    // Turns offsets in the limited text into offsets in the query as typed. For two blanks, '+', a
    // blank and an unclosed quote, base is 2 + 1 + 1 = 4, and the error names position 5.
    const qsizetype base = typedOffset + (allPrefix ? 1 : 0) + (q.isEmpty() ? 0 : WordPos(1, 1, q) - 1);
    const QStringView text(limited);

    std::vector<QString> plainWords;
    bool plainEmptyOrRepeated = false;
    QString signatureQuery = allPrefix ? QStringLiteral("+") : QString();
    // Words refer to the pool by offset, so they stay valid as it grows. A phrase's words must be
    // added without others between them, because it keeps only the first index and a count.
    auto addWord = [&](const QString &clean, bool prefix) {
        m_words.push_back(Word{int(m_pool.size()), int(clean.size()), prefix});
        m_pool += clean;
    };
    auto error = [&](const QString &what, qsizetype at) {
        return EPatternError(subject, what, base + at + 1);
    };

    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == Blank) {
            ++i;
            continue;
        }
        const qsizetype termStart = i;
        Term term{int(m_phrases.size()), 0, false};
        // A leading '+' reaches negated terms as well: +AB -CD refuses a clue with a word that
        // starts with CD.
        bool prefix = allPrefix;
        if (text[i] == u'-') {
            term.negated = true;
            ++i;
            if (i < text.size() && text[i] == u'+') {
                prefix = true;
                ++i;
            }
            if (i == text.size() || text[i] == Blank)
                throw error(PatternParse::Quoted(text.sliced(termStart, i - termStart)) +
                                QStringLiteral(" has no word after it"),
                            termStart);
        }
        bool alternatives = false;
        bool quoted = false;
        QString onlyWord;
        // Each pass reads one alternative, quoted or not, and adds one phrase; the loop goes on
        // only after a '|'.
        for (;;) {
            Phrase phrase{int(m_words.size()), 0};
            const qsizetype altStart = i;
            if (i < text.size() && text[i] == u'"') {
                quoted = true;
                const qsizetype close = text.indexOf(u'"', i + 1);
                if (close < 0)
                    throw error(QStringLiteral("'\"' is not closed"), i);
                const QString inner = text.sliced(i + 1, close - i - 1).toString();
                for (int k = 1, n = WordCount(inner); k <= n; ++k) {
                    const QString clean = CleanQueryWord(ExtractWords(k, 1, inner), ignoreAccents);
                    // Words that clean to nothing are skipped, as matches() skips them in the
                    // clue, so a lone dash does not separate neighbours on either side.
                    if (!clean.isEmpty())
                        addWord(clean, prefix);
                }
                phrase.count = int(m_words.size()) - phrase.first;
                if (phrase.count == 0)
                    throw error(PatternParse::Quoted(text.sliced(i, close - i + 1)) +
                                    QStringLiteral(" holds no word"),
                                i);
                i = close + 1;
            } else {
                qsizetype e = i;
                while (e < text.size() && text[e] != Blank && text[e] != u'|')
                    ++e;
                const QString clean = CleanQueryWord(text.sliced(i, e - i), ignoreAccents);
                const bool more = e < text.size() && text[e] == u'|';
                // Only a plain term may be empty at this point; it is dealt with below. The error
                // points at the '|' that follows, else at the start of the empty alternative, else
                // at the '-'.
                if (clean.isEmpty() && (alternatives || more || term.negated))
                    throw error(term.negated && !alternatives && !more
                                    ? QStringLiteral("'-' has no word after it")
                                    : QStringLiteral("'|' needs a word on each side"),
                                more ? e : (alternatives ? altStart : termStart));
                onlyWord = clean;
                if (!clean.isEmpty())
                    addWord(clean, prefix);
                phrase.count = int(m_words.size()) - phrase.first;
                i = e;
            }
            m_phrases.push_back(phrase);
            if (i < text.size() && text[i] == u'|') {
                alternatives = true;
                ++i;
                if (i == text.size() || text[i] == Blank)
                    throw error(QStringLiteral("'|' needs a word on each side"), i - 1);
                continue;
            }
            // Only a quoted phrase can get here with text behind it, since an unquoted word runs
            // on to a blank or a '|'.
            if (i < text.size() && text[i] != Blank)
                throw error(QStringLiteral("'\"' must stand apart from the word after it"), i - 1);
            break;
        }
        term.count = int(m_phrases.size()) - term.first;
        const bool plain = !term.negated && !alternatives && !quoted;
        if (plain) {
            // A plain word that cleans to nothing, or repeats one, is never found, as in the plain test.
            if (onlyWord.isEmpty() ||
                std::find(plainWords.begin(), plainWords.end(), onlyWord) != plainWords.end())
                plainEmptyOrRepeated = true;
            plainWords.push_back(onlyWord);
        }
        // Only words that every match must hold may add required bits, so negated terms and
        // alternatives stay out. Quoted words count singly, without their order.
        if (!term.negated && !alternatives) {
            const Phrase &p = m_phrases[size_t(term.first)];
            for (int k = 0; k < p.count; ++k) {
                const Word &w = m_words[size_t(p.first + k)];
                signatureQuery += QLatin1Char(' ');
                signatureQuery += QStringView(m_pool).sliced(w.offset, w.length);
            }
        }
        // A plain word that cleaned to nothing leaves a phrase without words, which must not
        // become a term.
        if (term.count > 0 && m_phrases[size_t(term.first)].count > 0)
            m_terms.push_back(term);
        if (!term.negated && alternatives && !ignoreAccents)
            addAlternatives(term, allPrefix);
    }
    if (plainEmptyOrRepeated) {
        m_terms.clear();
        m_alternatives.clear();
        return;
    }
    m_never = false;
    // Needs the finished term list, as the endings store term and phrase indexes.
    indexEndings();
    m_anyNegated = std::any_of(m_terms.begin(), m_terms.end(), [](const Term &t) { return t.negated; });
    if (!ignoreAccents) {
        const ClueMatcher bits(signatureQuery, true);
        m_required = bits.requiredSignature();
        m_requiredDetail = bits.requiredDetail();
        m_requiredWhole = bits.requiredWhole();
    }
}

// Each alternative's words are whole words (or prefixes) of a match, as the plain clue test's
// words are: what that test requires of them holds.
void ExtendedClueMatcher::addAlternatives(const Term &term, bool allPrefix)
{
    // Leaving a group out costs no correctness: it only helps to rule clues out early, and
    // matches() still tests the term.
    if (size_t(term.count) > maxCheckedAlternatives)
        return;
    std::vector<SignatureOption> group;
    for (int a = 0; a < term.count; ++a) {
        const Phrase &p = m_phrases[size_t(term.first + a)];
        QString q = allPrefix ? QStringLiteral("+") : QString();
        for (int k = 0; k < p.count; ++k) {
            const Word &w = m_words[size_t(p.first + k)];
            q += QLatin1Char(' ');
            q += QStringView(m_pool).sliced(w.offset, w.length);
        }
        const ClueMatcher bits(q, true);
        // A clue may match through this alternative without showing any bit, so the group as a
        // whole could refuse nothing.
        if (bits.requiredSignature() == 0 && bits.requiredDetail() == 0)
            return;
        group.push_back(
            SignatureOption{bits.requiredSignature(), bits.requiredDetail(), bits.requiredWhole()});
    }
    if (!group.empty())
        m_alternatives.push_back(std::move(group));
}

void ExtendedClueMatcher::indexEndings()
{
    for (size_t t = 0; t < m_terms.size(); ++t) {
        const Term &term = m_terms[t];
        for (int a = 0; a < term.count; ++a) {
            const int phrase = term.first + a;
            const Phrase &p = m_phrases[size_t(phrase)];
            if (p.count == 0)
                continue;
            // Only the last word is indexed. By the time the walk reaches it, the phrase's earlier
            // words are already stored and can be compared.
            const Word &w = m_words[size_t(p.first + p.count - 1)];
            quint64 h = hashStart;
            for (int i = 0; i < w.length; ++i)
                h = WordHashStep(h, m_pool.at(w.offset + i).unicode());
            m_endings.push_back(Ending{EndingKey(h, w.length, w.prefix), phrase, int(t)});
            if (w.prefix)
                m_prefixLengths.push_back(w.length);
        }
    }
    // Sorted for the binary search in matches(). Equal keys are normal, as when several phrases
    // end in the same word.
    std::sort(m_endings.begin(), m_endings.end(),
              [](const Ending &a, const Ending &b) { return a.key < b.key; });
    std::sort(m_prefixLengths.begin(), m_prefixLengths.end());
    // Each length once, in ascending order: matches() passes through the list with a single
    // iterator and does one lookup per length.
    m_prefixLengths.erase(std::unique(m_prefixLengths.begin(), m_prefixLengths.end()), m_prefixLengths.end());
}

bool ExtendedClueMatcher::phraseAt(const Phrase &p, const CleanWords &words, int at) const
{
    if (at + p.count > int(words.words.size()))
        return false;
    for (int k = 0; k < p.count; ++k) {
        const Word &w = m_words[size_t(p.first + k)];
        const CleanWords::Span &s = words.words[at + k];
        // The prefix TEA accepts TEAM, 4 letters against 3; as a whole word it needs exactly 3.
        if (s.length < w.length || (!w.prefix && s.length != w.length))
            return false;
        if (!std::equal(words.chars.data() + s.offset, words.chars.data() + s.offset + w.length,
                        reinterpret_cast<const char16_t *>(m_pool.constData()) + w.offset))
            return false;
    }
    return true;
}

bool ExtendedClueMatcher::matches(QStringView clue, int *steps) const
{
    int work = 0;
    // The destructor hands over the count on every way out, early returns included.
    struct Count {
        int *steps;
        const int &work;
        ~Count()
        {
            if (steps != nullptr)
                *steps = work;
        }
    } count{steps, work};
    if (m_never)
        return false;
    const QStringView v = TrimText(clue);
    if (v.isEmpty())
        return false;
    // A term is found at the word that ends the first of its phrases the clue holds, so the walk
    // ends at a negated term found, or once every term is found when none is negated.
    CleanWords words;
    QVarLengthArray<bool, 16> found(qsizetype(m_terms.size()), false);
    qsizetype missing = found.size();
    bool refused = false;
    ForEachWord(v, [&](const char16_t *b, const char16_t *e) {
        const int offset = int(words.chars.size());
        AppendClean(b, e, m_ignoreAccents, words.chars);
        const int length = int(words.chars.size()) - offset;
        // An empty word is not recorded, so the words around it count as adjacent. Returning false
        // lets the walk go on.
        if (length == 0)
            return false;
        words.words.append(CleanWords::Span{offset, length});
        const int last = int(words.words.size()) - 1;
        const auto findEndings = [&](quint64 key) {
            ++work;
            auto at = std::lower_bound(m_endings.begin(), m_endings.end(), key,
                                       [](const Ending &e, quint64 k) { return e.key < k; });
            // Equal keys make an ending only a candidate, because different words can share a
            // hash; phraseAt() decides.
            for (; at != m_endings.end() && at->key == key; ++at) {
                ++work;
                const qsizetype t = at->term;
                if (found[t])
                    continue;
                const Phrase &p = m_phrases[size_t(at->phrase)];
                // A phrase of three words ending at index 4 starts at 4 + 1 - 3 = 2. The first
                // test keeps the start from going below 0.
                if (last + 1 >= p.count && phraseAt(p, words, last + 1 - p.count)) {
                    found[t] = true;
                    --missing;
                    refused = refused || m_terms[size_t(t)].negated;
                }
            }
        };
        // Taken only after the word was appended, since appending may move the buffer.
        const char16_t *chars = words.chars.data() + offset;
        quint64 h = hashStart;
        auto prefix = m_prefixLengths.begin();
        for (int i = 0; i < length; ++i) {
            h = WordHashStep(h, chars[i]);
            // For TEAM and the lengths 2 and 5, a lookup is made after TE; the iterator then waits
            // at 5, which this word never reaches.
            if (prefix != m_prefixLengths.end() && *prefix == i + 1) {
                findEndings(EndingKey(h, i + 1, true));
                ++prefix;
            }
        }
        findEndings(EndingKey(h, length, false));
        // With a negated term in the query the walk cannot stop at success, because a later word
        // might still be the refused one.
        return refused || (missing == 0 && !m_anyNegated);
    });
    if (refused)
        return false;
    for (size_t t = 0; t < m_terms.size(); ++t) {
        // A negated term fails when found, any other when not found.
        if (found[qsizetype(t)] == m_terms[t].negated)
            return false;
    }
    return true;
}
