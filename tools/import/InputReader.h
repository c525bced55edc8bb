#pragma once

#include "tools/import/SystemFiles.h"
#include "tools/import/WordListReader.h"

#include <vector>

// Reads one input of an import, named by the system's bytes: a folder as WordNet's data files, a
// file as a word list. Throws EKwirdelError naming an input that is missing or cannot be read, or
// that is no word list.
void ReadInput(const SystemPath &input, const ReadOptions &options, std::vector<WordEntry> &records,
               ImportTally &tally, const ProgressFunction &progress = {});
