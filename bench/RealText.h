#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// What users have, measured against what plain tools take for the same work: a word table opened
// and asked the search window's questions, side by side with the sqlite3 shell reading every text
// and grep answering each question on the records as text; and the import of the same text,
// side by side with the shell's own import of it.

// A search window question, with grep's form of it on "word<TAB>clue" lines.
struct BenchQuestion {
    const char *name;
    QString word;
    QString clue;
    QStringList grep;
    bool anagram = false;  // the word text is a bag of letters
    bool extended = false; // the texts are read in the extended languages
};

// A word list searched after the table, in the window's way: asked what the table was asked, its
// rows without the word and clue pairs a table before it holds and those under its minimum score.
struct RealTextList {
    QString name;
    QString table;    // opened in place, as the table is
    QString text;     // its records as "word<TAB>clue" lines, in table order
    QString imported; // as kwirdel-import left it, never opened
    int minScore = 0;
    // The score of the record on the text's line (from 0); unset for a list without scores.
    std::function<std::optional<int>(qsizetype line)> score;
};

struct RealTextData {
    QString table;          // opened in place, so its index and search-data files stay from run to run
    QString text;           // the records as "word<TAB>clue" lines: what grep reads
    QString grepLocale;     // LC_ALL for grep: "C" for one-byte texts, a UTF-8 locale for others
    QString imported;       // a table as kwirdel-import left it, never opened: copied, never changed
    QString importSource;   // the list kwirdel-import and the shell's .import read
    QStringList importArgs; // kwirdel-import's options for it
    QString importProgram;  // the built kwirdel-import
    std::vector<BenchQuestion> questions;
    // Searched after the table, in their priority. With lists, every figure takes them in:
    // the shell reads every table, grep every text; the import and sort figures are left out.
    std::vector<RealTextList> lists;
};

// Runs the benchmarks on the data make gives. make is called in every process, the measuring
// children too: it builds what is missing and must be quick once the data is kept.
int RealTextMain(int argc, char **argv, const std::function<RealTextData()> &make);
