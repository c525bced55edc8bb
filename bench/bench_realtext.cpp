// The word table as users have it: a million records of real text (the WordNet sample repeated),
// opened and asked the search window's questions, side by side with what reading the same
// records costs the sqlite3 shell and what grep takes for the same question on them as text.
//
// Opening and the first question after it are measured in a fresh process each time, since only
// there is the question really the first; the resident memory is read in such a process too.
// The table is built once into the build folder and kept (delete the folder to rebuild it).
// Run from a Release build.
#include "bench/BenchSample.h"
#include "bench/RealText.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <stdexcept>

namespace {

constexpr qsizetype kRecords = 1000000;

// Opened in place, so its index and search-data files stay from run to run as a user's do: a copy
// of the kept million records of the sample, made once.
QString TablePath()
{
    return BenchDataDir() + QStringLiteral("/realtext/kwirdel.db");
}

// The same records as kwirdel-import makes them of their text, never opened; made again by each
// new build of it, since the kept files of another build may be ones this build cannot use.
QString ImportedPath()
{
    return BenchDataDir() + QStringLiteral("/realtext-imported/kwirdel.db");
}

const QStringList &ImportArgs()
{
    // Duplicates kept (the sample repeats), as the shell's import keeps them.
    static const QStringList args{QStringLiteral("--create"), QStringLiteral("--quiet"),
                                  QStringLiteral("--skip-bad"), QStringLiteral("--keep-duplicates")};
    return args;
}

void BuildData(const KeptTable &kept)
{
    MakeWhole(QFileInfo(TablePath()).path(), [&](const QString &making) { CopyTable(kept.table, making); });
    MakeWhole(
        QFileInfo(ImportedPath()).path(),
        [&](const QString &making) {
            if (QProcess::execute(QStringLiteral(KWIRDEL_IMPORT_PROGRAM),
                                  ImportArgs() +
                                      QStringList{making + QStringLiteral("/kwirdel.db"), kept.text}) != 0)
                throw std::runtime_error("kwirdel-import could not make the benchmark table");
        },
        ProgramDigest(QStringLiteral(KWIRDEL_IMPORT_PROGRAM)));
}

// The search window's questions, each with grep's form of it on "word<TAB>clue" lines.
std::vector<BenchQuestion> Questions()
{
    return {
        {"pattern", QStringLiteral("C*T**"), QString(), {QStringLiteral("-i"), QStringLiteral("^c.t..\t")}},
        {"clue_words",
         QString(),
         QStringLiteral("small tree"),
         {QStringLiteral("-i"), QStringLiteral("-E"),
          QStringLiteral("\t(.*\\<small\\>.*\\<tree\\>|.*\\<tree\\>.*\\<small\\>)")}},
        {"prefixes",
         QString(),
         QStringLiteral("+ANIM"),
         {QStringLiteral("-i"), QStringLiteral("-E"), QStringLiteral("(\t| )[^ [:alnum:]]*anim")}},
        {"both",
         QStringLiteral("C****"),
         QStringLiteral("genus"),
         {QStringLiteral("-i"), QStringLiteral("-E"), QStringLiteral("^c....\t.*\\<genus\\>")}},
        // grep has no anagram test: its nearest question is a word of the same length made only of
        // the letters given, which lets through every mix of them (TASTE, TEASE) and misses words
        // with blanks or hyphens, so its count differs while its reading of the text is the same.
        {"anagram",
         QStringLiteral("TEALS"),
         QString(),
         {QStringLiteral("-i"), QStringLiteral("-E"), QStringLiteral("^[aelst]{5}\t")},
         true},
        {"anagram_clue",
         QStringLiteral("LISTEN"),
         QStringLiteral("attention"),
         {QStringLiteral("-i"), QStringLiteral("-E"), QStringLiteral("^[eilnst]{6}\t.*\\<attention\\>")},
         true},
        // The extended kinds. A word is read by its letters, so grep's form lets non-letters
        // stand around and between them.
        {"ext_pattern",
         QStringLiteral("C%T"),
         QString(),
         {QStringLiteral("-i"), QStringLiteral("-E"),
          QStringLiteral("^[^[:alpha:]\t]*c[^\t]*t[^[:alpha:]\t]*\t")},
         false,
         true},
        {"ext_variables",
         QStringLiteral("12321"),
         QString(),
         {QStringLiteral("-i"), QStringLiteral("-E"),
          QStringLiteral("^([[:alpha:]])([[:alpha:]])[[:alpha:]]\\2\\1\t")},
         false,
         true},
        // grep has no sub-anagram: its nearest is a word made only of the letters given, any
        // number of times each.
        {"ext_anagram",
         QStringLiteral("(TEALS)"),
         QString(),
         {QStringLiteral("-i"), QStringLiteral("-E"), QStringLiteral("^[aelst]+\t")},
         true,
         true},
        {"ext_clue",
         QString(),
         QStringLiteral("\"small tree\"|shrub"),
         {QStringLiteral("-i"), QStringLiteral("-E"), QStringLiteral("\t.*(\\<small tree\\>|\\<shrub\\>)")},
         false,
         true},
    };
}

RealTextData Make()
{
    const KeptTable kept = KeptSampleTable(kRecords);
    BuildData(kept);
    RealTextData data;
    data.table = TablePath();
    data.text = kept.text;
    data.grepLocale = QStringLiteral("C");
    data.imported = ImportedPath();
    data.importSource = kept.text;
    data.importArgs = ImportArgs();
    data.importProgram = QStringLiteral(KWIRDEL_IMPORT_PROGRAM);
    data.questions = Questions();
    return data;
}

} // namespace

int main(int argc, char **argv)
{
    return RealTextMain(argc, argv, Make);
}
