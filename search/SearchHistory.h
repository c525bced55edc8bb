#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QComboBox;

// The query histories and their files: UTF-8 without a byte-order mark, CR LF after every item.
// Reading accepts CR LF, a lone CR or a lone LF as a line end, stops at the first zero byte and
// reads a byte that does not belong to valid UTF-8 as its Latin-1 character.

QStringList DecodeHistory(const QByteArray &bytes);
QByteArray EncodeHistory(const QStringList &items);

// Reads a history file; false (and no items) when it cannot be read.
bool ReadHistoryFile(const QString &path, QStringList &items);
// Replaces a history file whole, through a temporary file renamed over it, so a failed write
// leaves the old file as it was; a file that already holds these bytes is left alone. A link in
// its place is replaced, never written through, and the file takes the permission bits of the word
// table beside it. False when it could not be written.
bool WriteHistoryFile(const QString &path, const QStringList &items);

// True when the query should be appended: its key (upper-cased, trimmed) is not empty and no
// stored item, upper-cased and trimmed, equals it.
bool HistoryNeedsQuery(const QStringList &items, const QString &query);

// Appends the input's text to its drop-down list when the history needs it, the input keeping its
// text; returns the list's items.
QStringList RememberInput(QComboBox &box);

// One history file and what this run knows of it. A file that this run has not read (its loading
// was skipped, or it could not be read) is never shrunk: every save writes what the file held
// when it was first needed, followed by the list's items it lacks.
class THistoryFile {
public:
    explicit THistoryFile(const QString &path) : path_(path) {}
    const QString &path() const { return path_; }

    // Reads the file into items; false (and no items) when it cannot be read.
    bool load(QStringList &items);
    // Writes the list; false when the file could not be written, or could not be read for a save
    // that needs what it holds (it is then left as it was).
    bool save(const QStringList &items);

private:
    QString path_;
    bool known_ = false; // the file's items are in the list or in kept_
    QStringList kept_;   // the file's items when it was first read for a save
};
