// The export's formats: which one a name asks for, the line each writes, and every record of an
// awkward table read back from each by the reader's own judgement.
#include "common/Errors.h"
#include "tools/import/ExportFormat.h"
#include "tools/import/WordImport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

// Brackets and a bar make blanks at either end of a field visible when a comparison fails: the
// record " lead", "trail " shows as [ lead|trail ]. An empty clue shows as nothing after the bar,
// as in [ash|].
QString Shown(const Pairs &pairs)
{
    QStringList out;
    for (const auto &[w, c] : pairs)
        out << QLatin1Char('[') + w + QStringLiteral("|") + c + QLatin1Char(']');
    return out.join(u' ');
}

// Records an export must take through unchanged: each is put first once, where a line may be
// taken for one naming the columns.
const Pairs kAwkward = {
    {"oak", "A tree, tall; old"},
    {"elm", "say \"hi\""},
    {"\"Hamlet\"", "Danish prince"},
    {"5'11\"", "a height"},
    {" lead", "trail "},
    {"tab\tin", "a\tb"},
    {QStringLiteral("na\u00EFve"), QStringLiteral("\u20AC \u2018quoted\u2019 \U0001F600")},
    {"ash", ""},
    {"HASTINGS", "1066"},
    {"1066", "a year"},
    {"-5", "+7"},
    {"word", "clue"},
    {"word", "score"},
    {"word;score", ""},
    {"word,clue", ""},
    {"a;b", "x,y"},
};

} // namespace

TEST(ExportFormat, ANameOrTheOutputsNameChoosesIt)
{
    // A format left empty means that the name must be refused with an exception. Case is ignored,
    // but nothing is trimmed: " csv" with its blank and ".dict" with its dot are both refused.
    const struct {
        const char *name;
        std::optional<ExportFormat> format;
    } names[] = {
        {"tsv", ExportFormat::Tsv},
        {"dict", ExportFormat::Dict},
        {"csv", ExportFormat::Csv},
        {"CSV", ExportFormat::Csv},
        {"Dict", ExportFormat::Dict},
        {"txt", {}},
        {"", {}},
        {"tab", {}},
        {" csv", {}},
        {".dict", {}},
    };
    for (const auto &n : names) {
        if (n.format) {
            EXPECT_EQ(ExportFormatFromName(QLatin1String(n.name)), *n.format) << n.name;
        } else {
            EXPECT_THROW(ExportFormatFromName(QLatin1String(n.name)), EKwirdelError) << n.name;
        }
    }
    // The outputs are bytes because a file name need not be UTF-8, as "lat\xe9.csv" shows. The
    // last suffix of the file's own name decides: "out.dict.txt" gives Tsv, and so does
    // "list.csv/out", whose dot belongs to the folder. An output with no known suffix falls back
    // to Tsv, where an unknown format name throws.
    const struct {
        QByteArray output;
        ExportFormat format;
    } outputs[] = {
        {"out.txt", ExportFormat::Tsv},     {"out.tsv", ExportFormat::Tsv},
        {"out", ExportFormat::Tsv},         {"-", ExportFormat::Tsv},
        {"/dev/stdout", ExportFormat::Tsv}, {"out.dict", ExportFormat::Dict},
        {"OUT.DICT", ExportFormat::Dict},   {"out.csv", ExportFormat::Csv},
        {"dir/Out.Csv", ExportFormat::Csv}, {"out.dict.txt", ExportFormat::Tsv},
        {"out.csv.bak", ExportFormat::Tsv}, {"list.csv/out", ExportFormat::Tsv},
        {"lat\xe9.csv", ExportFormat::Csv}, {"outdict", ExportFormat::Tsv},
    };
    for (const auto &o : outputs)
        EXPECT_EQ(ExportFormatOf(SystemPath::FromBytes(o.output)), o.format) << o.output.constData();
}

TEST(ExportFormat, EachLineQuotesWhatItsReaderWouldSplitOrTrim)
{
    // A dict line keeps its middle field when there is no score, so "OAK;;A tree" still has the
    // clue third. A quote inside a field is doubled for dict and csv, while tsv leaves 5'11" bare
    // and quotes a field that begins with one. A line break of any kind becomes one blank, "\r\n"
    // included. The literals with the euro sign stop before "5" because a hex escape would take
    // that digit as its own.
    const struct {
        QString word, clue, score;
        QByteArray tsv, dict, csv;
    } cases[] = {
        {"OAK", "A tree", "", "OAK\tA tree", "OAK;;A tree", "OAK,A tree"},
        {"OAK", "A tree", "50", "OAK\tA tree", "OAK;50;A tree", "OAK,A tree"},
        {"ASH", "", "", "ASH\t", "ASH;;", "ASH,"},
        {"HASTINGS", "1066", "-3", "HASTINGS\t1066", "HASTINGS;-3;1066", "HASTINGS,1066"},
        {"a;b", "x,y", "", "a;b\tx,y", "\"a;b\";;x,y", "\"a;b\",\"x,y\""},
        {"5'11\"", "say \"hi\"", "", "5'11\"\tsay \"hi\"", "\"5'11\"\"\";;\"say \"\"hi\"\"\"",
         "\"5'11\"\"\",\"say \"\"hi\"\"\""},
        {"\"Hamlet\"", "prince", "", "\"\"\"Hamlet\"\"\"\tprince", "\"\"\"Hamlet\"\"\";;prince",
         "\"\"\"Hamlet\"\"\",prince"},
        {" oak", "tree ", "", "\" oak\"\t\"tree \"", "\" oak\";;\"tree \"", "\" oak\",\"tree \""},
        {"tab\tin", "a\tb", "", "\"tab\tin\"\t\"a\tb\"", "\"tab\tin\";;\"a\tb\"", "\"tab\tin\",\"a\tb\""},
        {"line", "one\r\ntwo\nthree\rfour", "", "line\tone two three four", "line;;one two three four",
         "line,one two three four"},
        {QStringLiteral("caf\u00E9"), QStringLiteral("\u20AC5"), "",
         "caf\xC3\xA9\t\xE2\x82\xAC"
         "5",
         "caf\xC3\xA9;;\xE2\x82\xAC"
         "5",
         "caf\xC3\xA9,\xE2\x82\xAC"
         "5"},
    };
    for (const auto &c : cases) {
        // The score goes to all three formats, though the tsv and csv lines expected have no place
        // for it. In the second case the 50 shows in the dict line alone.
        EXPECT_EQ(ExportLine(ExportFormat::Tsv, c.word, c.clue, c.score), c.tsv) << c.tsv.constData();
        // The overload without a format must write the same line as Tsv.
        EXPECT_EQ(ExportLine(c.word, c.clue), c.tsv) << c.tsv.constData();
        EXPECT_EQ(ExportLine(ExportFormat::Dict, c.word, c.clue, c.score), c.dict) << c.dict.constData();
        EXPECT_EQ(ExportLine(ExportFormat::Csv, c.word, c.clue, c.score), c.csv) << c.csv.constData();
    }
    EXPECT_EQ(HeaderLine(ExportFormat::Tsv), QByteArray("word\tclue"));
    EXPECT_EQ(HeaderLine(ExportFormat::Dict), QByteArray("word;score;clue"));
    EXPECT_EQ(HeaderLine(ExportFormat::Csv), QByteArray("word,clue"));
}

// Written by the export and read by the import, under a name of its kind, with the reader's own
// judgement of the separator, the scores and a first line naming the columns.
TEST(ExportFormat, EveryRecordReadsBackWhereverItStands)
{
    // Tsv is tried under two names because the reader is given the file by its name and default
    // options, with no word of the format.
    const struct {
        ExportFormat format;
        const char *name;
    } formats[] = {{ExportFormat::Tsv, "export.txt"},
                   {ExportFormat::Tsv, "export.tsv"},
                   {ExportFormat::Dict, "export.dict"},
                   {ExportFormat::Csv, "export.csv"}};
    for (const auto &f : formats) {
        // Each round moves one record to the front and keeps the rest in their order: first = 2
        // gives 2, 0, 1, 3 and so on. That puts "word", "clue" and "word", "score" on the first
        // line once each, where they could pass for column names.
        for (size_t first = 0; first < kAwkward.size(); ++first) {
            Pairs records{kAwkward[first]};
            for (size_t k = 0; k < kAwkward.size(); ++k) {
                if (k != first)
                    records.push_back(kAwkward[k]);
            }
            // A new folder for each round keeps the source table new, so the records of an earlier
            // round cannot mix with these.
            QTemporaryDir dir;
            std::vector<WordEntry> entries;
            for (const auto &[w, c] : records)
                entries.push_back({w, c});
            const QString table = dir.filePath(QStringLiteral("source.db"));
            ImportRecords(table, entries);
            QBuffer exported;
            exported.open(QIODevice::WriteOnly);
            ASSERT_EQ(ExportTable(table, exported, {}, nullptr, {}, f.format), qint64(records.size()));
            const QString path = dir.filePath(QLatin1String(f.name));
            {
                // The block closes the file before the import opens it, so that no bytes are still
                // waiting in the buffer.
                QFile out(path);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                out.write(exported.data());
            }
            std::vector<WordEntry> back;
            ImportTally tally;
            ReadWordListFile(path, ReadOptions{}, back, tally);
            Pairs read;
            for (const WordEntry &e : back)
                read.emplace_back(e.word, e.clue);
            const std::string what = std::string(f.name) + ", first " + Shown({records[0]}).toStdString();
            // The message is built when the check fails, so badLines[0] is not reached while the
            // list is empty.
            EXPECT_TRUE(tally.badLines.empty()) << what << ": " << tally.badLines[0].reason.toStdString();
            // Comparing the joined texts checks number, order and content at once, and a failure
            // prints the exported bytes beside them.
            EXPECT_EQ(Shown(read), Shown(records)) << what << "\n" << exported.data().constData();
        }
    }
}
