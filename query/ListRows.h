#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

class QueryResult;
class RecordStore;
struct IndexOrder;

// One word table searched beside others: its records and where its word, clue and score are.
struct SearchedTable {
    std::shared_ptr<const RecordStore> store;
    int wordField = -1;
    int clueField = -1;
    int scoreField = -1; // -1: the table keeps no scores
};

// The word and clue pairs of the tables before a list, the texts exactly as stored, looked up
// along each table's word-and-clue order.
class EarlierPairs {
public:
    explicit EarlierPairs(std::vector<SearchedTable> tables);
    ~EarlierPairs();
    EarlierPairs(const EarlierPairs &) = delete;
    EarlierPairs &operator=(const EarlierPairs &) = delete;

    bool empty() const { return tables_.empty(); }
    // Whether an earlier table holds the pair of the slot: a search in each order.
    bool holds(const SearchedTable &table, quint32 slot) const;
    // The same for every slot of the table, in one walk along its order and theirs.
    std::vector<bool> heldSlots(const SearchedTable &table) const;
    // Changes whenever one of the earlier tables' records does.
    std::vector<quint64> revisions() const;

private:
    struct Ordered;
    std::vector<SearchedTable> tables_;
    std::vector<std::unique_ptr<Ordered>> orders_;
};

// A list's part of a search: its rows of a question, without those a table before it holds and
// those under its minimum score. Keeps what it works out for the next question.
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
    bool heldKnownAt(const std::vector<quint64> &at) const { return heldKnown_ && at == heldAt_; }

    SearchedTable table_; // the store of the rows last asked about
    int minScore_ = 0;
    // Scores by slot, read once, for the minimum; and the pairs held earlier, by slot, for large
    // results, with the revisions they were made at.
    std::vector<qint16> scores_;
    std::vector<bool> held_;
    std::vector<quint64> heldAt_;
    std::vector<quint64> scoresAt_;
    bool heldKnown_ = false;
};
