/*
 * Turns a word, its clue and its score into one line of text, in a format picked by name or by the
 * output's file name. ExportLine sets the order of the columns and their separators, and passes
 * word and clue through Field, which flattens line breaks, quotes where needed and encodes as
 * UTF-8. HeaderLine names the columns in that same order, so the two must change together.
 */
#include "tools/import/ExportFormat.h"

#include "common/Errors.h"

namespace {

// What the reader trims from the ends of a text.
bool IsBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

QByteArray Field(QString text, ExportFormat format)
{
    // The pair goes first, so that a CRLF becomes one blank and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Tested after the line breaks are replaced: a clue ending in a line break now ends in a blank
    // and is quoted to keep it.
    bool quote = (!text.isEmpty() && (IsBlank(text.front()) || IsBlank(text.back()))) ||
                 text.contains(QLatin1Char('\t'));
    switch (format) {
    case ExportFormat::Tsv:
        // A quote inside a text reads as itself there: lists written by hand have them unquoted.
        quote = quote || text.trimmed().startsWith(QLatin1Char('"'));
        break;
    case ExportFormat::Dict:
        quote = quote || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char(';'));
        break;
    case ExportFormat::Csv:
        // A ";" too: the reader takes it for the separator when as many lines hold it as a ",".
        quote = quote || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char(',')) ||
                text.contains(QLatin1Char(';'));
        break;
    }
    // The inner quotes are doubled before the outer ones are added: as CSV, 5" nail becomes "5""
    // nail".
    if (quote)
        text = QLatin1Char('"') + text.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    return text.toUtf8();
}

} // namespace

ExportFormat ExportFormatFromName(const QString &name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("tsv"))
        return ExportFormat::Tsv;
    if (n == QLatin1String("dict"))
        return ExportFormat::Dict;
    if (n == QLatin1String("csv"))
        return ExportFormat::Csv;
    throw EKwirdelError(QStringLiteral("Unknown format \"%1\": use tsv, dict or csv.").arg(name));
}

ExportFormat ExportFormatOf(const SystemPath &output)
{
    // Lower case makes "LIST.CSV" a CSV file too.
    const QByteArray name = output.fileName().toLower();
    if (name.endsWith(".dict"))
        return ExportFormat::Dict;
    if (name.endsWith(".csv"))
        return ExportFormat::Csv;
    return ExportFormat::Tsv;
}

QByteArray ExportLine(ExportFormat format, const QString &word, const QString &clue, const QString &score)
{
    switch (format) {
    case ExportFormat::Tsv:
        // Leaves the switch for the two-argument overload below; the score is dropped, as it is
        // for CSV.
        break;
    // CAT with score 50 and clue "Pet; it purrs" gives CAT;50;"Pet; it purrs", while an empty
    // score still keeps both its separators.
    case ExportFormat::Dict:
        // A score is digits or nothing: never quoted.
        return Field(word, format) + ';' + score.toUtf8() + ';' + Field(clue, format);
    case ExportFormat::Csv:
        return Field(word, format) + ',' + Field(clue, format);
    }
    return ExportLine(word, clue);
}

QByteArray ExportLine(const QString &word, const QString &clue)
{
    return Field(word, ExportFormat::Tsv) + '\t' + Field(clue, ExportFormat::Tsv);
}

QByteArray HeaderLine(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Tsv:
        break;
    case ExportFormat::Dict:
        return "word;score;clue";
    case ExportFormat::Csv:
        return "word,clue";
    }
    return "word\tclue";
}
