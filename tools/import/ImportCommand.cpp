/*
 * Runs one command line of the import tool from its arguments to an exit status, either writing a
 * table out as text or reading word lists into one. RunImportCommand parses, answers help and
 * version, checks the number of names, then calls Export or Import and turns their exceptions into
 * a message and a status. Import gathers the records of all inputs in memory and hands them over
 * in one call, so a bad line can fail the run before the table gets any record. Both tell
 * StopRequests, as they go, what an interrupt may do at that moment.
 */
#include "tools/import/ImportCommand.h"

#include "KwirdelVersion.h"
#include "common/Errors.h"
#include "tools/import/ExportOutput.h"
#include "tools/import/ImportArguments.h"
#include "tools/import/InputReader.h"
#include "tools/import/ProgressBar.h"
#include "tools/import/StopRequests.h"
#include "tools/import/SystemFiles.h"
#include "tools/import/WordImport.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

// Bounds what ShowBadLines prints for a large broken input; the full number is still told, in its
// last line and in Import's own messages.
constexpr int kBadLinesShown = 100;

// The sizes and exit statuses in this text are typed by hand, not taken from kWordSize, kClueSize
// or the kExit constants, so a change to one of those needs the same change here.
const char *const kUsage =
    "Usage: kwirdel-import [options] <table.db> <input>...\n"
    "       kwirdel-import --export <table.db> [<output>]\n"
    "\n"
    "Makes the word table <table.db> from the inputs, or appends to it when it exists. The\n"
    "table's files are <base>.db, .px and .xg0 whatever case the name's extension has; no\n"
    "other file is ever replaced.\n"
    "\n"
    "An input is a text file with one record per line: the word, then the clue after a tab, \";\"\n"
    "or \",\" (quotes as spreadsheet programs write them, a quoted text may run over lines and\n"
    "keeps the blanks at its ends; a word alone gets an empty clue; a first line such as\n"
    "\"word,clue\" names the columns and is skipped). A scored list, \"word;score\" or\n"
    "\"word;score;clue\" a line (\"word;;clue\" for a word without a score), is read as one when its\n"
    "name ends in .dict (unless --not-scored), with --scored or --min-score, or when its shape\n"
    "allows no other reading: a third field after the number, or a first line such as\n"
    "\"word;score\". Otherwise a whole number as the second field is the clue (a year, a count);\n"
    "when almost every line has one, the run says how to make the table with them as scores. A\n"
    "new table made from a scored list keeps each word's score in an integer field Score after\n"
    "its own fields (empty for a word without one), but for the program's own table kwirdel.db\n"
    "and the one --sample makes, which never get the field. Appending to a table that has it\n"
    "keeps the scores too; any other table drops them. In a .dict or .csv list a tab between\n"
    "quotes is part of the text. An input may also be a WordNet database folder (one record per\n"
    "word sense). Text files are read as UTF-8, bytes that are not UTF-8 as Windows-1252 (its\n"
    "quotes, dashes, ellipsis and euro sign included), or as UTF-16 with its byte-order mark; a\n"
    "binary file or UTF-16 without its mark is refused. A byte-order mark counts only at the\n"
    "very start of a file. A line holding a control character other than a tab (U+0000 to\n"
    "U+001F, U+007F to U+009F), a byte-order mark, only separators, or more than 65536\n"
    "characters is a bad line.\n"
    "\n"
    "Words longer than 40 characters are cut; clues longer than 80 are cut, or shortened where\n"
    "they read well (WordNet's are, by default); a cut text loses the blanks it would end with.\n"
    "The records of one run go in together: a run that fails, or is interrupted (Ctrl-C) before\n"
    "they are in, adds none of them, and a new table appears only once it is complete. Once the\n"
    "records are in, an interrupt (Ctrl-C, SIGTERM or SIGHUP) lets the run finish and report\n"
    "them. Should the table then not be checkpointed (a full disk), the run says so and still\n"
    "counts as done: the records are in the table's log file, and importing them again would\n"
    "add them twice. A bad line fails the run unless --skip-bad is given. A record whose word\n"
    "and clue (the texts exactly) the table or the run holds already is left out; the summary\n"
    "counts apart those the table held and those repeated in the input.\n"
    "\n"
    "With --export, the table's records are written in the order they were added, to <output>\n"
    "or to the standard output: tab-separated, or as the output's name ends, \"word;score;clue\"\n"
    "lines for .dict (the score empty where the table keeps none) and CSV for .csv; --format\n"
    "chooses whatever the name. A text is quoted where the reader would otherwise split or trim\n"
    "it, and the import reads each form back, under a name of its kind, as the same records. A\n"
    "write that fails, however small the export, fails the run with the system's reason, and an\n"
    "output file is then left as it was.\n"
    "\n"
    "File names are used as given, bytes that are not UTF-8 included; the table's own name and\n"
    "its folder's must be UTF-8.\n"
    "\n"
    "Options:\n"
    "  -s, --separator <sep>  tab, semicolon, comma or auto (the default: detected per file)\n"
    "      --skip-bad         add the good lines and skip the bad ones (without it, a bad\n"
    "                         line fails the run and nothing is added)\n"
    "      --scored           read the text files as scored lists\n"
    "      --not-scored       read the text files as word and clue, numbers as clues (.dict\n"
    "                         ones too)\n"
    "      --min-score <n>    keep only the words of scored lists scored at least <n>\n"
    "      --upper            upper-case the words\n"
    "      --shorten-clues    shorten long clues where they read well, ending them with \"...\"\n"
    "                         (the Unicode ellipsis): a parenthetical aside or trailing\n"
    "                         clauses go first, else words from the end; never ending on an\n"
    "                         article, preposition, conjunction or relative pronoun\n"
    "      --cut-clues        cut long clues at 80 characters, WordNet's too\n"
    "      --create           only make a new table; never touch an existing one\n"
    "      --keep-duplicates  add records that the table or the run holds already\n"
    "      --sample           make the program's sample table: --create --skip-bad --upper\n"
    "                         --shorten-clues, leaving out words that hold a digit\n"
    "      --export           write the table's records as text\n"
    "      --format <fmt>     the export's format: tsv, dict or csv (the default: by the\n"
    "                         output's name, tab-separated but for .dict and .csv)\n"
    "  -q, --quiet            no progress bar and no summary\n"
    "  -h, --help             show this text\n"
    "      --version          show the version and the licence\n"
    "\n"
    "Exit status: 0 done (also when interrupted once the records were in); 1 failed (bad lines\n"
    "included), nothing changed; 64 wrong usage; 130 interrupted, nothing changed.\n";

// KWIRDEL_VERSION must be a string literal: the compiler joins it to its neighbours.
const char *const kVersion =
    "kwirdel-import (Kwirdel) " KWIRDEL_VERSION "\n"
    "Copyright (c) 2026 The Kwirdel developers\n"
    "MIT License: free to use, copy, modify, merge, publish, distribute, sublicense and sell,\n"
    "keeping the copyright and licence notice. Provided \"as is\", without warranty of any kind.\n";

// Writes one line and adds its newline. Text the locale's encoding cannot hold does not survive
// the conversion.
void Print(std::FILE *stream, const QString &text)
{
    // The text is written as it is, not as a printf format, so a "%" in a file name or a message
    // stays a plain character.
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

// The text for n things: one when n is 1, else many, with %1 as n (grouped by thousands when
// asked: a re-imported dictionary leaves out hundreds of thousands).
QString Counted(qint64 n, const char *one, const char *many, bool grouped = false)
{
    // The grouping is fixed to US English whatever the user's locale, as the messages are English:
    // 250000 gives "250,000" when grouped, "250000" otherwise.
    const QString number =
        grouped ? QLocale(QLocale::English, QLocale::UnitedStates).toString(n) : QString::number(n);
    // arg() fills the lowest-numbered marker, which is %1 here, so a text may hold %2 for the
    // caller to fill afterwards: Counted(3, ...) on "Added %1 records to %2." gives "Added 3
    // records to %2.", and the caller's .arg(tablePath) completes it.
    return QString::fromUtf8(n == 1 ? one : many).arg(number);
}

// The table's name as the table layer takes it. That layer names the table's files as text, so
// a name, or a folder it lies in, whose bytes are not UTF-8 would lead it to other files than
// the ones asked for: such a name is refused.
QString TableName(const SystemPath &name)
{
    // The folder is judged by its real path, so a plain name such as words.db is refused too when
    // the folder it leads to has a name that is not UTF-8. The second check needs name.text(), so
    // it runs only once the name has passed the first.
    bool text = name.isText() && RealPath(name.folder()).isText();
    // The data file the name stands for, through any link.
    if (text)
        text = RealPath(ResolveTable(name.text()).db).isText();
    if (!text)
        throw EKwirdelError(QStringLiteral("Cannot use %1 as a word table: a table's files are named in "
                                           "UTF-8, and this name, or its folder's, is not UTF-8 text. "
                                           "Nothing was changed.")
                                .arg(name.shown()));
    return name.text();
}

// Writes the table's records to a file or the standard output. Every failure leaves by exception,
// and target's destructor then removes a file that was not committed, so an early exit needs no
// cleaning up here.
int Export(const ImportArguments &a, std::FILE *out, std::FILE *err, const std::atomic<bool> *cancel)
{
    const QString table = TableName(a.positional[0]);
    // Without a second name the output is "-", the same path a user gets by typing it, so both
    // take one way from here on.
    const SystemPath output = a.positional.size() == 2 ? a.positional[1] : SystemPath::FromBytes("-");
    ExportOutput target(output, out);
    // --format wins over the name, so "out.csv" with --format dict holds dict lines. The standard
    // output has no name to judge by and gets tabs.
    const ExportFormat format =
        a.format ? *a.format : (target.isStandardOutput() ? ExportFormat::Tsv : ExportFormatOf(output));
    // This has to come before open() and commit(), since the finished export is renamed over its
    // target and would take the place of a file the table needs.
    if (!target.isStandardOutput() && IsTableFile(ResolveTable(table), output))
        throw EKwirdelError(
            QStringLiteral("%1 is the table or one of its files; the export must go elsewhere.")
                .arg(output.shown()));
    // The bar is drawn on err, so it cannot mix with records that go to the standard output, and
    // only when err is a terminal.
    ProgressBar bar(QStringLiteral("Writing"), !a.quiet && IsTerminal(err), err);
    auto progress = [&](qint64 done, qint64 total) { bar.update(done, total); };
    // While the table loads nothing is written: a stop request ends the run at once. A file
    // output then stops its writing itself, so that no partial file is left; the standard
    // output ends at once as before.
    StopRequests::QuitAtOnce();
    // Handed to ExportTable instead of being called here, so that the output is not opened until
    // the table has loaded; a table that fails to load then leaves no new file behind.
    auto open = [&] {
        // The change of mode comes before open(), so there is no moment at which the new file
        // exists and a stop request would still end the process without removing it.
        if (!target.isStandardOutput())
            StopRequests::Cooperate();
        target.open();
    };
    // device() only gives a reference to the file object, which is not open yet at this point; the
    // open callback opens that same object before records are written to it.
    const qint64 written = ExportTable(table, target.device(), progress, cancel, open, format);
    // Some write failures show only here, and commit() throws on them. It therefore comes before
    // the closing message, which would otherwise report records that never reached their place.
    target.commit();
    bar.finish();
    if (!a.quiet)
        Print(err, Counted(written, "Wrote %1 record.", "Wrote %1 records."));
    return kExitOk;
}

// Names each bad line as file, line number and reason. The flag changes only the wording: "; line
// skipped" is added when the run goes on without them.
void ShowBadLines(const std::vector<BadLine> &bad, std::FILE *err, bool skipped)
{
    for (size_t k = 0; k < bad.size() && k < size_t(kBadLinesShown); ++k)
        Print(err, QStringLiteral("%1:%2: %3%4")
                       .arg(bad[k].file)
                       .arg(bad[k].line)
                       .arg(bad[k].reason, skipped ? QStringLiteral("; line skipped") : QString()));
    // The guard keeps the difference at 1 or more: 100 bad lines add nothing here, 101 give "...
    // and 1 more bad line", and 250 give "... and 150 more bad lines".
    if (bad.size() > size_t(kBadLinesShown))
        Print(err, Counted(qint64(bad.size()) - kBadLinesShown, "... and %1 more bad line",
                           "... and %1 more bad lines"));
}

// A name as a shell reads it back.
QString ShellWord(const QString &text)
{
    // Characters that a shell takes literally. An empty text does not match, because of the "+",
    // and so comes out as a pair of quotes instead of vanishing from the command.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(text).hasMatch())
        return text;
    // Nothing is special between single quotes but the quote itself, so each one closes the
    // quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    return u'\'' + QString(text).replace(u'\'', QLatin1String("'\\''")) + u'\'';
}

// A name beside the table's that no table has yet, for the one made again.
QString FreshTableName(const QString &table)
{
    // The ending goes whatever its case, so "Words.DB" leads to "Words-scored.db", then
    // "Words-scored-2.db" if that one exists. A name without the ending is used whole.
    const QString base = table.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) ? table.chopped(3) : table;
    QString name;
    for (int n = 1; n <= 100; ++n) {
        name = base + (n == 1 ? QStringLiteral("-scored.db") : QStringLiteral("-scored-%1.db").arg(n));
        // The existence test is made on the data file that ResolveTable finds for the name, not on
        // the name as spelled, since the case of a table's extension may differ on disk.
        if (!QFileInfo::exists(ResolveTable(name).db))
            break;
    }
    return name;
}

// The options of a run that reads as this one did, but for the lists' scores, into a new table.
QStringList ScoredRunOptions(const ImportArguments &a)
{
    // The result must parse back through ParseImportArguments to the same settings, so a new
    // option that changes how inputs are read has to be added here as well.
    QStringList options;
    // --sample already brings --create, --skip-bad, --upper and --shorten-clues, so of those
    // settings only a different clue fit has to be written.
    if (a.sample) {
        options << QStringLiteral("--sample");
        // It must follow --sample: options apply in order, and --sample sets the clue fit to
        // Shorten, which would undo a --cut-clues given before it.
        if (a.read.clueFit == ClueFit::Cut)
            options << QStringLiteral("--cut-clues");
    } else {
        // Always given, even when this run appended, because the suggested command is meant for a
        // table that does not exist yet.
        options << QStringLiteral("--create");
        if (a.skipBad)
            options << QStringLiteral("--skip-bad");
        if (a.read.upper)
            options << QStringLiteral("--upper");
        if (a.read.clueFit == ClueFit::Shorten)
            options << QStringLiteral("--shorten-clues");
        else if (a.read.clueFit == ClueFit::Cut)
            options << QStringLiteral("--cut-clues");
    }
    if (a.keepDuplicates)
        options << QStringLiteral("--keep-duplicates");
    options << QStringLiteral("--scored");
    // Auto is the default and needs no option; the other words are the names the usage text lists
    // for --separator.
    switch (a.read.separator) {
    case Separator::Auto:
        break;
    case Separator::Tab:
        options << QStringLiteral("--separator") << QStringLiteral("tab");
        break;
    case Separator::Semicolon:
        options << QStringLiteral("--separator") << QStringLiteral("semicolon");
        break;
    case Separator::Comma:
        options << QStringLiteral("--separator") << QStringLiteral("comma");
        break;
    }
    return options;
}

// Lists whose numbers were kept as clues. Their records are in now: importing them again as
// scored would add their words beside these, so the way to scores is a table made anew.
void ShowNumericClueNote(std::FILE *err, const ImportArguments &a, const std::vector<QString> &lists,
                         bool created)
{
    if (lists.empty())
        return;
    for (const QString &list : lists)
        Print(err, QStringLiteral("kwirdel-import: %1: nearly every second field is a whole number; it was "
                                  "kept as the clue.")
                       .arg(list));
    // Only the wording depends on this; the command below takes all the lists at once.
    const bool one = lists.size() == 1;
    const QString table = a.positional[0].text();
    const QString fresh = FreshTableName(table);
    Print(err, QStringLiteral("kwirdel-import: If the numbers are scores, do not import %1 again: %2 words "
                              "would go in a second time. Make a new table with %3 read as scored instead, "
                              "and use it in place of %4:")
                   .arg(one ? QStringLiteral("the list") : QStringLiteral("the lists"),
                        one ? QStringLiteral("its") : QStringLiteral("their"),
                        one ? QStringLiteral("it") : QStringLiteral("them"), table));
    QStringList command{QStringLiteral("kwirdel-import")};
    command << ScoredRunOptions(a);
    QStringList names{fresh};
    names << QStringList(lists.begin(), lists.end());
    // An argument that starts with "-" is parsed as an option until "--" is met, and ShellWord's
    // quotes do not change that, since the shell removes them. One "--" before the first name
    // covers the new table and all the lists.
    if (std::any_of(names.begin(), names.end(), [](const QString &n) { return n.startsWith(u'-'); }))
        command << QStringLiteral("--");
    for (const QString &name : names)
        command << ShellWord(name);
    Print(err, QStringLiteral("    ") + command.join(u' '));
    // A table that existed before this run holds records from inputs unknown here, so the user is
    // sent back to all of them. For a table made by this run the inputs are known: with two inputs
    // and one of them a numeric list, 2 > 1 and the other still has to go in; with both listed,
    // nothing is left to say.
    if (!created)
        Print(err, QStringLiteral("kwirdel-import: Then import into %1, as before, the other inputs that %2 "
                                  "was made from.")
                       .arg(fresh, table));
    else if (a.positional.size() - 1 > lists.size())
        Print(err, QStringLiteral("kwirdel-import: Then import this run's other inputs into %1 as before.")
                       .arg(fresh));
    Print(err, QStringLiteral("kwirdel-import: --not-scored keeps the numbers as clues without this note."));
}

// Checks the names, reads every input, settles the bad lines, and only then calls ImportRecords.
// Keep that order: whatever can refuse the run should do so before the writing starts.
int Import(const ImportArguments &a, std::FILE *out, std::FILE *err, const std::atomic<bool> *cancel)
{
    // Until the records go in nothing lasting is written: a stop request ends the run at once.
    StopRequests::QuitAtOnce();
    const QString tablePath = TableName(a.positional[0]);
    // Refused before the inputs are read, which may take a while.
    CheckImportTarget(tablePath, a.createOnly);
    const TableFiles tableFiles = ResolveTable(tablePath);
    // The first name is the table, so the inputs start at 1. All are checked before any is read,
    // so a table file given last is refused without waiting for the lists before it.
    for (size_t i = 1; i < a.positional.size(); ++i) {
        if (IsTableFile(tableFiles, a.positional[i]))
            throw EKwirdelError(QStringLiteral("%1 is the table or one of its files, not a word list.")
                                    .arg(a.positional[i].shown()));
    }
    // Both are shared by all the inputs: records grows from one to the next, and tally holds the
    // counts and bad lines of the whole run for the messages below.
    std::vector<WordEntry> records;
    ImportTally tally;
    const bool showBar = !a.quiet && IsTerminal(err);
    for (size_t i = 1; i < a.positional.size(); ++i) {
        // Read by the bytes the system gave: a name that is not UTF-8 names its file all the same.
        const SystemPath &input = a.positional[i];
        ProgressBar bar(QStringLiteral("Reading %1").arg(input.shownFileName()), showBar, err);
        ReadInput(input, a.read, records, tally, [&](qint64 done, qint64 total) { bar.update(done, total); });
    }

    // Done before the records are handed over, so these words never reach the table or its
    // duplicate counts. Without --sample the count stays 0 and its summary line is not printed.
    const qint64 withDigits = a.sample ? LeaveOutWordsWithDigits(records) : 0;

    const auto &bad = tally.badLines;
    const qint64 badCount = qint64(bad.size());
    // A --sample run never gets in here, because that option turns skipBad on.
    if (!bad.empty() && !a.skipBad) {
        // A failed run adds nothing, so that running it again once the lines are mended adds
        // every record once.
        ShowBadLines(bad, err, false);
        // The lines are already listed; RunImportCommand prints this message after them and
        // returns kExitFailed.
        throw EKwirdelError(Counted(badCount,
                                    "%1 bad line; nothing was added. Mend it, or give --skip-bad to add "
                                    "the other records.",
                                    "%1 bad lines; nothing was added. Mend them, or give --skip-bad to "
                                    "add the other records."));
    }
    // Prints nothing when there are no bad lines. It is not tied to -q, so skipped lines are named
    // even in a quiet run.
    ShowBadLines(bad, err, true);

    ProgressBar bar(QStringLiteral("Writing"), showBar, err);
    ImportOptions options;
    options.createOnly = a.createOnly;
    options.leaveOutDuplicates = !a.keepDuplicates;
    // The sample is the program's own table, which never has the field.
    options.keepScores = tally.scoredLists > 0 && !a.sample;
    // The flag ImportRecords is given to notice a stop request while this process is not being
    // ended at once.
    options.cancel = cancel;
    options.progress = [&](qint64 done, qint64 total) { bar.update(done, total); };
    // Each stage sets what a stop request does from then on: wait for the import to notice it, end
    // the process at once with the working files known, or, from the commit on, let the run
    // finish. A new stage needs its own case here, or the mode of the stage before stays in force.
    options.stage = [](ImportStage stage, const QStringList &files) {
        switch (stage) {
        case ImportStage::Preparing:
            // A request while the working folder is made is served once its files are known,
            // so that it leaves none of them.
            StopRequests::Cooperate();
            break;
        case ImportStage::Building:
            StopRequests::QuitAtOnce(files);
            break;
        case ImportStage::Committing:
            // value(0) gives an empty string for an empty list, where indexing would be an error.
            StopRequests::CommitStarts(files.value(0));
            break;
        case ImportStage::Moving:
        case ImportStage::Committed:
            StopRequests::Finish();
            break;
        }
    };
    // From the return of this call on the records are in. What follows only reports, and the run
    // ends with kExitOk even when the table could not be checkpointed or its search data not
    // written.
    const ImportResult result = ImportRecords(tablePath, records, options);
    bar.finish();

    // Said whatever -q asks: the second field may have been meant otherwise.
    ShowNumericClueNote(err, a, tally.numericClueLists, result.created);
    // Also printed under -q, since a user who missed it might import the records a second time.
    // The error text is filled into the second part alone, before the two are joined, so the count
    // and the reason each find their own %1.
    if (!result.checkpointError.isEmpty())
        Print(
            err,
            Counted(result.added, "kwirdel-import: added %1 record; ", "kwirdel-import: added %1 records; ") +
                QStringLiteral("the table could not be checkpointed: %1. The records are in the table's "
                               "log file and reach its data file at a later checkpoint; do not import "
                               "them again.")
                    .arg(result.checkpointError));
    if (!result.readyError.isEmpty())
        Print(err, QStringLiteral("kwirdel-import: the records are in, but the table's search data could not "
                                  "be written: %1. The first question will make it.")
                       .arg(result.readyError));

    // The summary goes to out, the notes above to err, so a script can keep the two apart.
    if (!a.quiet) {
        Print(
            out,
            result.created
                ? Counted(result.added, "Made the word table %2 with %1 record.",
                          "Made the word table %2 with %1 records.")
                      .arg(tablePath)
                : Counted(result.added, "Added %1 record to %2.", "Added %1 records to %2.").arg(tablePath));
        if (!bad.empty())
            Print(out, Counted(badCount, "Skipped %1 bad line.", "Skipped %1 bad lines."));
        // A table made by this run held nothing before it: what it left out, the run repeated.
        if (result.duplicates)
            Print(out, Counted(result.duplicates, "Left out %1 record already in the table.",
                               "Left out %1 records already in the table.", true));
        if (result.repeated)
            Print(out, Counted(result.repeated, "Left out %1 record repeated in the input.",
                               "Left out %1 records repeated in the input.", true));
        if (withDigits)
            Print(out, Counted(withDigits, "Left out %1 word that holds a digit.",
                               "Left out %1 words that hold a digit."));
        // Tests whether the option was given, not the count, so the line appears for zero too:
        // --min-score 50 with nothing below it gives "Left out 0 words scored below 50."
        if (a.read.minScore)
            Print(out, Counted(tally.scoredBelow, "Left out %1 word scored below %2.",
                               "Left out %1 words scored below %2.")
                           .arg(*a.read.minScore));
        if (tally.withoutScore)
            Print(out, Counted(tally.withoutScore, "Left out %1 word without a score.",
                               "Left out %1 words without a score."));
        if (tally.cluesShortened)
            Print(out, Counted(tally.cluesShortened,
                               "Shortened %1 clue to at most %2 characters where it reads well.",
                               "Shortened %1 clues to at most %2 characters where they read well.")
                           .arg(kClueSize));
        // One line for both counts, so one of them may be zero, as in "Cut 0 words to ... and 3
        // clues to ...". The four texts are filled in a single call, which does not search the
        // inserted ones for markers.
        if (tally.wordsCut || tally.cluesCut)
            Print(out, QStringLiteral("Cut %1 to %2 characters and %3 to %4 characters.")
                           .arg(Counted(tally.wordsCut, "%1 word", "%1 words"), QString::number(kWordSize),
                                Counted(tally.cluesCut, "%1 clue", "%1 clues"), QString::number(kClueSize)));
    }
    return kExitOk;
}

} // namespace

// Lets no standard exception, EKwirdelError or EAbort out of a run; the caller gets a status in
// each case. Help, version and the import's summary go to out, errors to err.
int RunImportCommand(const QList<QByteArray> &arguments, std::FILE *out, std::FILE *err,
                     const std::atomic<bool> *cancel)
{
    // Declared outside the try because parsing has a handler of its own: a wrong argument returns
    // kExitUsage, while the same exception type from the run itself returns kExitFailed.
    ImportArguments a;
    try {
        a = ParseImportArguments(arguments);
    } catch (const EKwirdelError &e) {
        Print(err, QStringLiteral("kwirdel-import: %1 Try --help.").arg(e.message()));
        return kExitUsage;
    }
    // Comes before the names are counted, so --help works without any. When both are given, help
    // wins. The texts end with a newline already, which is why Print, adding another, is not used.
    if (a.help || a.version) {
        std::fputs(a.help ? kUsage : kVersion, out);
        return kExitOk;
    }
    // Stays empty when the number of names is right: one or two for an export, two or more for an
    // import.
    const QString wrongCount =
        a.exportMode ? (a.positional.empty() || a.positional.size() > 2
                            ? QStringLiteral("--export takes a table and at most one output file.")
                            : QString())
                     : (a.positional.size() < 2 ? QStringLiteral("Give the table and at least one input.")
                                                : QString());
    if (!wrongCount.isEmpty()) {
        Print(err, QStringLiteral("kwirdel-import: %1 Try --help.").arg(wrongCount));
        return kExitUsage;
    }
    // The first handler that matches is the one that runs, so EAbort stands ahead of the broader
    // ones to keep an interruption apart from a failure, with its own message and kExitCancelled.
    try {
        return a.exportMode ? Export(a, out, err, cancel) : Import(a, out, err, cancel);
    } catch (const EAbort &) {
        Print(err, a.exportMode ? QStringLiteral("kwirdel-import: interrupted; nothing was written.")
                                : QStringLiteral("kwirdel-import: interrupted; nothing was added."));
        return kExitCancelled;
    } catch (const EKwirdelError &e) {
        Print(err, QStringLiteral("kwirdel-import: %1").arg(e.message()));
        return kExitFailed;
    } catch (const std::exception &e) {
        // Takes what the libraries throw, such as std::bad_alloc when the records outgrow the
        // memory; what() gives plain bytes, read here in the locale's encoding.
        Print(err, QStringLiteral("kwirdel-import: %1").arg(QString::fromLocal8Bit(e.what())));
        return kExitFailed;
    }
}
