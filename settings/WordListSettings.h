#pragma once

#include <QList>
#include <QString>

class TProfileFile;

// The word lists searched besides the user's own table, kept in the stored settings in the
// section [Word lists]: Count=N, then FileN, NameN, OnN and MinScoreN for each list in the order
// of priority, counted from 1. The own table is never one of them.

struct WordList {
    QString file; // as stored: relative to the data folder, or absolute
    QString name;
    bool on = true;
    int minScore = 0; // 0: every record
    bool operator==(const WordList &) const = default;
};

inline const QString WordListsSection = QStringLiteral("Word lists");
// Where new list tables are made, inside the data folder.
inline const QString WordListsFolderName = QStringLiteral("lists");

// The lists of the section, in order. A list without a file is passed over; what cannot be read
// takes its default (the file's base name, on, every record). Never throws.
QList<WordList> ReadWordLists(const TProfileFile &file);
QList<WordList> ReadWordLists(const QString &settingsFile);

// Replaces the whole section with the lists; other sections stay as they are.
void WriteWordLists(TProfileFile &file, const QList<WordList> &lists);
// The same on the file, read afresh under its lock so that keys another process saved meanwhile
// survive. Throws EWriteError when the file cannot be written.
void SaveWordLists(const QString &settingsFile, const QList<WordList> &lists);

// The path a stored file stands for: a relative one lies in the data folder.
QString ResolveWordListFile(const QString &dataFolder, const QString &file);
// How a list's path is stored: relative to the data folder when inside it, else absolute.
QString StoredWordListFile(const QString &dataFolder, const QString &path);
