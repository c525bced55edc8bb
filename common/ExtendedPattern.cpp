/*
 * Parses a word pattern into elements that each take one letter, cut into segments wherever a gap
 * occurs, and tests stored words against them. The constructor does all the parsing and throws on
 * a pattern it cannot read; the matching methods only read what it built. matches() turns the word
 * into letters and matchesLetters() picks the route: without a gap, one placement by placeFixed();
 * with a gap, the check in restFits(), followed by the backtracking of matchFrom() when the
 * pattern has variables. Variable bindings travel through these calls as an array of nine letters
 * in which 0 means unbound.
 */
#include "common/ExtendedPattern.h"

#include "common/LetterFold.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

using namespace PatternParse;

namespace {

const QString subject = QStringLiteral("Pattern");
// One slot for each digit 1 to 9; digit d uses slot d - 1.
constexpr int variables = 9;
constexpr qsizetype wordBuffer = 256;

} // namespace

ExtendedPatternMatcher::ExtendedPatternMatcher(QStringView pattern, bool ignoreAccents)
    : m_ignoreAccents(ignoreAccents)
{
    int segmentStart = 0;
    auto add = [&](Element e, qsizetype at) {
        // Checked before the push, so there are at most 40 sets and a set's number fits the quint8
        // in Element. Positions in errors count from 1.
        if (m_elements.size() == MaxPositions)
            throw EPatternError(subject, QStringLiteral("more than %1 positions").arg(MaxPositions), at + 1);
        m_elements.push_back(e);
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const char16_t c = pattern[i].unicode();
        if (IsSkipped(c)) {
            ++i;
            continue;
        }
        switch (c) {
        case u'%':
            // "%%" is one gap.
            if (!m_hasGap || segmentStart != int(m_elements.size())) {
                // The first gap closes a segment even when it is empty, so the front segment
                // always stands for the start of the word: "%A%" gives an empty segment, then A,
                // then an empty one.
                m_segments.push_back(Segment{segmentStart, int(m_elements.size()) - segmentStart, false});
                segmentStart = int(m_elements.size());
            }
            m_hasGap = true;
            ++i;
            continue;
        case u'*':
        case u'?':
            add(Element{Kind::Any, 0, 0}, i);
            ++i;
            continue;
        case u'@':
            add(Element{Kind::Vowel, 0, 0}, i);
            ++i;
            continue;
        case u'#':
            add(Element{Kind::Consonant, 0, 0}, i);
            ++i;
            continue;
        case u'[': {
            bool negated = false;
            const int first = int(m_ranges.size());
            const qsizetype next = ReadSet(pattern, i, ignoreAccents, subject, m_ranges, negated);
            // The element takes m_sets.size() as its index, so it must be added before the set
            // itself is pushed.
            add(Element{Kind::Set, quint8(m_sets.size()), 0}, i);
            m_sets.push_back(Set{first, int(m_ranges.size()) - first, negated});
            i = next;
            continue;
        }
        case u']':
            throw EPatternError(subject, QStringLiteral("']' has no '[' before it"), i + 1);
        case u'(':
        case u')':
            ++i;
            continue;
        default:
            break;
        }
        if (c >= u'1' && c <= u'9') {
            add(Element{Kind::Variable, quint8(c - u'1'), 0}, i);
            m_hasVariable = true;
            ++i;
            continue;
        }
        char16_t f[2];
        const int k = FoldLetter(c, ignoreAccents, f);
        if (k == 0)
            throw EPatternError(subject, Quoted(pattern.sliced(i, 1)) + QStringLiteral(" is not a letter"),
                                i + 1);
        // With accents ignored ß becomes two elements, S and S, and uses up two positions.
        for (int j = 0; j < k; ++j)
            add(Element{Kind::Letter, 0, f[j]}, i);
        ++i;
    }
    // Closes the run after the last gap, which is empty when the pattern ends in %. There is thus
    // always one segment, and at least two once a gap occurs.
    m_segments.push_back(Segment{segmentStart, int(m_elements.size()) - segmentStart, false});
    for (Segment &s : m_segments) {
        for (int j = 0; j < s.count; ++j)
            s.hasVariable = s.hasVariable || m_elements[size_t(s.first + j)].kind == Kind::Variable;
    }
    // True for a pattern such as "()", where every character was skipped; "%" alone is not empty.
    m_empty = m_elements.empty() && !m_hasGap;
    // Each element takes exactly one letter, so "A?B" has 3 as minimum and maximum, while "A%B?"
    // has the minimum 3 and no maximum.
    m_min = int(m_elements.size());
    m_max = m_hasGap ? -1 : m_min;
    // The head ends at the first element that is not a fixed letter or at the first gap: "AB?C%D"
    // gives the head AB and the tail D.
    for (int j = 0; j < m_segments.front().count && m_elements[size_t(j)].kind == Kind::Letter; ++j)
        m_head.append(QChar(m_elements[size_t(j)].letter));
    const Segment &last = m_segments.back();
    int tail = last.count;
    while (tail > 0 && m_elements[size_t(last.first + tail - 1)].kind == Kind::Letter)
        --tail;
    for (int j = tail; j < last.count; ++j)
        m_tail.append(QChar(m_elements[size_t(last.first + j)].letter));
    // An empty first or last segment leaves that end of the word open, so "1%1" has the same ends
    // and "%1" does not. The test also keeps front() and back() off an empty vector, as "%" would
    // give.
    if (m_segments.front().count > 0 && last.count > 0) {
        const Element &a = m_elements.front();
        const Element &z = m_elements.back();
        m_sameEnds = a.kind == Kind::Variable && z.kind == Kind::Variable && a.index == z.index;
    }
}

// Variables pass here because their letter depends on the bindings, which placeFixed() and
// findSegment() compare themselves.
bool ExtendedPatternMatcher::accepts(const Element &e, char16_t c) const
{
    switch (e.kind) {
    case Kind::Letter:
        return c == e.letter;
    case Kind::Any:
    case Kind::Variable:
    case Kind::Gap:
        return true;
    case Kind::Vowel:
        return IsVowelLetter(c);
    case Kind::Consonant:
        return !IsVowelLetter(c);
    case Kind::Set: {
        const Set &s = m_sets[e.index];
        return InRanges(m_ranges.data() + s.first, s.count, c) != s.negated;
    }
    }
    return false;
}

// Places count elements on w[0..count), binding the variables they meet in `bound` (0 = unbound).
bool ExtendedPatternMatcher::placeFixed(const Element *e, int count, const char16_t *w, char16_t *bound) const
{
    // A failure part way leaves the bindings already made in `bound`, so matchFrom() passes a copy
    // for each place it tries.
    for (int i = 0; i < count; ++i) {
        const char16_t c = w[i];
        if (e[i].kind != Kind::Variable) {
            if (!accepts(e[i], c))
                return false;
            continue;
        }
        const int v = e[i].index;
        if (bound[v] != 0) {
            if (bound[v] != c)
                return false;
            continue;
        }
        // A new variable may not take a letter that another one holds: for 1221 the word ABBA
        // binds 1 to A and 2 to B, while AAAA fails at its second letter.
        for (int u = 0; u < variables; ++u) {
            if (bound[u] == c)
                return false;
        }
        bound[v] = c;
    }
    return true;
}

// The first position from `from` on where the segment fits, variables taken as any letter unless
// bound; -1 when there is none before the letters the later segments need.
int ExtendedPatternMatcher::findSegment(const Segment &s, const char16_t *w, int n, int from,
                                        const char16_t *bound) const
{
    const Element *e = m_elements.data() + s.first;
    for (int p = from; p + s.count <= n; ++p) {
        int i = 0;
        for (; i < s.count; ++i) {
            const Element &el = e[i];
            // An unbound variable also passes on a letter that another variable holds, and two
            // uses of it need not agree here; placeFixed() settles both.
            if (el.kind == Kind::Variable) {
                if (bound != nullptr && bound[el.index] != 0 && bound[el.index] != w[p + i])
                    break;
            } else if (!accepts(el, w[p + i])) {
                break;
            }
        }
        if (i == s.count)
            return p;
    }
    return -1;
}

// Segments from `segment` on placed at or after w[at]; the first is anchored at the start, the last at
// the end. Only a segment that binds a new variable is tried at more than its first fitting place, and
// only at places that bind differently from every earlier one: a later place with the same bindings
// leaves less room and nothing else.
bool ExtendedPatternMatcher::matchFrom(int segment, const char16_t *w, int n, int at, char16_t *bound) const
{
    const Segment &s = m_segments[size_t(segment)];
    const Element *e = m_elements.data() + s.first;
    const int lastSegment = int(m_segments.size()) - 1;
    char16_t b[variables];
    if (segment == 0 || segment == lastSegment) {
        // The last segment has a single possible place. When p < at, its letters would overlap
        // those already given to earlier segments.
        const int p = segment == 0 ? 0 : n - s.count;
        if (p < at || p + s.count > n)
            return false;
        std::memcpy(b, bound, sizeof b);
        if (!placeFixed(e, s.count, w + p, b))
            return false;
        return segment == lastSegment || matchFrom(segment + 1, w, n, p + s.count, b);
    }
    bool binds = false;
    for (int i = 0; i < s.count && !binds; ++i)
        binds = e[i].kind == Kind::Variable && bound[e[i].index] == 0;
    // restFits() is looser than the real test, so when it fails no choice of bindings can succeed
    // and the search is cut short.
    if (binds && !restFits(segment, w, n, at, bound))
        return false;
    for (int p = at; p + s.count <= n; ++p) {
        p = findSegment(s, w, n, p, bound);
        if (p < 0)
            return false;
        std::memcpy(b, bound, sizeof b);
        if (!placeFixed(e, s.count, w + p, b))
            continue;
        // With nothing new to bind, the earliest fit leaves the most room for the rest, so its
        // result is final, failure included.
        if (!binds)
            return matchFrom(segment + 1, w, n, p + s.count, b);
        // For a middle segment 12 on ABAB, place 0 binds A and B, place 1 binds B and A, and place
        // 2 repeats the bindings of place 0 and is skipped.
        bool tried = false;
        for (int q = at; q < p && !tried; ++q) {
            char16_t earlier[variables];
            std::memcpy(earlier, bound, sizeof earlier);
            tried = placeFixed(e, s.count, w + q, earlier) && std::memcmp(earlier, b, sizeof b) == 0;
        }
        if (!tried && matchFrom(segment + 1, w, n, p + s.count, b))
            return true;
    }
    return false;
}

// Whether the segments from `segment` on fit at or after w[at] with the bindings so far, the unbound
// variables taken as any letter. Placing each at its first fitting place decides it.
bool ExtendedPatternMatcher::restFits(int segment, const char16_t *w, int n, int at,
                                      const char16_t *bound) const
{
    const int lastSegment = int(m_segments.size()) - 1;
    const Segment &last = m_segments.back();
    if (segment == 0) {
        // Giving the segment's own length as the word length leaves 0 as the only place to try.
        // The word must have that many letters, which matchesLetters() checks beforehand.
        if (findSegment(m_segments.front(), w, m_segments.front().count, 0, bound) != 0)
            return false;
        at = m_segments.front().count;
        segment = 1;
    }
    for (int k = segment; k < lastSegment; ++k) {
        // The letters of the last segment are held back, so a middle segment cannot use them.
        const int p = findSegment(m_segments[size_t(k)], w, n - last.count, at, bound);
        if (p < 0)
            return false;
        at = p + m_segments[size_t(k)].count;
    }
    return at <= n - last.count && findSegment(last, w, n, n - last.count, bound) == n - last.count;
}

bool ExtendedPatternMatcher::matchesLetters(const char16_t *w, int n) const
{
    char16_t bound[variables] = {};
    if (!m_hasGap)
        return n == m_min && placeFixed(m_elements.data(), m_min, w, bound);
    // The length test comes first because restFits() reads letters without checking for a short
    // word. It also stops "AB%BA" from matching ABA by sharing the B.
    if (n < m_min || !restFits(0, w, n, 0, bound))
        return false;
    // Without variables restFits() has already decided the match; with them it was only a filter.
    return !m_hasVariable || matchFrom(0, w, n, 0, bound);
}

bool ExtendedPatternMatcher::matches(QStringView storedWord) const
{
    if (m_empty)
        return false;
    // A character gives at most one letter, two when accents are ignored.
    if (storedWord.size() * (m_ignoreAccents ? 2 : 1) < m_min)
        return false;
    char16_t buffer[wordBuffer];
    const qsizetype n = WriteLetters(storedWord, m_ignoreAccents, buffer, wordBuffer);
    // WriteLetters() returns the full count even when the buffer is too short, so n is the exact
    // size for the second pass.
    if (n <= wordBuffer)
        return matchesLetters(buffer, int(n));
    QVarLengthArray<char16_t, 1> longer(n);
    WriteLetters(storedWord, m_ignoreAccents, longer.data(), n);
    return matchesLetters(longer.data(), int(n));
}
