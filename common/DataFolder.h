#pragma once

#include <QString>

// Where the program keeps its table, index files, histories and placement file. The program
// folder serves whenever it can be written (a build, an unpacked or portable copy) or already
// holds a table (a read-only copy keeps using it); an installed program, whose folder is neither,
// keeps them in the user's data folder instead.
enum class TDataFolderKind {
    Program,         // the program folder, writable
    ProgramReadOnly, // the program folder, not writable but holding a table
    User,            // the user's data folder
};

TDataFolderKind ChooseDataFolder(bool programFolderWritable, bool programFolderHasTable);

// A folder counts as writable when the process may write to it and its permission bits allow
// some writer: a folder marked read-only stays read-only for the superuser as well.
bool FolderIsWritable(const QString &folder);

struct TDataFolder {
    TDataFolderKind kind;
    QString dir; // ends with "/"
};

// Looks at programDir and picks the folder; userDataDir is used only when the program folder
// cannot serve. Creates nothing.
TDataFolder DecideDataFolder(const QString &programDir, const QString &userDataDir);

// The first existing file among programDir + name and the shared data folder of an installed
// program (programDir + "../share/kwirdel/" + name); programDir + name when neither exists.
QString FindProgramFile(const QString &programDir, const QString &name);

// The words for a first sample table: the WordNet folder when it holds its noun data, else the
// word list shipped with the program; empty when there is neither.
QString SampleWordSource(const QString &programDir, const QString &wordNetDir);

inline const QString WordListFileName = QStringLiteral("words.txt");
inline const QString HelpFileName = QStringLiteral("help.htm");
