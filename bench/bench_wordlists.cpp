// Five million words as a Polish, French or German setter has them: the system's word lists for
// the three languages (every inflected form), each word with a short clue, imported with
// kwirdel-import and opened and asked the search window's questions, side by side with the
// sqlite3 shell and grep as bench_realtext is at a million records.
//
// The clues are real text: the WordNet sample's glosses in turn, each cut after its first few
// words, so clue words repeat and share prefixes as a real table's do.
// The list, the imported table and a copy opened in place are built once into the build folder
// and kept (delete the "wordlists" folder to rebuild them); the two tables are made again by each
// new build of kwirdel-import. Run from a Release build.
#include "bench/BenchSample.h"
#include "bench/RealText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <stdexcept>

namespace {

// The lists of the packages wpolish, wfrench and wngerman.
const QStringList &ListNames()
{
    static const QStringList names{QStringLiteral("polish"), QStringLiteral("french"),
                                   QStringLiteral("ngerman")};
    return names;
}

QString ListsDir()
{
    const QByteArray env = qgetenv("KWIRDEL_WORDLISTS");
    return env.isEmpty() ? QStringLiteral("/usr/share/dict") : QString::fromLocal8Bit(env);
}

QString Folder()
{
    return BenchDataDir() + QStringLiteral("/wordlists");
}

QString TextPath()
{
    return Folder() + QStringLiteral("/words.txt");
}

QString ImportedPath()
{
    return Folder() + QStringLiteral("/imported/kwirdel.db");
}

QString TablePath()
{
    return Folder() + QStringLiteral("/table/kwirdel.db");
}

// Upper-cased as the editor stores words.
const QStringList &ImportArgs()
{
    // Duplicates kept, as the shell's import keeps them: both make tables of the same records.
    static const QStringList args{QStringLiteral("--create"), QStringLiteral("--quiet"),
                                  QStringLiteral("--skip-bad"), QStringLiteral("--upper"),
                                  QStringLiteral("--keep-duplicates")};
    return args;
}

// A gloss cut after the word that reaches kClueLength characters: a short clue.
constexpr qsizetype kClueLength = 10;

QByteArray ShortClue(const QString &gloss)
{
    qsizetype end = gloss.indexOf(QLatin1Char(' '), std::min(kClueLength, gloss.size()));
    QString clue = gloss.left(end < 0 ? gloss.size() : end);
    while (!clue.isEmpty() && QStringLiteral(",;:(").contains(clue.back()))
        clue.chop(1);
    return clue.toUtf8();
}

std::vector<QByteArray> ShortClues()
{
    std::vector<QByteArray> clues;
    for (const WordEntry &record : SampleRecords()) {
        QByteArray clue = ShortClue(record.clue);
        if (!clue.isEmpty())
            clues.push_back(std::move(clue));
    }
    if (clues.empty())
        throw std::runtime_error("the WordNet sample has no clues");
    return clues;
}

// Every word of the three lists, in their order, as "word<TAB>clue" lines.
void WriteText()
{
    const std::vector<QByteArray> clues = ShortClues();
    QSaveFile out(TextPath());
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the word lists' text");
    size_t next = 0;
    for (const QString &name : ListNames()) {
        QFile list(ListsDir() + QLatin1Char('/') + name);
        if (!list.open(QIODevice::ReadOnly))
            throw std::runtime_error(("cannot read the word list " + name +
                                      " (install wpolish, wfrench and "
                                      "wngerman: scripts/deps --bench)")
                                         .toStdString());
        while (!list.atEnd()) {
            const QByteArray word = list.readLine().trimmed();
            if (word.isEmpty())
                continue;
            out.write(word + '\t' + clues[next++ % clues.size()] + '\n');
        }
    }
    if (!out.commit())
        throw std::runtime_error("cannot write the word lists' text");
}

void BuildData()
{
    if (!QFileInfo::exists(TextPath())) {
        QDir().mkpath(Folder());
        WriteText();
    }
    // The kept files of another build's import may be ones this build cannot use: the first
    // question after an import would then make what the import leaves made.
    const QByteArray maker = ProgramDigest(QStringLiteral(KWIRDEL_IMPORT_PROGRAM));
    MakeWhole(
        QFileInfo(ImportedPath()).path(),
        [](const QString &making) {
            if (QProcess::execute(QStringLiteral(KWIRDEL_IMPORT_PROGRAM),
                                  ImportArgs() +
                                      QStringList{making + QStringLiteral("/kwirdel.db"), TextPath()}) != 0)
                throw std::runtime_error("kwirdel-import could not make the benchmark table");
        },
        maker);
    MakeWhole(
        QFileInfo(TablePath()).path(), [](const QString &making) { CopyTable(ImportedPath(), making); },
        maker);
}

// The search window's questions, each with grep's form of it on "word<TAB>clue" lines; grep reads
// the text as UTF-8, so that its "." is one letter of these languages.
std::vector<BenchQuestion> Questions()
{
    return {
        {"pattern", QStringLiteral("C*T"), QString(), {QStringLiteral("-i"), QStringLiteral("^c.t\t")}},
        {"clue_word",
         QStringLiteral("*****"),
         QStringLiteral("fish"),
         {QStringLiteral("-i"), QStringLiteral("-E"), QStringLiteral("^.{5}\t.*\\<fish\\>")}},
        {"clue_words",
         QString(),
         QStringLiteral("small tree"),
         {QStringLiteral("-i"), QStringLiteral("-E"),
          QStringLiteral("\t(.*\\<small\\>.*\\<tree\\>|.*\\<tree\\>.*\\<small\\>)")}},
        // Many rows: every word of ten letters, a sixth of the table.
        {"length",
         QStringLiteral("**********"),
         QString(),
         {QStringLiteral("-E"), QStringLiteral("^.{10}\t")}},
        // grep's nearest question lets through every mix of the letters (see bench_realtext).
        {"anagram",
         QStringLiteral("NASTIER"),
         QString(),
         {QStringLiteral("-i"), QStringLiteral("-E"), QStringLiteral("^[aeinrst]{7}\t")},
         true},
    };
}

RealTextData Make()
{
    BuildData();
    RealTextData data;
    data.table = TablePath();
    data.text = TextPath();
    data.grepLocale = QStringLiteral("C.UTF-8");
    data.imported = ImportedPath();
    data.importSource = TextPath();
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
