#pragma once

#include "report/BandReport.h"

#include <QHash>

#include <memory>

class QueryResult;
class TTableDBF;

// Lets a report read a table object as its grid shows it: the rows its current index, filter and
// record filter let through, in that order. first() takes the table's result, so a report reads
// the rows as they were when it began even if the table filters again meanwhile; the grid does
// not follow every step, and finish() then leaves the table on the last row. Made over a result,
// it reads that result.
class TTableDataSource : public TReportDataSource {
public:
    explicit TTableDataSource(TTableDBF *table);
    explicit TTableDataSource(std::shared_ptr<const QueryResult> result);

    bool active() const override;
    void first() override;
    void next() override;
    bool eof() const override;
    QString fieldText(const QString &field) const override;

    // Moves the table object onto its last record (does nothing for an empty or closed table, or
    // over a result).
    void finish();

private:
    TTableDBF *table_ = nullptr;
    std::shared_ptr<const QueryResult> result_;
    int row_ = 0;
    mutable QHash<QString, int> fields_;
};
