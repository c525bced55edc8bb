#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// The fields of one record of a word list, split at its separator with quotes as spreadsheet
// programs write them: a field that starts with a quote (after blanks) runs to the next lone
// quote, and a doubled quote inside stands for one quote.

// A view into its line, or into its own text when a doubled quote had to be undone. Moving a
// QString keeps its characters where they are, so the view survives the field's move within the
// vector.
struct CsvField {
    QStringView text;
    QString unquoted;
    bool quoted = false; // the text stood between quotes
};

struct CsvLine {
    std::vector<CsvField> fields;
    QString error;
    bool openQuote = false; // a quoted text runs on past the end
};

// Splits one record into fields, reusing result's room.
void SplitCsvLine(QStringView line, QChar separator, CsvLine &result);
CsvLine SplitCsvLine(QStringView line, QChar separator);

// Anything but U+0000..U+0020 in the text.
inline bool HasText(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x20)
            return true;
    }
    return false;
}

// Fields but for empty ones at the end.
size_t FieldCount(const std::vector<CsvField> &fields);

// A whole number of at most 12 digits, perhaps signed, blanks around it aside.
bool IsWholeNumber(QStringView text);
