#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

class QueryResult;
class RecordStore;

// One word table searched beside others: its records and where its word, clue and score are.
struct SearchedTable {
    std::shared_ptr<const RecordStore> store;
    int wordField = -1;
    int clueField = -1;
    int scoreField = -1; // -1: the table keeps no scores
};

// The rows the tables before a list gave for the question the list is asked, with their word and
// clue pairs, the texts exactly as stored. Equal texts answer a question alike, so a list's row
// whose pair an earlier table holds finds it among these rows: the lookup costs what the rows
// do, not what the tables hold.
class EarlierPairs {
public:
    EarlierPairs();
    ~EarlierPairs();
    EarlierPairs(const EarlierPairs &) = delete;
    EarlierPairs &operator=(const EarlierPairs &) = delete;

    // The next table's rows, in the tables' priority.
    void add(const SearchedTable &table, std::shared_ptr<const QueryResult> rows);
    bool empty() const { return sources_.empty(); }
    // Whether one of the rows added holds the pair of the table's slot.
    bool holds(const SearchedTable &table, quint32 slot) const;

    // What the pairs come from: each table's store with its revision, and its rows.
    struct Source {
        SearchedTable table;
        std::shared_ptr<const QueryResult> rows;
        quint64 revision = 0;
    };
    const std::vector<Source> &sources() const { return sources_; }

private:
    struct Entry {
        quint64 hash = 0; // 0: free
        quint32 slot = 0;
        quint32 source = 0;
    };
    void insertFrom(size_t source) const;
    void grow(size_t rows) const;

    std::vector<Source> sources_;
    // Made when first asked, and for the rows added since.
    mutable std::vector<Entry> entries_;
    mutable size_t filled_ = 0;
    mutable size_t inserted_ = 0; // sources whose rows are in entries_
};

// A list's part of a search: its rows of a question, without those a table before it holds and
// those under its minimum score. Keeps what it works out for the same question asked again.
class ListFilter {
public:
    // The fields of the list's records; its store is the one each question's rows come from.
    ListFilter(int wordField, int clueField, int scoreField, int minScore);
    ~ListFilter();

    int minScore() const { return minScore_; }
    std::shared_ptr<const QueryResult> rowsOf(std::shared_ptr<const QueryResult> rows,
                                              const EarlierPairs &earlier);

private:
    bool underMinimum(quint32 slot);

    SearchedTable table_; // the store of the rows last asked about
    int minScore_ = 0;
    // Scores by slot, read once, for the minimum, with the revision they were read at.
    std::vector<qint16> scores_;
    std::vector<quint64> scoresAt_;
    // The last question's rows, what they came from and what was kept of them.
    std::vector<EarlierPairs::Source> lastFrom_;
    std::shared_ptr<const QueryResult> lastKept_;
};
