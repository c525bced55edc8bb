#pragma once

#include <QString>

#include <memory>
#include <vector>

class RecordStore;

// The rows a question gave: the record slots that passed, in the order asked for, over the
// shared records they came from. Never changes once made: the records may grow, records may be
// changed or deleted and the table may filter again, yet a copy of the pointer keeps reading the
// same rows and texts (a slot's text never changes, and the records are kept while it holds
// them). Read it on the thread that uses the table objects of its file.
class QueryResult {
public:
    // No records: no rows, no fields.
    QueryResult() = default;
    QueryResult(std::shared_ptr<const RecordStore> store, std::vector<quint32> rowSlots);
    QueryResult(const QueryResult &) = delete;
    QueryResult &operator=(const QueryResult &) = delete;

    // The one empty result, shared.
    static const std::shared_ptr<const QueryResult> &Empty();

    int count() const { return int(rowSlots_.size()); }
    bool isEmpty() const { return rowSlots_.empty(); }
    const std::vector<quint32> &rowSlots() const { return rowSlots_; }
    const std::shared_ptr<const RecordStore> &store() const { return store_; }

    int fieldCount() const;
    int fieldIndex(const QString &name) const; // -1 when there is no such field
    // A row's field as text; empty outside the rows or fields.
    QString fieldText(int row, int field) const;
    // The record key of a row, -1 outside the rows.
    qint64 id(int row) const;

private:
    std::shared_ptr<const RecordStore> store_;
    std::vector<quint32> rowSlots_;
};
