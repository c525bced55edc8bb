#pragma once

#include <QStringView>
#include <QtGlobal>

#include <vector>

// What a record filter promises before a pass: it accepts no record whose field `signatureField`
// has a kept signature lacking a bit of `required` or a ClueDetailSignature lacking a bit of
// `detailRequired`, nor one whose field `lengthField` is not `length` characters long, nor one
// whose field `headField` has a kept head (see TextHead) that HeadRulesOut. Such records are
// skipped without calling it.
struct FilterHint {
    int signatureField = -1;
    quint64 required = 0;
    int lengthField = -1;
    qsizetype length = 0;
    int headField = -1;
    quint32 head = 0;
    quint32 headMask = 0;
    quint64 detailRequired = 0;
    struct ClueOption {
        quint64 required = 0;
        quint64 detailRequired = 0;
        quint64 wholeRequired = 0;
    };
    // None whose field `anagramField` has an AnagramKey that AnagramKeyFits rules out; with
    // `anagramCount` off only the letters A-Z the key must hold are checked, not their number.
    int anagramField = -1;
    quint64 anagramKey = 0;
    bool anagramCount = true;
    // Nor one whose AnagramKey holds a letter A-Z outside `anagramAllowed`.
    quint32 anagramAllowed = 0x3FFFFFFu;
    // None whose field `lettersField` holds fewer than `minLetters` letters (QChar::isLetter;
    // digits and the rest are not), more than `maxLetters` when that is not -1, or whose first
    // letter upper-cased is a Latin-1 character other than `firstLetter` when that is not 0.
    int lettersField = -1;
    int minLetters = 0;
    int maxLetters = -1;
    char16_t firstLetter = 0;
    // Nor one whose last letter (as FoldLetter reads it with accents counted) is a Latin-1
    // character other than `lastLetter` when that is not 0.
    char16_t lastLetter = 0;
    // Nor one whose field `signatureField` has, for a group of `anyOf`, kept signatures that hold
    // no option of it (an option holds when its signature, ClueDetailSignature and
    // ClueWholeSignature hold all of its bits). Last, so that the positional forms of the older
    // members stay as they were.
    std::vector<std::vector<ClueOption>> anyOf;
    // Nor, with `sameEnds`, one whose field `lettersField` has a first and a last letter that are
    // both known, both A to Z, and differ (see EndsDiffer).
    bool sameEnds = false;
    // Nor one whose field `signatureField` has a ClueWholeSignature lacking a bit of
    // `wholeRequired`.
    quint64 wholeRequired = 0;
    // With `decides`, the filter accepts every record the checks above let through whose field
    // `lengthField` is shorter than 255 characters and starts with a character above blank: the
    // pass may take those without calling it.
    bool decides = false;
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
