#pragma once

#include <QString>
#include <QStringList>

#include <functional>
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

struct RealTextData {
    QString table;          // opened in place, so its index and search-data files stay from run to run
    QString text;           // the records as "word<TAB>clue" lines: what grep reads
    QString grepLocale;     // LC_ALL for grep: "C" for one-byte texts, a UTF-8 locale for others
    QString imported;       // a table as kwirdel-import left it, never opened: copied, never changed
    QString importSource;   // the list kwirdel-import and the shell's .import read
    QStringList importArgs; // kwirdel-import's options for it
    QString importProgram;  // the built kwirdel-import
    std::vector<BenchQuestion> questions;
};

// Runs the benchmarks on the data make gives. make is called in every process, the measuring
// children too: it builds what is missing and must be quick once the data is kept.
int RealTextMain(int argc, char **argv, const std::function<RealTextData()> &make);
