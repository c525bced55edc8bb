#include "common/ExtendedPattern.h"

#include "common/LetterFold.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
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
        char16_t f[MaxFoldedLetters];
        const int k = FoldLetter(c, ignoreAccents, f);
        if (k == 0)
            throw EPatternError(subject, Quoted(pattern.sliced(i, 1)) + QStringLiteral(" is not a letter"),
                                i + 1);
        for (int j = 0; j < k; ++j)
            add(Element{Kind::Letter, 0, f[j]}, i);
        ++i;
    }
    m_segments.push_back(Segment{segmentStart, int(m_elements.size()) - segmentStart, false});
    for (Segment &s : m_segments) {
        for (int j = 0; j < s.count; ++j)
            s.hasVariable = s.hasVariable || m_elements[size_t(s.first + j)].kind == Kind::Variable;
    }
    const auto variablesOf = [&](const Segment &s) {
        quint16 mask = 0;
        for (int j = 0; j < s.count; ++j) {
            const Element &e = m_elements[size_t(s.first + j)];
            if (e.kind == Kind::Variable)
                mask |= quint16(1u << e.index);
        }
        return mask;
    };
    m_laterVariables.assign(m_segments.size(), 0);
    for (size_t k = m_segments.size() - 1; k-- > 1;)
        m_laterVariables[k] = quint16(m_laterVariables[k + 1] | variablesOf(m_segments[k]));
    m_anchoredVariables = quint16(variablesOf(m_segments.front()) | variablesOf(m_segments.back()));
    m_empty = m_elements.empty() && !m_hasGap;
    m_min = int(m_elements.size());
    m_max = m_hasGap ? -1 : m_min;
    for (int j = 0; j < m_segments.front().count && m_elements[size_t(j)].kind == Kind::Letter; ++j)
        m_head.append(QChar(m_elements[size_t(j)].letter));
    const Segment &last = m_segments.back();
    int tail = last.count;
    while (tail > 0 && m_elements[size_t(last.first + tail - 1)].kind == Kind::Letter)
        --tail;
    for (int j = tail; j < last.count; ++j)
        m_tail.append(QChar(m_elements[size_t(last.first + j)].letter));
    if (m_segments.front().count > 0 && last.count > 0) {
        const Element &a = m_elements.front();
        const Element &z = m_elements.back();
        m_sameEnds = a.kind == Kind::Variable && z.kind == Kind::Variable && a.index == z.index;
    }
}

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
        return IsConsonantLetter(c);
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

// The first position from `from` on where the segment fits within w[0..end) by itself: with the
// variables bound so far, and its unbound ones bound as it goes; -1 when there is none.
int ExtendedPatternMatcher::findSegment(const Segment &s, const char16_t *w, int end, int from,
                                        const char16_t *bound) const
{
    const Element *e = m_elements.data() + s.first;
    char16_t b[variables];
    for (int p = from; p + s.count <= end; ++p) {
        std::memcpy(b, bound, sizeof b);
        if (placeFixed(e, s.count, w + p, b))
            return p;
    }
    return -1;
}

// What one word's search between the two anchored segments keeps: the letters, the room the
// middle segments have, and the states already found to lead nowhere.
struct ExtendedPatternMatcher::Search {
    // A state: the next middle segment, where it may start, the letters of the variables it or a
    // later one names, and the letters of the other bound variables that later letters could
    // collide with. Nothing else decides whether the rest fits.
    struct State {
        quint16 segment = 0;
        quint16 at = 0;
        std::array<char16_t, variables> named{};
        std::array<char16_t, variables> taken{}; // sorted, 0 after the last
        bool operator==(const State &) const = default;
    };

    const char16_t *w = nullptr;
    int end = 0; // where the last segment starts
    int steps = 0;
    // Open addressing; a state is kept only once it failed. On the stack for the usual few.
    QVarLengthArray<State, 256> failed;
    QVarLengthArray<bool, 256> used;
    int count = 0;

    static size_t Hash(const State &s)
    {
        quint64 h = quint64(s.segment) << 16 | s.at;
        for (int v = 0; v < variables; ++v)
            h = (h ^ (quint64(s.named[size_t(v)]) << 16 | s.taken[size_t(v)])) * 0x9E3779B97F4A7C15ull;
        return size_t(h ^ (h >> 29));
    }
    bool known(const State &s) const
    {
        if (failed.isEmpty())
            return false;
        const size_t mask = size_t(failed.size()) - 1;
        for (size_t i = Hash(s) & mask; used[qsizetype(i)]; i = (i + 1) & mask) {
            if (failed[qsizetype(i)] == s)
                return true;
        }
        return false;
    }
    void remember(const State &s)
    {
        if (2 * (count + 1) > failed.size()) {
            const QVarLengthArray<State, 256> old = failed;
            const QVarLengthArray<bool, 256> oldUsed = used;
            const qsizetype size = std::max<qsizetype>(64, failed.size() * 2);
            failed.resize(size);
            used.resize(size);
            std::fill(used.begin(), used.end(), false);
            count = 0;
            for (qsizetype i = 0; i < old.size(); ++i) {
                if (oldUsed[i])
                    remember(old[i]);
            }
        }
        const size_t mask = size_t(failed.size()) - 1;
        size_t i = Hash(s) & mask;
        while (used[qsizetype(i)])
            i = (i + 1) & mask;
        failed[qsizetype(i)] = s;
        used[qsizetype(i)] = true;
        ++count;
    }

    Search(const char16_t *word, int middleEnd) : w(word), end(middleEnd) {}
};

// Whether the middle segments from `segment` on fit from w[at] on with the bindings so far, the
// unbound variables taken as any letter: each at its first fitting place decides it.
bool ExtendedPatternMatcher::restFits(int segment, Search &s, int at, const char16_t *bound) const
{
    const int lastSegment = int(m_segments.size()) - 1;
    for (int k = segment; k < lastSegment; ++k) {
        const int p = findSegment(m_segments[size_t(k)], s.w, s.end, at, bound);
        s.steps += 1 + std::max(0, p - at);
        if (p < 0)
            return false;
        at = p + m_segments[size_t(k)].count;
    }
    return true;
}

// Whether the variables first bound from `segment` on can still get letters of their own: as many
// distinct letters as they are must lie ahead, apart from the letters already taken.
bool ExtendedPatternMatcher::lettersSuffice(int segment, Search &s, int at, const char16_t *bound) const
{
    int unbound = 0;
    for (int v = 0; v < variables; ++v)
        unbound += (m_laterVariables[size_t(segment)] >> v & 1) && bound[v] == 0 ? 1 : 0;
    if (unbound == 0)
        return true;
    QVarLengthArray<char16_t, 64> distinct;
    for (int p = at; p < s.end && distinct.size() < unbound; ++p) {
        const char16_t c = s.w[p];
        ++s.steps;
        if (std::find(bound, bound + variables, c) != bound + variables ||
            std::find(distinct.begin(), distinct.end(), c) != distinct.end())
            continue;
        distinct.append(c);
    }
    return distinct.size() >= unbound;
}

// The middle segments from `segment` on placed from w[at] on. A segment that binds no new
// variable takes its first fitting place, which leaves the most room; one that does is tried at
// each place that binds differently from the places before it. A state that failed once is not
// searched again, so the work is bounded by the states a word can reach.
bool ExtendedPatternMatcher::placeMiddle(int segment, Search &s, int at, const char16_t *bound) const
{
    ++s.steps;
    bool newLater = false;
    for (int v = 0; v < variables && !newLater; ++v)
        newLater = (m_laterVariables[size_t(segment)] >> v & 1) && bound[v] == 0;
    // With nothing left to bind, each segment's first fitting place is the best one.
    if (!newLater)
        return restFits(segment, s, at, bound);
    if (!restFits(segment, s, at, bound) || !lettersSuffice(segment, s, at, bound))
        return false;
    const Segment &seg = m_segments[size_t(segment)];
    const Element *e = m_elements.data() + seg.first;
    bool binds = false;
    for (int i = 0; i < seg.count && !binds; ++i)
        binds = e[i].kind == Kind::Variable && bound[e[i].index] == 0;
    char16_t b[variables];
    if (!binds) {
        for (int p = at;; ++p) {
            p = findSegment(seg, s.w, s.end, p, bound);
            if (p < 0)
                return false;
            std::memcpy(b, bound, sizeof b);
            if (placeFixed(e, seg.count, s.w + p, b))
                return placeMiddle(segment + 1, s, p + seg.count, b);
        }
    }
    Search::State state;
    state.segment = quint16(segment);
    state.at = quint16(at);
    const quint16 later = m_laterVariables[size_t(segment)];
    for (int v = 0; v < variables; ++v) {
        if (later >> v & 1)
            state.named[size_t(v)] = bound[v];
    }
    {
        // Only letters still ahead can collide with a later variable's.
        int taken = 0;
        for (int v = 0; v < variables; ++v) {
            const char16_t c = bound[v];
            if (c == 0 || (later >> v & 1) || m_anchoredVariables >> v & 1)
                continue;
            if (std::find(s.w + at, s.w + s.end, c) != s.w + s.end)
                state.taken[size_t(taken++)] = c;
        }
        std::sort(state.taken.begin(), state.taken.begin() + taken);
    }
    if (s.known(state))
        return false;
    QVarLengthArray<std::array<char16_t, variables>, 16> tried;
    for (int p = at;; ++p) {
        p = findSegment(seg, s.w, s.end, p, bound);
        s.steps += 1;
        if (p < 0)
            break;
        std::memcpy(b, bound, sizeof b);
        if (!placeFixed(e, seg.count, s.w + p, b))
            continue;
        std::array<char16_t, variables> binding;
        std::copy(b, b + variables, binding.begin());
        if (std::find(tried.begin(), tried.end(), binding) != tried.end())
            continue;
        tried.append(binding);
        if (placeMiddle(segment + 1, s, p + seg.count, b))
            return true;
    }
    s.remember(state);
    return false;
}

bool ExtendedPatternMatcher::matchesLetters(const char16_t *w, int n, int *steps) const
{
    char16_t bound[variables] = {};
    if (!m_hasGap)
        return n == m_min && placeFixed(m_elements.data(), m_min, w, bound);
    if (n < m_min)
        return false;
    // The segments before the first gap and after the last have one place each: placed first,
    // their variables are known before anything is searched.
    const Segment &first = m_segments.front();
    const Segment &last = m_segments.back();
    if (!placeFixed(m_elements.data() + first.first, first.count, w, bound) ||
        !placeFixed(m_elements.data() + last.first, last.count, w + n - last.count, bound))
        return false;
    if (m_segments.size() == 2)
        return true;
    Search s(w, n - last.count);
    const bool found = placeMiddle(1, s, first.count, bound);
    if (steps != nullptr)
        *steps = s.steps;
    return found;
}

bool ExtendedPatternMatcher::matches(QStringView storedWord, int *steps) const
{
    if (steps != nullptr)
        *steps = 0;
    if (m_empty)
        return false;
    // A character gives one letter, up to three when accents are ignored.
    if (storedWord.size() * (m_ignoreAccents ? MaxFoldedLetters : 1) < m_min)
        return false;
    char16_t buffer[wordBuffer];
    const qsizetype n = WriteLetters(storedWord, m_ignoreAccents, buffer, wordBuffer);
    if (n <= wordBuffer)
        return matchesLetters(buffer, int(n), steps);
    QVarLengthArray<char16_t, 1> longer(n);
    WriteLetters(storedWord, m_ignoreAccents, longer.data(), n);
    return matchesLetters(longer.data(), int(n), steps);
}
