#pragma once

#include "tools/import/SystemFiles.h"

#include <QByteArray>
#include <QString>

// The forms an export writes a table's records in, each one the import reads back, under a name
// of its kind, as the same records.
enum class ExportFormat {
    Tsv,  // word<TAB>clue
    Dict, // word;score;clue, the score empty where the table keeps none
    Csv,  // word,clue
};

// "tsv", "dict" or "csv" in any case; throws EKwirdelError for anything else.
ExportFormat ExportFormatFromName(const QString &name);

// The format an output's file name asks for: ".dict" and ".csv" theirs, any other tab-separated.
ExportFormat ExportFormatOf(const SystemPath &output);

// One exported line, without its line end. A line break inside a text becomes a blank. A text is
// quoted, its quotes doubled, where the reader would otherwise split it, trim it or take a quote
// for the start of one: one with a blank at an end or holding a tab, and one that starts with a
// quote (tab-separated), that holds a quote or ";" (".dict"), or a quote, ";" or "," (CSV).
QByteArray ExportLine(ExportFormat format, const QString &word, const QString &clue,
                      const QString &score = {});
// The tab-separated line.
QByteArray ExportLine(const QString &word, const QString &clue);

// The line naming the columns, which goes first when the first record's line would read as one.
QByteArray HeaderLine(ExportFormat format);
