#pragma once

#include "tools/import/SystemFiles.h"
#include "tools/import/WordListReader.h"

#include <QByteArrayView>

#include <optional>
#include <vector>

// Puzzle files as inputs: .puz, .xd, .ipuz and .jpz (bare, or the one file of a zip archive), each
// clue a record of its answer and its text (see AddPuzzleRecords).

enum class PuzzleFormat { Puz, Xd, Ipuz, Jpz, JpzArchive };

// The format a file's first bytes show; its name's extension settles only what they leave open (a
// text that could be a word list, a zip archive). Nothing when it is no puzzle.
std::optional<PuzzleFormat> PuzzleFormatOf(QByteArrayView start, QByteArrayView fileName);

// The records of a puzzle file's bytes, of the format given. A file that does not read as that
// format throws EKwirdelError naming it and why; nothing is added then.
void ParsePuzzle(QByteArrayView bytes, PuzzleFormat format, const QString &shownName,
                 const ReadOptions &options, std::vector<WordEntry> &records, ImportTally &tally);

// Reads the file as a puzzle when it is one and returns true; false, having read nothing, when it
// is none (nor a pipe or a device, which are never looked at ahead). A puzzle that cannot be read
// throws EKwirdelError naming the file, and so does minScore, since puzzles have no scores.
bool ReadPuzzleFile(const SystemPath &path, const ReadOptions &options, std::vector<WordEntry> &records,
                    ImportTally &tally, const ProgressFunction &progress = {});
