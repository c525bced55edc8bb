#pragma once

#include "tools/import/WordListReader.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// Reading a WordNet database folder: one record per word sense, that is per word of every
// synset in data.noun, data.verb, data.adj and data.adv. The word has "_" turned into a blank;
// the clue is the synset's gloss up to its first ";".

// The data files of a folder, in the order they are read; empty when the folder holds none.
std::vector<SystemPath> WordNetDataPaths(const SystemPath &folder);
QStringList WordNetDataFiles(const QString &folder); // the same as text

// Parses the text of one data file. Licence lines (starting with blanks) are passed over; a
// line that is not a synset is reported as bad.
void ParseWordNetData(QStringView text, const QString &fileName, std::vector<WordEntry> &records,
                      ImportTally &tally, const ReadOptions &options = {});

// Reads every data file of the folder; a folder without any throws EKwirdelError, and so does
// minScore (WordNet has no scores). Clues are shortened where they read well unless
// options.clueFit is Cut.
void ReadWordNet(const SystemPath &folder, std::vector<WordEntry> &records, ImportTally &tally,
                 const ProgressFunction &progress = {}, const ReadOptions &options = {});
