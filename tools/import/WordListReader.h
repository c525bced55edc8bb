#pragma once

#include "common/WordFiles.h"
#include "tools/import/ListShape.h"
#include "tools/import/SystemFiles.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

// Reading word lists: one record per line, the word and its clue separated by a tab, ";" or ","
// (quotes as spreadsheet programs write them, a quoted text may run over several lines), or a
// word alone; and scored lists, "word;score" or "word;score;clue" ("word;;clue" for a word without a
// score). A quoted text keeps the blanks at its ends. A scored list's records keep their scores.

// The score of a record that has none: a word of a list that is not scored, or "word;;clue".
inline constexpr qint64 kNoScore = std::numeric_limits<qint64>::min();

struct WordEntry {
    QString word;
    QString clue;
    // A number in place of a text: millions of records are held at once, and most have no score.
    qint64 score = kNoScore;
    bool hasScore() const { return score != kNoScore; }
};
// As small as with a 32-bit score, which the padding would round up to this.
static_assert(sizeof(WordEntry) == 2 * sizeof(QString) + sizeof(qint64));

struct BadLine {
    QString file;
    int line = 0; // from 1
    QString reason;
};

// What reading found besides the records.
struct ImportTally {
    qint64 blankLines = 0;
    qint64 headerLines = 0;
    qint64 wordsCut = 0;       // to the word field's size
    qint64 cluesCut = 0;       // to the clue field's size
    qint64 cluesShortened = 0; // shortened where they read well (ReadOptions::shortenClues)
    qint64 scoredBelow = 0;    // left out for a score below ReadOptions::minScore
    qint64 withoutScore = 0;   // left out for want of a score ("word;;clue") with minScore
    qint64 scoredLists = 0;    // lists read as scored, whose records carry their scores
    // Lists read as word;clue although nearly every second field is a whole number: they might
    // have been scored lists, which the caller may tell the user how to ask for.
    std::vector<QString> numericClueLists;
    std::vector<BadLine> badLines;
};

// Field sizes of the word table.
inline constexpr int kWordSize = WordFiles::WordSize;
inline constexpr int kClueSize = WordFiles::ClueSize;

// Longer lines, and quoted texts longer than this, are bad lines; they are never held whole.
inline constexpr qsizetype kMaxLineLength = 64 * 1024;
// A quoted text may run over at most this many lines.
inline constexpr int kMaxQuotedLines = 20;

enum class ClueFit { Auto, Shorten, Cut }; // Auto: shortened for WordNet, cut for lists

// How inputs are read.
struct ReadOptions {
    Separator separator = Separator::Auto;
    Scored scored = Scored::Auto;
    std::optional<qint64> minScore; // keep only words scored at least this (scored lists only)
    bool upper = false;             // words upper-cased
    ClueFit clueFit = ClueFit::Auto;
};

// Reports how far reading has come: done of total units.
using ProgressFunction = std::function<void(qint64 done, qint64 total)>;

// Parses decoded text. Texts are trimmed (but for blanks between quotes) and normalised to NFC,
// then fitted to the field sizes; blank lines and a first line naming the columns are skipped; bad
// lines go to the tally with their number and reason. Given Scored::Auto, a list named ".dict"
// (fileName tells) is scored, and one whose first lines almost all hold a whole number as their
// second field is scored only as Scored says; otherwise the number is its clue and the list is
// named in the tally; a list read as scored is counted there, and its records carry their scores.
// A byte-order mark (the decoder has taken away the one at the start of a file) and any control
// character but a tab (U+0000..U+001F, U+007F..U+009F) make a bad line.
void ParseWordList(QStringView text, const QString &fileName, const ReadOptions &options,
                   std::vector<WordEntry> &records, ImportTally &tally,
                   const ProgressFunction &progress = {});
void ParseWordList(QStringView text, const QString &fileName, Separator separator,
                   std::vector<WordEntry> &records, ImportTally &tally,
                   const ProgressFunction &progress = {});

// Reads and parses one file in chunks (UTF-8 with Windows-1252 fallback, or UTF-16 with its
// byte-order mark). A missing or unreadable file, a binary file, UTF-16 without its mark, and
// minScore for a list that is not scored throw EKwirdelError naming the file; messages and bad
// lines name it as SystemPath::shown() does.
void ReadWordListFile(const SystemPath &path, const ReadOptions &options, std::vector<WordEntry> &records,
                      ImportTally &tally, const ProgressFunction &progress = {});
void ReadWordListFile(const SystemPath &path, Separator separator, std::vector<WordEntry> &records,
                      ImportTally &tally, const ProgressFunction &progress = {});

// Fits an entry to the word table: the word upper-cased when asked, both texts to the field
// sizes (the clue shortened where it reads well, as ShortenClue does, when shortenClue), and
// counts what was changed.
void FitEntry(WordEntry &entry, ImportTally &tally, bool upper = false, bool shortenClue = false);
