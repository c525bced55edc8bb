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

    // No rows, for the next question; the room made for the last is kept when it is small.
    void clear();
    // The next table's rows, in the tables' priority.
    void add(const SearchedTable &table, std::shared_ptr<const QueryResult> rows);
    bool empty() const { return sources_.empty(); }
    // For each of the table's slots, whether one of the rows added holds its pair.
    std::vector<bool> held(const SearchedTable &table, const std::vector<quint32> &rowSlots) const;

    // What the pairs come from: each table's store with its revision, and its rows.
    struct Source {
        SearchedTable table;
        std::shared_ptr<const QueryResult> rows;
        quint64 revision = 0;
    };
    const std::vector<Source> &sources() const { return sources_; }

    // A pair's hash and where it is: a source and a slot, or a place in the slots asked about.
    struct Hashed {
        quint64 hash;
        quint32 slot;
        quint32 at;
    };

private:
    std::vector<Source> sources_;
    // The hashes of the rows added, in order of hash; made when first asked, and for the rows
    // added since.
    mutable std::vector<Hashed> sorted_;
    mutable std::vector<Hashed> scratch_;
    mutable std::vector<Hashed> more_;
    mutable size_t merged_ = 0; // sources whose rows are in sorted_
    // The hashes held() made last, for when the same rows are added next, as a list's are.
    mutable std::vector<Hashed> lastAsked_;
    mutable std::vector<quint32> lastAskedSlots_;
    mutable const RecordStore *lastAskedStore_ = nullptr;
};

// A list's part of a search: its rows of a question, without those a table before it holds and
// those under its minimum score. Keeps what it works out for the same question asked again.
class ListFilter {
public:
    // The fields of the list's records; its store is the one each question's rows come from.
    ListFilter(int wordField, int clueField, int scoreField, int minScore);
    ~ListFilter();

    std::shared_ptr<const QueryResult> rowsOf(std::shared_ptr<const QueryResult> rows,
                                              const EarlierPairs &earlier);
    // The rows of the last rowsOf at or over the minimum score, those held earlier among them: what
    // the list holds for the lists after it.
    const std::shared_ptr<const QueryResult> &scoredRows() const { return lastScored_; }

private:
    // Scores by slot, when the minimum leaves something out; none else.
    void readScores();

    SearchedTable table_; // the store of the rows last asked about
    int minScore_ = 0;
    // Scores by slot, read once, for the minimum, with the store and revision they were read at.
    std::vector<qint16> scores_;
    const RecordStore *scoresStore_ = nullptr;
    quint64 scoresRevision_ = 0;
    // The last question's rows, what they came from and what was kept of them.
    std::vector<EarlierPairs::Source> lastFrom_;
    std::shared_ptr<const QueryResult> lastKept_;
    std::shared_ptr<const QueryResult> lastScored_;
};
