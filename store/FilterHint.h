#pragma once

#include "common/Matchers.h"

#include <QStringView>
#include <QtGlobal>

#include <algorithm>
#include <variant>
#include <vector>

// What a question asks of the values a table keeps per record, one check object a kind of kept
// value. Each check reads one field's values of its kind and tells whether a record with them may
// belong to an answer; the sweep over a lane, the scan of a length bucket and the reads by slot all
// ask the same object. A check never rules out a record the question accepts.

// The text's length, kept in a byte: 255 for any longer, which says "look at the text".
struct LengthCheck {
    static constexpr quint8 Beyond = 255;
    int field = -1;
    qsizetype length = 0;

    quint8 kept() const { return quint8(std::min<qsizetype>(length, Beyond)); }
    bool passes(quint8 keptLength) const { return keptLength == kept(); }
    // A text longer than the byte tells, read in full.
    bool passesText(qsizetype textLength) const { return textLength == length; }
};

// The text's first four characters upper-cased (TextHead): the bytes of `mask` must be `head`'s.
struct HeadCheck {
    int field = -1;
    quint32 head = 0;
    quint32 mask = 0;

    bool passes(quint32 textHead) const;
    // On the first byte of a head alone: a necessary condition for passes().
    bool firstPasses(quint8 first) const;
};

// Bits the kept clue values of a field must hold: its ClueSignature, ClueDetailSignature and
// ClueWholeSignature (0: that value is not asked).
struct ClueBitsCheck {
    int field = -1;
    quint64 signature = 0;
    quint64 detail = 0;
    quint64 whole = 0;

    bool signaturePasses(quint64 v) const { return (v & signature) == signature; }
    bool detailPasses(quint64 v) const { return (v & detail) == detail; }
    bool wholePasses(quint64 v) const { return (v & whole) == whole; }
};

// Groups of alternatives a clue must hold one of each: an alternative holds when the field's three
// kept clue values hold all of its bits. A group with an alternative that asks nothing is left out.
struct ClueOptionsCheck {
    struct Option {
        quint64 signature = 0;
        quint64 detail = 0;
        quint64 whole = 0;
        bool holds(quint64 s, quint64 d, quint64 w) const
        {
            return (s & signature) == signature && (d & detail) == detail && (w & whole) == whole;
        }
    };
    int field = -1;
    std::vector<std::vector<Option>> groups;

    bool passes(quint64 signature, quint64 detail, quint64 whole) const;
    bool asksWhole() const;
};

// What the field's AnagramKey must hold: the letters A-Z of `key`, and with `count` its number of
// letters too (see AnagramKeyFits); and no letter A-Z outside `allowed`.
struct AnagramCheck {
    int field = -1;
    quint64 key = 0;
    bool count = true;
    quint32 allowed = 0x3FFFFFFu;

    bool passes(quint64 recordKey) const;
    // On a key folded for a lane (AnagramLaneKey): a necessary condition for passes().
    bool lanePasses(quint32 laneKey) const;
};

// The field's letters (QChar::isLetter; digits and the rest are not): at least `min`, at most `max`
// when that is not -1, the first upper-cased `first` and the last (as FoldLetter reads it with
// accents counted) `last` where they are Latin-1 and not 0, and with `sameEnds` a first and a last
// letter that are not both known, A to Z and different (see TextLetters, TextLastLetter).
struct LettersCheck {
    int field = -1;
    int min = 0;
    int max = -1;
    char16_t first = 0;
    char16_t last = 0;
    bool sameEnds = false;

    bool passes(quint16 letters, quint8 lastLetter) const;
    // Whether it asks anything at all, and whether it reads the last letters.
    bool tells() const { return min > 0 || max >= 0 || first != 0 || last != 0 || sameEnds; }
    bool readsLast() const { return last != 0 || sameEnds; }
};

using LaneCheck =
    std::variant<LengthCheck, HeadCheck, ClueBitsCheck, ClueOptionsCheck, AnagramCheck, LettersCheck>;

// What a record filter promises before a pass: it accepts no record that one of its checks rules
// out. Such records are skipped without asking it. At most one check of a kind.
struct FilterHint {
    std::vector<LaneCheck> checks;
    // The filter accepts every record the checks let through whose field of the length check is
    // shorter than 255 characters and starts with a character above blank: the pass may take those
    // without asking it.
    bool decides = false;

    // The check of a kind, or null.
    template <typename C> const C *find() const
    {
        for (const LaneCheck &c : checks) {
            if (const C *found = std::get_if<C>(&c))
                return found;
        }
        return nullptr;
    }
    // Adds a check unless one of its kind is there: leaving a check out never loses a record.
    template <typename C> void add(C check)
    {
        if (!find<C>())
            checks.push_back(std::move(check));
    }
    bool isEmpty() const { return checks.empty(); }
};

// The letters of a text as a letters pre-check reads them: their number up to 254 in the low
// byte (255: more, or a character beyond the 16-bit range, so nothing is known), the first one
// upper-cased in the high byte (0 when it is beyond Latin-1 or there is none).
quint16 TextLetters(QStringView text);
// Whether a text whose TextLetters are `letters` cannot pass the hint's letters pre-check.
inline bool LettersRuleOut(quint16 letters, int minLetters, int maxLetters, char16_t first)
{
    const int count = letters & 0xFF;
    if (count == 0xFF)
        return false;
    if (count < minLetters || (maxLetters >= 0 && count > maxLetters))
        return true;
    const char16_t known = char16_t(letters >> 8);
    return first != 0 && known != 0 && known != first;
}

// The last letter of a text as FoldLetter gives it with accents counted, when it is a Latin-1
// character; 0 when it is not or there is none.
quint8 TextLastLetter(QStringView text);
// Whether a text whose TextLastLetter is `last` cannot end with the letter `want` (0: any).
inline bool LastLetterRulesOut(quint8 last, char16_t want)
{
    return want != 0 && last != 0 && last != want;
}

// Whether a text whose TextLetters are `letters` and whose TextLastLetter is `last` surely starts
// and ends with different letters. Only A to Z are compared: the two are read by different rules
// beyond them.
inline bool EndsDiffer(quint16 letters, quint8 last)
{
    const char16_t first = char16_t(letters >> 8);
    return (letters & 0xFF) != 0xFF && first >= u'A' && first <= u'Z' && last >= 'A' && last <= 'Z' &&
           first != last;
}

// The first four characters of `text` upper-cased, one byte each from the lowest; a byte is 0
// past the end of the text or where the upper-cased character is beyond Latin-1.
quint32 TextHead(QStringView text);

// Whether a text whose head is `head` cannot hold `want` in the bytes of `mask`. A head starting
// with a blank or control character proves nothing, nor does a byte it does not know (0).
inline bool HeadRulesOut(quint32 head, quint32 want, quint32 mask)
{
    if ((head & 0xFFu) <= 0x20u)
        return false;
    quint32 known = 0;
    for (int i = 0; i < 4; ++i) {
        if (head & (0xFFu << (8 * i)))
            known |= 0xFFu << (8 * i);
    }
    return ((head ^ want) & mask & known) != 0;
}

// Whether HeadRulesOut would on the first byte of a head alone: a necessary condition for it.
inline bool FirstRulesOut(quint8 first, quint32 want, quint32 mask)
{
    return first > 0x20u && ((first ^ want) & mask & 0xFFu) != 0;
}

// An AnagramKey folded into 32 bits for a lane: the letters A-Z, and their number up to 63 (63
// for any more). The six bits shared by the other letters are left out.
inline quint32 AnagramLaneKey(quint64 key)
{
    return quint32(key & 0x3FFFFFFu) | quint32(std::min<quint64>(key >> 32, 63)) << 26;
}
// Whether a value whose folded key is `key` can match a query whose folded required key is
// `required`: a necessary condition for AnagramKeyFits on the keys unfolded.
inline bool AnagramLaneFits(quint32 key, quint32 required)
{
    return (key >> 26) == (required >> 26) && (key & required) == required;
}
// The same on the letters A-Z alone, for a question whose number of letters the key cannot tell.
inline bool AnagramLaneHolds(quint32 key, quint32 required)
{
    return (key & required & 0x3FFFFFFu) == (required & 0x3FFFFFFu);
}

inline bool HeadCheck::passes(quint32 textHead) const
{
    return !HeadRulesOut(textHead, head, mask);
}

inline bool HeadCheck::firstPasses(quint8 first) const
{
    return !FirstRulesOut(first, head, mask);
}

inline bool ClueOptionsCheck::passes(quint64 signature, quint64 detail, quint64 whole) const
{
    for (const auto &group : groups) {
        if (!std::any_of(group.begin(), group.end(),
                         [&](const Option &o) { return o.holds(signature, detail, whole); }))
            return false;
    }
    return true;
}

inline bool ClueOptionsCheck::asksWhole() const
{
    return std::any_of(groups.begin(), groups.end(), [](const auto &group) {
        return std::any_of(group.begin(), group.end(), [](const Option &o) { return o.whole != 0; });
    });
}

inline bool AnagramCheck::passes(quint64 recordKey) const
{
    const quint32 banned = ~allowed & 0x3FFFFFFu;
    if ((recordKey & banned) != 0)
        return false;
    return count ? AnagramKeyFits(recordKey, key) : (recordKey & key & 0x3FFFFFFu) == (key & 0x3FFFFFFu);
}

inline bool AnagramCheck::lanePasses(quint32 laneKey) const
{
    const quint32 required = AnagramLaneKey(key);
    const quint32 banned = ~allowed & 0x3FFFFFFu;
    return (count ? AnagramLaneFits(laneKey, required) : AnagramLaneHolds(laneKey, required)) &
           ((laneKey & banned) == 0);
}

inline bool LettersCheck::passes(quint16 letters, quint8 lastLetter) const
{
    return !LettersRuleOut(letters, min, max, first) && !LastLetterRulesOut(lastLetter, last) &&
           !(sameEnds && EndsDiffer(letters, lastLetter));
}
