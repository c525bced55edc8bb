#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The query histories and their files: UTF-8 without a byte-order mark, CR LF after every item.
// Reading accepts CR LF, a lone CR or a lone LF as a line end, stops at the first zero byte and
// reads a byte that does not belong to valid UTF-8 as its Latin-1 character.

QStringList DecodeHistory(const QByteArray &bytes);
QByteArray EncodeHistory(const QStringList &items);

// Reads a history file; false (and no items) when it cannot be read.
bool ReadHistoryFile(const QString &path, QStringList &items);
// Replaces a history file whole, through a temporary file renamed over it, so a failed write
// leaves the old file as it was; a file that already holds these bytes is left alone. False when
// it could not be written.
bool WriteHistoryFile(const QString &path, const QStringList &items);

// True when the query should be appended: its key (upper-cased, trimmed) is not empty and no
// stored item, upper-cased and trimmed, equals it.
bool HistoryNeedsQuery(const QStringList &items, const QString &query);
