/*
 * Tests whether a word's letters can be rearranged to satisfy an anagram query with required
 * letters, optional letters in parentheses, wildcards, vowel, consonant and set slots, and an open
 * gap. The constructor parses the query once into sorted letter counts, slots and length limits,
 * and throws EPatternError on a malformed one. matches then folds a word into letters and hands
 * them to matchesLetters, which subtracts the required letters and fits the rest to slots by
 * bipartite matching. The letter masks and WordLetterBits share one bit layout, so a word can be
 * compared with a query by bits.
 */
#include "common/ExtendedAnagram.h"

#include "common/LetterFold.h"

#include <QVarLengthArray>

#include <algorithm>

using namespace PatternParse;

namespace {

const QString subject = QStringLiteral("Anagram");
constexpr qsizetype wordBuffer = 256;

inline quint32 LetterBit(char16_t c)
{
    // A is bit 0, so C gives 4. A letter outside A to Z gives no bit, so the masks say nothing
    // about it and the full count has to decide.
    return c >= u'A' && c <= u'Z' ? quint32(1) << (c - u'A') : 0;
}

// Slots given to letters, each letter taking at most its capacity; slots are matched one by one along
// augmenting paths, which never take a slot from a letter without giving it another.
struct SlotMatching {
    int slotCount = 0;
    int letters = 0;
    QVarLengthArray<int, 256> slotLetter; // the letter a slot holds, or -1
    QVarLengthArray<int, 256> used;       // slots per letter
    QVarLengthArray<int, 256> capacity;   // per letter
    QVarLengthArray<char, 256> seen;      // letters visited by one search
};

} // namespace

ExtendedAnagramMatcher::ExtendedAnagramMatcher(QStringView query, bool ignoreAccents)
    : m_ignoreAccents(ignoreAccents)
{
    int optional = 0;
    qsizetype openParen = -1;
    qsizetype lettersInParen = 0;
    // m_counts stays sorted by letter with one entry per letter, since matchesLetters walks it in
    // step with the sorted word. A letter may have both counts: A(A) gives one required and one
    // optional A.
    auto addLetter = [&](char16_t c, bool inParen) {
        auto at = std::lower_bound(m_counts.begin(), m_counts.end(), c,
                                   [](const Count &k, char16_t l) { return k.letter < l; });
        if (at == m_counts.end() || at->letter != c)
            at = m_counts.insert(at, Count{c, 0, 0});
        if (inParen) {
            ++at->optional;
            ++optional;
        } else {
            ++at->required;
            ++m_required;
            m_requiredBits |= LetterBit(c);
        }
    };
    // Runs after the item is added, so exactly MaxLetters still passes. The reported position
    // counts from 1.
    auto checkSize = [&](qsizetype i) {
        if (m_required + int(m_slots.size()) + m_wild + optional > MaxLetters)
            throw EPatternError(subject, QStringLiteral("more than %1 letters").arg(MaxLetters), i + 1);
    };
    for (qsizetype i = 0; i < query.size(); ++i) {
        const char16_t c = query[i].unicode();
        if (IsSkipped(c))
            continue;
        const bool inParen = openParen >= 0;
        if (c == u'(') {
            if (inParen)
                throw EPatternError(subject, QStringLiteral("'(' inside parentheses"), i + 1);
            openParen = i;
            lettersInParen = 0;
            continue;
        }
        if (c == u')') {
            if (!inParen)
                throw EPatternError(subject, QStringLiteral("')' has no '(' before it"), i + 1);
            if (lettersInParen == 0)
                throw EPatternError(subject,
                                    Quoted(query.sliced(openParen, i - openParen + 1)) +
                                        QStringLiteral(" holds no letter"),
                                    openParen + 1);
            openParen = -1;
            continue;
        }
        char16_t f[MaxFoldedLetters];
        const int k = FoldLetter(c, ignoreAccents, f);
        // One character may fold to several letters, and each is counted separately.
        if (k > 0) {
            for (int j = 0; j < k; ++j)
                addLetter(f[j], inParen);
            // This also grows outside parentheses, which does no harm because '(' sets it back to
            // zero.
            lettersInParen += k;
            checkSize(i);
            continue;
        }
        if (inParen)
            throw EPatternError(
                subject, Quoted(query.sliced(i, 1)) + QStringLiteral(" cannot stand in parentheses"), i + 1);
        switch (c) {
        case u'*':
        case u'?':
            ++m_wild;
            break;
        case u'@':
            m_slots.push_back(Slot{Kind::Vowel, 0, 0, false});
            break;
        case u'#':
            m_slots.push_back(Slot{Kind::Consonant, 0, 0, false});
            break;
        case u'%':
            m_gap = true;
            break;
        case u'[': {
            bool negated = false;
            const int first = int(m_ranges.size());
            const qsizetype next = ReadSet(query, i, ignoreAccents, subject, m_ranges, negated);
            // The slot keeps an index and a count instead of a pointer, because later sets append
            // to m_ranges and may move its storage.
            m_slots.push_back(Slot{Kind::Set, first, int(m_ranges.size()) - first, negated});
            // The loop's own ++i then resumes at next.
            i = next - 1;
            break;
        }
        case u']':
            throw EPatternError(subject, QStringLiteral("']' has no '[' before it"), i + 1);
        default:
            throw EPatternError(subject, Quoted(query.sliced(i, 1)) + QStringLiteral(" is not a letter"),
                                i + 1);
        }
        checkSize(i);
    }
    if (openParen >= 0)
        throw EPatternError(subject, QStringLiteral("'(' is not closed"), openParen + 1);
    // Wildcards and slots must each be filled, so they count towards the minimum; optional letters
    // raise just the maximum. AB(C)* gives 3 and 4. With a gap, -1 stands for no upper limit.
    m_min = m_required + int(m_slots.size()) + m_wild;
    m_max = m_gap ? -1 : m_min + optional;
    // A query with no items, such as one of skipped characters alone, has a maximum of 0 and
    // matches nothing.
    m_canMatch = m_gap || m_max > 0;
    // Only the query's own letters fill a match when nothing else may.
    if (!m_gap && m_wild == 0 && m_slots.empty()) {
        m_allowedBits = 0;
        for (const Count &k : m_counts)
            m_allowedBits |= LetterBit(k.letter);
    }
}

bool ExtendedAnagramMatcher::slotAccepts(const Slot &s, char16_t c) const
{
    switch (s.kind) {
    case Kind::Vowel:
        return IsVowelLetter(c);
    case Kind::Consonant:
        return IsConsonantLetter(c);
    case Kind::Set:
        // Comparing with negated flips the answer for a negated set.
        return InRanges(m_ranges.data() + s.first, s.count, c) != s.negated;
    }
    return false;
}

namespace {

// Finds a letter for slot s, moving other slots along where needed.
template <typename Accepts> bool Augment(SlotMatching &m, int s, const Accepts &accepts)
{
    // Tries each letter the slot accepts: a free place is taken at once, otherwise a slot holding
    // that letter is asked to move on. With a vowel slot on A and a new slot that takes only A,
    // the word AE moves the vowel slot to E and gives A to the new one. On failure no assignment
    // has changed.
    for (int l = 0; l < m.letters; ++l) {
        if (m.seen[l] || !accepts(s, l))
            continue;
        // Marked before recursing, so that a chain of moves cannot return to this letter and the
        // depth is bounded by the number of distinct letters.
        m.seen[l] = 1;
        if (m.used[l] < m.capacity[l]) {
            ++m.used[l];
            m.slotLetter[s] = l;
            return true;
        }
        for (int t = 0; t < m.slotCount; ++t) {
            // t moves to another letter and s takes its place.
            if (m.slotLetter[t] == l && Augment(m, t, accepts)) {
                // used[l] stays as it is, since one slot left the letter and another took it.
                m.slotLetter[s] = l;
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool ExtendedAnagramMatcher::matchesLetters(char16_t *w, int n) const
{
    // An empty word fails even where the minimum is 0, as for (A) or a lone %.
    if (n == 0 || n < m_min || (m_max >= 0 && n > m_max))
        return false;
    // Reorders the caller's buffer. Equal letters become neighbours and follow the order of
    // m_counts, so one pass over both is enough.
    std::sort(w, w + n);
    // The word's distinct letters with what is left of them after the required ones, and how many of
    // those must go to slotCount or wildcards because the optional letters cannot take them.
    QVarLengthArray<char16_t, 256> letter;
    QVarLengthArray<int, 256> left;
    QVarLengthArray<int, 256> least;
    auto count = m_counts.begin();
    int leastTotal = 0;
    for (int i = 0; i < n;) {
        int j = i;
        while (j < n && w[j] == w[i])
            ++j;
        const char16_t c = w[i];
        int required = 0;
        int optional = 0;
        // Entries below c are letters the word lacks, which fails the word if they are required
        // and is skipped if they are optional. The entry equal to c is consumed here too, so count
        // never steps back.
        for (; count != m_counts.end() && count->letter <= c; ++count) {
            if (count->letter < c) {
                if (count->required > 0)
                    return false;
                continue;
            }
            required = count->required;
            optional = count->optional;
        }
        const int rest = j - i - required;
        if (rest < 0)
            return false;
        if (rest > 0) {
            letter.append(c);
            left.append(rest);
            // For A(A)* and the word AAA, two A's are left after the required one and the optional
            // one takes a single A, so one must go to the wildcard. A gap can absorb any surplus,
            // so then nothing is forced.
            const int must = m_gap ? 0 : std::max(0, rest - optional);
            least.append(must);
            leastTotal += must;
        }
        i = j;
    }
    // Entries after the word's last letter are also missing from it.
    for (; count != m_counts.end(); ++count) {
        if (count->required > 0)
            return false;
    }
    const int spare = n - m_required;
    const int slotCount = int(m_slots.size());
    if (slotCount + m_wild > spare)
        return false;
    // Without slots the wildcards alone must take the forced letters. Wildcards still free take
    // letters the optional ones would otherwise have held, and the length test has shown there are
    // enough.
    if (slotCount == 0)
        return leastTotal <= m_wild;

    SlotMatching m;
    m.slotCount = slotCount;
    m.letters = int(letter.size());
    m.slotLetter.resize(slotCount);
    std::fill(m.slotLetter.begin(), m.slotLetter.end(), -1);
    m.used.resize(m.letters);
    std::fill(m.used.begin(), m.used.end(), 0);
    m.capacity.resize(m.letters);
    m.seen.resize(m.letters);
    const auto accepts = [&](int s, int l) { return slotAccepts(m_slots[size_t(s)], letter[l]); };
    // First as many slotCount as can go to the letters the optional ones cannot take, then the rest of
    // the slotCount anywhere: each search only adds to a letter's slotCount, so the first count stays.
    for (int l = 0; l < m.letters; ++l)
        m.capacity[l] = least[l];
    int fromLeast = 0;
    if (leastTotal > 0) {
        for (int s = 0; s < slotCount; ++s) {
            // Each search needs fresh marks, because a letter that was a dead end earlier may be
            // reachable for another slot.
            std::fill(m.seen.begin(), m.seen.end(), 0);
            fromLeast += Augment(m, s, accepts) ? 1 : 0;
        }
    }
    // Forced letters that no slot could take fall to the wildcards, one each.
    if (leastTotal - fromLeast > m_wild)
        return false;
    // left is never below least, so the places already taken stay within the raised capacity.
    for (int l = 0; l < m.letters; ++l)
        m.capacity[l] = left[l];
    for (int s = 0; s < slotCount; ++s) {
        // Slots filled in the first round keep a letter, though a later search may move them to
        // another one.
        if (m.slotLetter[s] >= 0)
            continue;
        std::fill(m.seen.begin(), m.seen.end(), 0);
        if (!Augment(m, s, accepts))
            return false;
    }
    return true;
}

bool ExtendedAnagramMatcher::matches(QStringView storedWord) const
{
    if (!m_canMatch)
        return false;
    // A character gives one letter, up to three when accents are ignored.
    if (storedWord.size() * (m_ignoreAccents ? MaxFoldedLetters : 1) < m_min)
        return false;
    char16_t buffer[wordBuffer];
    // The returned length can exceed the buffer; it then gives the size for a second, complete run
    // on the heap.
    const qsizetype n = WriteLetters(storedWord, m_ignoreAccents, buffer, wordBuffer);
    if (n <= wordBuffer)
        return matchesLetters(buffer, int(n));
    QVarLengthArray<char16_t, 1> longer(n);
    WriteLetters(storedWord, m_ignoreAccents, longer.data(), n);
    return matchesLetters(longer.data(), int(n));
}

quint32 WordLetterBits(QStringView word, bool ignoreAccents)
{
    // Repeats and order vanish: ACT and CATTA both give bits 0, 2 and 19. For a comparison with a
    // matcher's masks, ignoreAccents has to be the same on both sides.
    quint32 bits = 0;
    char16_t f[MaxFoldedLetters];
    for (const QChar ch : word) {
        const int k = FoldLetter(ch.unicode(), ignoreAccents, f);
        for (int i = 0; i < k; ++i)
            bits |= LetterBit(f[i]);
    }
    return bits;
}

bool UsesExtendedAnagramSyntax(QStringView query)
{
    char16_t f[MaxFoldedLetters];
    for (const QChar ch : query) {
        const char16_t c = ch.unicode();
        // These signs alone do not call for this matcher: ORE* returns false, while ORE(S) returns
        // true at the parenthesis.
        if (c == u'*' || c == u'?' || IsSkipped(c))
            continue;
        // Any other sign, and a character that is no letter, which only this matcher reports.
        if (FoldLetter(c, false, f) == 0)
            return true;
    }
    return false;
}
