#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Bytes of a word list or WordNet file to text. UTF-8 is the norm; a byte that does not start a
// valid UTF-8 sequence is taken as the Latin-1 character of that byte, so old 8-bit lists load
// without losing a character.
QString DecodeUtf8OrLatin1(QByteArrayView bytes);

// The byte-order mark a file starts with.
enum class TextBom { None, Utf8, Utf16LE, Utf16BE };
TextBom DetectBom(QByteArrayView bytes);
int BomLength(TextBom bom);

// Trims U+0000..U+0020 from both ends (and nothing else), then normalises to NFC.
QString CleanText(QStringView text);

// Cuts a text to at most max characters without splitting a surrogate pair; true when cut.
bool CutText(QString &text, int max);
