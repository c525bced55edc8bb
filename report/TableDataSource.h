#pragma once

#include "report/BandReport.h"

#include <QHash>

class TTableDBF;

// Lets a report read a table object as its grid shows it: the rows its current index, filter and
// record filter let through, in that order. Reading goes by row, so the grid does not follow every
// step; finish() then leaves the table on the last row read.
class TTableDataSource : public TReportDataSource {
public:
    explicit TTableDataSource(TTableDBF *table);

    bool active() const override;
    void first() override;
    void next() override;
    bool eof() const override;
    QString fieldText(const QString &field) const override;

    // Moves the table object onto the last record read (does nothing for an empty or closed table).
    void finish();

private:
    TTableDBF *table_;
    int row_ = 0;
    int rows_ = 0;
    mutable QHash<QString, int> fields_;
};
