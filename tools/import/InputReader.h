#pragma once

#include "tools/import/SystemFiles.h"
#include "tools/import/WordListReader.h"

#include <vector>

// Reads one input of an import, named by the system's bytes. A file is a puzzle (.puz, .xd, .ipuz,
// .jpz, told by its content) or a word list. A folder is WordNet's when it holds its data files,
// read as such; any other is read whole, in name order and into its folders, each file as above
// (hidden ones passed over), each folder as this one. Throws EKwirdelError naming an input that is
// missing or cannot be read, a file that is neither a word list nor a puzzle, or a folder that holds
// nothing to read.
void ReadInput(const SystemPath &input, const ReadOptions &options, std::vector<WordEntry> &records,
               ImportTally &tally, const ProgressFunction &progress = {});
