#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QueryResult;

// The rows of one question over several word tables, the own table first and then the lists in
// their priority: each table's rows (those a table before it holds already, and those under a
// list's minimum score, taken away beforehand), merged in the order asked. Never changes once
// made. Rows are merged only as far as they are read, so the first screen of a large result costs
// little; read it on the thread of the tables' objects.
class MergedResult {
public:
    struct Part {
        std::shared_ptr<const QueryResult> rows; // in the order asked
        QString name;                            // the List column's text; empty for the own table
        int wordField = -1;
        int clueField = -1;
        int scoreField = -1; // -1 for a table without scores
    };
    // Records: each table's rows in its records' own order, one table after the other. Score: best
    // first, rows without a score after those with one, then by word.
    enum class Order { Records, Word, Clue, WordAndClue, Score };
    enum class Column { Word, Clue, List, Score };

    // No rows.
    MergedResult() = default;
    MergedResult(std::vector<Part> parts, Order order);
    MergedResult(const MergedResult &) = delete;
    MergedResult &operator=(const MergedResult &) = delete;
    static const std::shared_ptr<const MergedResult> &Empty();

    int count() const { return count_; }
    bool isEmpty() const { return count_ == 0; }

    // Where a row comes from: its table's part and its row in that part's rows.
    struct Origin {
        int part = -1;
        int row = -1;
    };
    // {-1, -1} outside the rows.
    Origin origin(int row) const;
    // A row's text in a column; empty outside the rows and where the table has no such value.
    QString text(int row, Column column) const;

private:
    // Merges until the row is known.
    void mergeTo(int row) const;
    void sortByScore() const;
    // Which of two part rows comes first; ties go to the earlier part, then to the part's order.
    bool before(const Origin &a, const Origin &b) const;
    std::optional<int> score(const Origin &o) const;

    std::vector<Part> parts_;
    Order order_ = Order::Records;
    int count_ = 0;
    std::vector<int> starts_; // each part's first row in the Records order
    bool inTurn_ = true;      // the rows are each part's in turn: nothing to merge
    // Rows merged so far, each a part in the high half and its row in the low half.
    mutable std::vector<quint64> merged_;
    mutable std::vector<int> next_; // each part's first row not merged yet
};
