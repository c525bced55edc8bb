#pragma once

#include <QString>

// Where the program keeps its table, index files, histories and placement file. The program
// folder serves when it already holds a table (a read-only copy keeps using it) or can be written
// (a build, an unpacked or portable copy); an installed program keeps them in the user's data
// folder instead. An installed program is one whose folder cannot be written, or one that sits
// in an installed layout (its folder has ../share/kwirdel beside it): a writable bin folder such
// as ~/.local/bin, or /usr/bin for the superuser, is no place for a word table.
enum class TDataFolderKind {
    Program,         // the program folder, writable
    ProgramReadOnly, // the program folder, not writable but holding a table
    User,            // the user's data folder
};

TDataFolderKind ChooseDataFolder(bool programFolderWritable, bool programFolderHasTable,
                                 bool installedLayout);

// Whether programDir/../share/kwirdel exists.
bool IsInstalledLayout(const QString &programDir);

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
