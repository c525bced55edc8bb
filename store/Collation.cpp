/*
 * Compares texts held as UTF-16 or as either of two one-byte forms, by bringing each character to
 * UTF-16 and looking up its weights. The tables are built at the first use and only read
 * afterwards. The key functions pack four characters into an integer, so that a caller can compare
 * numbers first and needs the full comparison only when they are equal. A further character type
 * needs its own Code and PrimaryOf overloads and its lines among the instantiations at the end.
 */
#include "store/Collation.h"

#include "store/NarrowText.h"

#include <QString>

#include <algorithm>
#include <array>
#include <memory>

namespace {

// One entry for every 16-bit code, so a char16_t index cannot run past the end. The two large
// tables take 128 KiB each.
struct Tables {
    std::array<quint16, 65536> primary{};
    std::array<quint16, 65536> secondary{};
    std::array<quint16, 256> narrowPrimary{};  // of NarrowText bytes on the usual page
    std::array<quint16, 256> centralPrimary{}; // on the second page

    Tables()
    {
        for (int c = 0; c < 65536; ++c) {
            const QChar ch(static_cast<char16_t>(c));
            // Surrogates and unassigned points keep their own code: they only need a stable order.
            QChar base = ch;
            // Follows the first character of each decomposition down to the base letter, so é
            // gives e. The depth limit and the test for a character that yields itself keep the
            // loop finite.
            for (int depth = 0; depth < 4; ++depth) {
                const QString dec = base.decomposition();
                if (dec.isEmpty() || dec.at(0) == base)
                    break;
                base = dec.at(0);
            }
            primary[c] = base.toUpper().unicode();
            secondary[c] = ch.toUpper().unicode();
        }
        // Needs the primary table complete, so it has to come after the loop above.
        for (int byte = 0; byte < 256; ++byte) {
            narrowPrimary[byte] = primary[NarrowText::Decode(char(byte))];
            centralPrimary[byte] = primary[NarrowText::DecodeCentral(uchar(byte))];
        }
    }
};

const Tables &tables()
{
    // The language runs this initialisation once, even when several threads arrive here together.
    static const std::unique_ptr<Tables> t = std::make_unique<Tables>();
    return *t;
}

inline char16_t Code(char16_t c)
{
    return c;
}

inline char16_t Code(char c)
{
    return NarrowText::Decode(c);
}

inline char16_t Code(char8_t c)
{
    return NarrowText::DecodeCentral(c);
}

inline quint16 PrimaryOf(const Tables &t, char16_t c)
{
    return t.primary[c];
}

inline quint16 PrimaryOf(const Tables &t, char c)
{
    // The cast matters where char is signed: a byte above 127 would otherwise become a negative
    // index.
    return t.narrowPrimary[uchar(c)];
}

inline quint16 PrimaryOf(const Tables &t, char8_t c)
{
    return t.centralPrimary[c];
}

} // namespace

namespace Collation {

quint16 primary(char16_t c)
{
    return tables().primary[c];
}

quint16 secondary(char16_t c)
{
    return tables().secondary[c];
}

// A first-level difference decides at once, even after an accent difference: "éa" comes before
// "eb". Accents count only between texts of equal length that agree on the first level, so "e"
// comes before "é", while "E" and "e" are equal.
template <typename A, typename B> int compareFolded(const A *a, qsizetype na, const B *b, qsizetype nb)
{
    const Tables &t = tables();
    const qsizetype n = std::min(na, nb);
    int second = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = Code(a[i]);
        const char16_t cb = Code(b[i]);
        if (ca == cb)
            continue;
        const quint16 pa = t.primary[ca];
        const quint16 pb = t.primary[cb];
        if (pa != pb)
            return pa < pb ? -1 : 1;
        // Only the first accent difference is remembered; later ones cannot overrule it.
        if (second == 0) {
            const quint16 sa = t.secondary[ca];
            const quint16 sb = t.secondary[cb];
            if (sa != sb)
                second = sa < sb ? -1 : 1;
        }
    }
    // Length is tested before the remembered accent, so "é" comes before "ea".
    if (na != nb)
        return na < nb ? -1 : 1;
    return second;
}

// Compares the decoded codes, not the stored bytes, so texts of different forms can be compared.
// Capitals come before small letters, "B" before "a", and a text comes before its own extensions.
template <typename A, typename B> int compareExact(const A *a, qsizetype na, const B *b, qsizetype nb)
{
    const qsizetype n = std::min(na, nb);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = Code(a[i]);
        const char16_t cb = Code(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (na != nb)
        return na < nb ? -1 : 1;
    return 0;
}

// "ab" from 0 gives 0x0041004200000000: the weights of A and B, then two zeros for the missing
// characters. A start at or past the end gives 0; it must not be negative.
template <typename A> quint64 foldedKey(const A *a, qsizetype n, qsizetype from)
{
    const Tables &t = tables();
    quint64 key = 0;
    for (qsizetype at = from; at < from + KeyChars; ++at)
        key = (key << 16) | (at < n ? PrimaryOf(t, a[at]) : 0u);
    return key;
}

// Built like foldedKey but from the decoded codes, to agree with compareExact: "ab" gives
// 0x0061006200000000.
template <typename A> quint64 exactKey(const A *a, qsizetype n, qsizetype from)
{
    quint64 key = 0;
    for (qsizetype at = from; at < from + KeyChars; ++at)
        key = (key << 16) | (at < n ? quint16(Code(a[at])) : 0u);
    return key;
}

// The template bodies are visible only here, so each type and pair that other code uses must be
// instantiated in this place or it will not link.
#define KW_COLLATION_KEYS(A)                                                                                 \
    template quint64 foldedKey<A>(const A *, qsizetype, qsizetype);                                          \
    template quint64 exactKey<A>(const A *, qsizetype, qsizetype);
KW_COLLATION_KEYS(char16_t)
KW_COLLATION_KEYS(char)
KW_COLLATION_KEYS(char8_t)
#undef KW_COLLATION_KEYS

#define KW_COLLATION_PAIR(A, B)                                                                              \
    template int compareFolded<A, B>(const A *, qsizetype, const B *, qsizetype);                            \
    template int compareExact<A, B>(const A *, qsizetype, const B *, qsizetype);
KW_COLLATION_PAIR(char16_t, char16_t)
KW_COLLATION_PAIR(char16_t, char)
KW_COLLATION_PAIR(char16_t, char8_t)
KW_COLLATION_PAIR(char, char16_t)
KW_COLLATION_PAIR(char, char)
KW_COLLATION_PAIR(char, char8_t)
KW_COLLATION_PAIR(char8_t, char16_t)
KW_COLLATION_PAIR(char8_t, char)
KW_COLLATION_PAIR(char8_t, char8_t)
#undef KW_COLLATION_PAIR

} // namespace Collation
