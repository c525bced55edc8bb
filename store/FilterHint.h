#pragma once

#include <QStringView>
#include <QtGlobal>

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
    // None whose field `anagramField` has an AnagramKey that AnagramKeyFits rules out.
    int anagramField = -1;
    quint64 anagramKey = 0;
};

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
