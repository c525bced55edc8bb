#pragma once

#include "tools/import/WordListReader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The benchmarks' records: the WordNet sample (one record per word sense, read as the import reads
// it), repeated to the size a benchmark needs. Real clues share words and prefixes, which made-up
// text does not, and the slow cases hide there.

// Kept benchmark data: $KWIRDEL_BENCH_DATA, else bench-data in the build folder.
QString BenchDataDir();

// The sample from $KWIRDEL_WORDNET, else the system's WordNet folder; read once, throws when empty.
const std::vector<WordEntry> &SampleRecords();

// n records: the sample over and over, cut where n falls.
std::vector<WordEntry> RepeatedSample(qsizetype n);

struct KeptTable {
    QString table; // the word table, with its four indexes
    QString text;  // its records as "word<TAB>clue" lines, in table order
};

// A word table of RepeatedSample(n), built once into BenchDataDir() and kept: delete its folder to
// rebuild it. Opening a table rewrites its kept search data and the table layer follows links, so
// benchmarks open a copy (CopyTable) and every run starts from the files as built.
KeptTable KeptSampleTable(qsizetype n);

// Copies the table's files, but for its lock, into folder; returns the copy's path.
QString CopyTable(const QString &table, const QString &folder);

// Makes folder by fill(a folder beside it) and a rename, when it does not exist yet or, given a
// `maker`, when another maker made it: a folder cut short is never taken for a whole one, nor one
// that another build made for one this build would make.
void MakeWhole(const QString &folder, const std::function<void(const QString &making)> &fill,
               const QByteArray &maker = QByteArray());

// A digest of a program's file: the maker of what it writes (see MakeWhole).
QByteArray ProgramDigest(const QString &program);

// count records of the sample drawn with seed: the same ones on every run over the same sample.
std::vector<WordEntry> DrawSample(qsizetype count, quint32 seed);
