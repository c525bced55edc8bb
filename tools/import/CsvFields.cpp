/*
 * Cuts a record into fields in one scan from left to right, each turn of the loop reading one
 * field and the separator after it. Fields are views into the line wherever no quote had to be
 * undone, so the line's characters must outlive the result. A quoting error ends the scan but
 * leaves the earlier fields in place, so only an empty error tells that the record is whole.
 */
#include "tools/import/CsvFields.h"

void SplitCsvLine(QStringView line, QChar sep, CsvLine &result)
{
    result.fields.clear();
    result.error.clear();
    result.openQuote = false;
    qsizetype i = 0;
    const qsizetype n = line.size();
    for (;;) {
        qsizetype j = i;
        // Blanks are skipped only to look for a quote; an unquoted field starts at i and keeps
        // them. The separator test matters when the separator is itself a blank.
        while (j < n && line[j] == QLatin1Char(' ') && line[j] != sep)
            ++j;
        if (j < n && line[j] == QLatin1Char('"')) {
            const qsizetype start = ++j;
            bool closed = false;
            bool doubled = false;
            while (j < n) {
                if (line[j] == QLatin1Char('"')) {
                    if (j + 1 < n && line[j + 1] == QLatin1Char('"')) {
                        doubled = true;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                ++j;
            }
            if (!closed) {
                result.openQuote = true;
                result.error = QStringLiteral("a quoted text is not closed");
                return;
            }
            CsvField field;
            field.quoted = true;
            if (doubled) {
                field.unquoted = line.sliced(start, j - start).toString();
                field.unquoted.replace(QLatin1String("\"\""), QLatin1String("\""));
                // Set after the replacement, which may move the characters the view points to.
                field.text = field.unquoted;
            } else if (j > start) {
                field.text = line.sliced(start, j - start);
            } // else empty: a null text, as an empty quoted field always read
            ++j;
            // A tab is within the skipped range, so the separator test is what stops at it in
            // tab-separated lines.
            while (j < n && line[j] != sep && line[j].unicode() <= 0x20)
                ++j;
            if (j < n && line[j] != sep) {
                result.error = QStringLiteral("text after the closing quote at column %1").arg(j + 1);
                return;
            }
            result.fields.push_back(std::move(field));
            if (j >= n)
                return;
            i = j + 1;
        } else {
            qsizetype end = i;
            while (end < n && line[end] != sep)
                ++end;
            result.fields.push_back({line.sliced(i, end - i), QString(), false});
            if (end >= n)
                return;
            // After a trailing separator i equals n, and the next turn adds an empty field: "a,"
            // gives two.
            i = end + 1;
        }
    }
}

CsvLine SplitCsvLine(QStringView line, QChar sep)
{
    CsvLine result;
    SplitCsvLine(line, sep, result);
    return result;
}

size_t FieldCount(const std::vector<CsvField> &fields)
{
    size_t n = fields.size();
    // "a,,b,," has five fields and counts as three; a first field counts even when empty.
    while (n > 1 && !HasText(fields[n - 1].text))
        --n;
    return n;
}

bool IsWholeNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype i = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
    // Turns away an empty text and a lone sign. Twelve digits can exceed a 32-bit integer.
    if (i >= t.size() || t.size() - i > 12)
        return false;
    for (; i < t.size(); ++i) {
        if (t[i] < u'0' || t[i] > u'9')
            return false;
    }
    return true;
}
