/*
 * Turns clue text with inline HTML into plain text in two passes: MarkupText takes out the tags,
 * then DecodeEntities resolves the character references in what is left. Each reference goes
 * through Referenced, which reads a number itself and has HtmlEntity look a name up in the table.
 * Along that path an empty string means "not known", and the decoder answers it by keeping the
 * characters as written, so a malformed reference is no error.
 */
#include "tools/import/ClueMarkup.h"

#include <QRegularExpression>

#include <utility>

namespace {

// The entities clues use: the XML five, the accented Latin letters, typographic punctuation.
constexpr std::pair<const char16_t *, char32_t> kEntities[] = {
    {u"amp", U'&'},     {u"lt", U'<'},       {u"gt", U'>'},      {u"quot", U'"'},    {u"apos", U'\''},
    {u"nbsp", 0xA0},    {u"iexcl", 0xA1},    {u"cent", 0xA2},    {u"pound", 0xA3},   {u"yen", 0xA5},
    {u"sect", 0xA7},    {u"copy", 0xA9},     {u"laquo", 0xAB},   {u"reg", 0xAE},     {u"deg", 0xB0},
    {u"plusmn", 0xB1},  {u"sup2", 0xB2},     {u"sup3", 0xB3},    {u"micro", 0xB5},   {u"para", 0xB6},
    {u"middot", 0xB7},  {u"raquo", 0xBB},    {u"frac14", 0xBC},  {u"frac12", 0xBD},  {u"frac34", 0xBE},
    {u"iquest", 0xBF},  {u"Agrave", 0xC0},   {u"Aacute", 0xC1},  {u"Acirc", 0xC2},   {u"Atilde", 0xC3},
    {u"Auml", 0xC4},    {u"Aring", 0xC5},    {u"AElig", 0xC6},   {u"Ccedil", 0xC7},  {u"Egrave", 0xC8},
    {u"Eacute", 0xC9},  {u"Ecirc", 0xCA},    {u"Euml", 0xCB},    {u"Igrave", 0xCC},  {u"Iacute", 0xCD},
    {u"Icirc", 0xCE},   {u"Iuml", 0xCF},     {u"Ntilde", 0xD1},  {u"Ograve", 0xD2},  {u"Oacute", 0xD3},
    {u"Ocirc", 0xD4},   {u"Otilde", 0xD5},   {u"Ouml", 0xD6},    {u"times", 0xD7},   {u"Oslash", 0xD8},
    {u"Ugrave", 0xD9},  {u"Uacute", 0xDA},   {u"Ucirc", 0xDB},   {u"Uuml", 0xDC},    {u"szlig", 0xDF},
    {u"agrave", 0xE0},  {u"aacute", 0xE1},   {u"acirc", 0xE2},   {u"atilde", 0xE3},  {u"auml", 0xE4},
    {u"aring", 0xE5},   {u"aelig", 0xE6},    {u"ccedil", 0xE7},  {u"egrave", 0xE8},  {u"eacute", 0xE9},
    {u"ecirc", 0xEA},   {u"euml", 0xEB},     {u"igrave", 0xEC},  {u"iacute", 0xED},  {u"icirc", 0xEE},
    {u"iuml", 0xEF},    {u"ntilde", 0xF1},   {u"ograve", 0xF2},  {u"oacute", 0xF3},  {u"ocirc", 0xF4},
    {u"otilde", 0xF5},  {u"ouml", 0xF6},     {u"divide", 0xF7},  {u"oslash", 0xF8},  {u"ugrave", 0xF9},
    {u"uacute", 0xFA},  {u"ucirc", 0xFB},    {u"uuml", 0xFC},    {u"yuml", 0xFF},    {u"OElig", 0x152},
    {u"oelig", 0x153},  {u"ndash", 0x2013},  {u"mdash", 0x2014}, {u"lsquo", 0x2018}, {u"rsquo", 0x2019},
    {u"sbquo", 0x201A}, {u"ldquo", 0x201C},  {u"rdquo", 0x201D}, {u"bdquo", 0x201E}, {u"dagger", 0x2020},
    {u"bull", 0x2022},  {u"hellip", 0x2026}, {u"prime", 0x2032}, {u"Prime", 0x2033}, {u"euro", 0x20AC},
    {u"trade", 0x2122},
};

QString FromCodePoint(char32_t code)
{
    // The count of 1 is needed because code is a single value without a terminator. A code above
    // U+FFFF comes out as two QChars, a surrogate pair.
    return QString::fromUcs4(&code, 1);
}

// The text a reference stands for, without its "&" and ";"; empty when it names nothing.
QString Referenced(QStringView name)
{
    if (name.startsWith(u'#')) {
        bool ok = false;
        const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
        // "#233" is read from index 1 as decimal and "#xE9" from index 2 as hexadecimal, both
        // giving 0xE9. A bare "#" or "#x" leaves nothing to read, which clears ok.
        const uint code = name.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        // No NUL, surrogate or number beyond Unicode comes out of a clue.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString();
        return FromCodePoint(char32_t(code));
    }
    return HtmlEntity(name);
}

} // namespace

QString HtmlEntity(QStringView name)
{
    // Case counts: "Eacute" and "eacute", or "prime" and "Prime", are different characters.
    for (const auto &[entity, code] : kEntities) {
        if (name == QStringView(entity))
            return FromCodePoint(code);
    }
    return QString();
}

QString DecodeEntities(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    QString out;
    // Enough for any result: the shortest references, such as "&lt;", take four QChars and decode
    // to at most two.
    out.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype amp = text.indexOf(u'&', at);
        if (amp < 0)
            break;
        out += text.sliced(at, amp - at);
        // In "&eacute;" the semicolon is 7 after the "&", leaving a name of six. The limit of 10
        // admits names of up to nine, which covers "#x10FFFF". A missing semicolon (-1) or an
        // empty name fails the first test.
        const qsizetype semicolon = text.indexOf(u';', amp + 1);
        // Names are short; a lone "&" is text.
        const QString decoded = semicolon > amp + 1 && semicolon - amp <= 10
                                    ? Referenced(text.sliced(amp + 1, semicolon - amp - 1))
                                    : QString();
        if (decoded.isEmpty()) {
            // Only the "&" is passed over, so a reference inside the rejected stretch is still
            // found: "R&D &amp; B" first tries "D &amp", then decodes "&amp;".
            out += u'&';
            at = amp + 1;
        } else {
            // The decoded text is not scanned again, so "&amp;lt;" gives "&lt;" and not "<".
            out += decoded;
            at = semicolon + 1;
        }
    }
    out += text.sliced(at);
    return out;
}

QString MarkupText(QStringView text)
{
    static const QRegularExpression lineBreak(QStringLiteral("<\\s*br\\s*/?\\s*>"),
                                              QRegularExpression::CaseInsensitiveOption);
    // After the name must come a blank, a "/" or the ">", so "<bold>" is not taken for "<b>".
    static const QRegularExpression tag(
        QStringLiteral("<\\s*/?\\s*(?:b|i|u|s|em|strong|sup|sub|small|big|span|font|strike|del|ins|mark|"
                       "p|div|a)(?:\\s[^<>]*)?/?\\s*>"),
        QRegularExpression::CaseInsensitiveOption);
    QString plain = text.toString();
    if (plain.contains(u'<')) {
        // A break leaves a blank to keep "one<br>two" apart; other tags leave nothing, so
        // "H<sub>2</sub>O" reads "H2O".
        plain.replace(lineBreak, QStringLiteral(" "));
        plain.replace(tag, QString());
    }
    // Decoding comes last so that "&lt;b&gt;" ends as the visible text "<b>" instead of being
    // removed as a tag.
    return DecodeEntities(plain);
}
