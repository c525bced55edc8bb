#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

// Reading word lists: one record per line, the word and its clue separated by a tab, ";" or ","
// (quotes as spreadsheet programs write them, a quoted text may run over several lines), or a
// word alone; and scored lists, "word;score" or "word;score;clue".

struct WordEntry {
    QString word;
    QString clue;
};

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
    std::vector<BadLine> badLines;
};

// Field sizes of the word table.
inline constexpr int kWordSize = 40;
inline constexpr int kClueSize = 80;

// Longer lines, and quoted texts longer than this, are bad lines; they are never held whole.
inline constexpr qsizetype kMaxLineLength = 64 * 1024;
// A quoted text may run over at most this many lines.
inline constexpr int kMaxQuotedLines = 20;

enum class Separator { Auto, Tab, Semicolon, Comma };

enum class Scored { Auto, Yes, No };

enum class ClueFit { Auto, Shorten, Cut }; // Auto: shortened for WordNet, cut for lists

// How inputs are read.
struct ReadOptions {
    Separator separator = Separator::Auto;
    Scored scored = Scored::Auto;
    std::optional<qint64> minScore; // keep only words scored at least this (scored lists only)
    bool upper = false;             // words upper-cased
    ClueFit clueFit = ClueFit::Auto;
};

// "tab", "semicolon", "comma" or the character itself; throws EKwirdelError for anything else.
Separator SeparatorFromName(const QString &name);
QChar SeparatorChar(Separator separator); // not for Auto

// The separator that most of the first lines use outside quotes; a tab anywhere wins, and a
// list of bare words gives Tab.
Separator DetectSeparator(QStringView text);

// Reports how far reading has come: done of total units.
using ProgressFunction = std::function<void(qint64 done, qint64 total)>;

// Parses decoded text. Texts are trimmed and normalised to NFC, then fitted to the field sizes;
// blank lines and a first line naming the columns ("word,clue" and the like) are skipped; bad
// lines go to the tally with their number and reason. A scored list given Scored::Auto is
// recognised by a whole number as the second field of almost every one of its first lines.
void ParseWordList(QStringView text, const QString &fileName, const ReadOptions &options,
                   std::vector<WordEntry> &records, ImportTally &tally,
                   const ProgressFunction &progress = {});
void ParseWordList(QStringView text, const QString &fileName, Separator separator,
                   std::vector<WordEntry> &records, ImportTally &tally,
                   const ProgressFunction &progress = {});

// Reads and parses one file in chunks (UTF-8 with Latin-1 fallback, or UTF-16 with its
// byte-order mark). A missing or unreadable file, a binary file, UTF-16 without its mark, and
// minScore for a list that is not scored throw EKwirdelError naming the file.
void ReadWordListFile(const QString &path, const ReadOptions &options, std::vector<WordEntry> &records,
                      ImportTally &tally, const ProgressFunction &progress = {});
void ReadWordListFile(const QString &path, Separator separator, std::vector<WordEntry> &records,
                      ImportTally &tally, const ProgressFunction &progress = {});

// Fits an entry to the word table: the word upper-cased when asked, both texts to the field
// sizes (the clue shortened where it reads well when shortenClue), and counts what was changed.
void FitEntry(WordEntry &entry, ImportTally &tally, bool upper = false, bool shortenClue = false);

// The clue at most max characters long. A longer one loses a parenthetical aside or its last
// clauses first, else words from its end, and ends with "…" when anything was dropped; it is
// cut mid-word only when its first word alone is too long.
QString ShortenClue(const QString &clue, int max = kClueSize);
