#pragma once

#include "query/MergedResult.h"
#include "report/BandReport.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <memory>

// The rows of a search over the own table and the word lists, for the grid: Word, Description,
// List and Score, each cell read from the merged rows when the grid asks for it.
class TMergedSource : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TMergedSource(QObject *parent = nullptr);

    // The columns' titles, which a title click names.
    static const QStringList &ColumnNames();
    static constexpr int ScoreColumn = int(MergedResult::Column::Score);

    void setResult(std::shared_ptr<const MergedResult> result);
    const std::shared_ptr<const MergedResult> &result() const { return result_; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const MergedResult> result_ = MergedResult::Empty();
};

// Lets the word list report read merged rows, as it reads a table's.
class TMergedReportSource : public TReportDataSource {
public:
    explicit TMergedReportSource(std::shared_ptr<const MergedResult> result);
    int count() const { return result_->count(); }

    bool active() const override { return true; }
    void first() override { row_ = 0; }
    void next() override { ++row_; }
    bool eof() const override { return row_ >= result_->count(); }
    QString fieldText(const QString &field) const override;

private:
    std::shared_ptr<const MergedResult> result_;
    int row_ = 0;
};
