/*
 * Feeds report code from lists in memory, so a test can lay out records without a table. A reader
 * calls first(), then next() until eof(), and takes values by field name from the row that row_
 * points at.
 */
#pragma once

#include "report/BandReport.h"

#include <stdexcept>
#include <vector>

// Records held in memory, read as a report source.
class FakeSource : public TReportDataSource {
public:
    FakeSource(QStringList fields, std::vector<QStringList> rows, bool isActive = true)
        : fields_(std::move(fields)), rows_(std::move(rows)), active_(isActive)
    {
    }

    bool active() const override { return active_; }
    void first() override
    {
        // A test with a closed source thus fails with an exception if the code under test tries to
        // rewind it.
        if (!active_)
            throw std::logic_error("a closed source was read");
        row_ = 0;
    }
    void next() override { ++row_; }
    bool eof() const override { return row_ >= rows_.size(); }
    QString fieldText(const QString &field) const override
    {
        const auto column = fields_.indexOf(field);
        if (column < 0)
            throw std::out_of_range("no such field");
        // The vector's at() throws once row_ is past the last row, so a read after eof() does not
        // go unnoticed.
        return rows_.at(row_).at(column);
    }

private:
    QStringList fields_;
    std::vector<QStringList> rows_;
    bool active_;
    size_t row_ = 0;
};

// Word records: each entry is a word and its description.
inline FakeSource WordSource(const std::vector<std::pair<QString, QString>> &records, bool isActive = true)
{
    std::vector<QStringList> rows;
    for (const auto &[word, description] : records)
        rows.push_back({word, description});
    return FakeSource({QStringLiteral("Word"), QStringLiteral("Description")}, std::move(rows), isActive);
}
