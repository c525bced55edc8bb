#pragma once

#include <QString>

class QWidget;

// The first start of an installed program: the sample word table is made in the user's data
// folder by the word-list import, the same way the run script makes it for a build, while a
// progress window shows. An existing table is never replaced.

// Runs importer to make table from source (a WordNet folder or a word list). Returns true when
// the table exists afterwards, false when the user stopped it (nothing is left behind); a failed
// import raises its message.
bool BuildSampleTable(const QString &importer, const QString &source, const QString &table,
                      QWidget *parent = nullptr);

// Start-up: decides the data folder once, makes AppDir() follow it and, in the user's data
// folder, makes the sample table on the first start (from wordNetDir when it holds WordNet, else
// from the shipped word list). Failures are shown in the error box; the program then starts
// without a table. The overload without arguments is the program's: its own folder, the user's
// data folder and the system's WordNet.
void PrepareDataFolder(const QString &programDir, const QString &userDataDir, const QString &wordNetDir);
void PrepareDataFolder();
