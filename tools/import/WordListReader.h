#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

// Reading word lists: one record per line, the word and its clue separated by a tab, ";" or ","
// (quotes as spreadsheet programs write them), or a word alone.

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
    qint64 wordsCut = 0; // to the word field's size
    qint64 cluesCut = 0; // to the clue field's size
    std::vector<BadLine> badLines;
};

// Field sizes of the word table.
inline constexpr int kWordSize = 40;
inline constexpr int kClueSize = 80;

enum class Separator { Auto, Tab, Semicolon, Comma };

// "tab", "semicolon", "comma" or the character itself; throws EKwirdelError for anything else.
Separator SeparatorFromName(const QString &name);
QChar SeparatorChar(Separator separator); // not for Auto

// The separator that most of the first lines use outside quotes; a tab anywhere wins, and a
// list of bare words gives Tab.
Separator DetectSeparator(QStringView text);

// Reports how far reading has come: done of total units.
using ProgressFunction = std::function<void(qint64 done, qint64 total)>;

// Parses decoded text. Texts are trimmed and normalised to NFC, then cut to the field sizes;
// blank lines are counted and skipped; bad lines go to the tally with their number and reason.
void ParseWordList(QStringView text, const QString &fileName, Separator separator,
                   std::vector<WordEntry> &records, ImportTally &tally,
                   const ProgressFunction &progress = {});

// Reads and parses one file (UTF-8 with Latin-1 fallback, or UTF-16 with its byte-order mark).
// A missing or unreadable file throws EKwirdelError naming it.
void ReadWordListFile(const QString &path, Separator separator, std::vector<WordEntry> &records,
                      ImportTally &tally, const ProgressFunction &progress = {});

// Cuts an entry's texts to the field sizes and counts what was cut.
void FitEntry(WordEntry &entry, ImportTally &tally);
