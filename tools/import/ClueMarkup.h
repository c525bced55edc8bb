#pragma once

#include <QString>
#include <QStringView>

// Clue texts that carry a little HTML, as puzzle files may: the text a reader sees.

// The text of a named HTML entity ("eacute" gives "é", "rsquo" "’"); empty for a name it does
// not know.
QString HtmlEntity(QStringView name);

// The text with the character references (&amp;, &#233;, &#xE9;, &eacute;) decoded; a reference
// it does not know stays as it stands.
QString DecodeEntities(QStringView text);

// The text with the tags of inline HTML (<b>, <i>, <em>, <span …>, <br/> and their kind) taken
// out and the references then decoded. Anything else between angle brackets stays, so that
// "x < y" or "<3" reads as written.
QString MarkupText(QStringView text);
