#pragma once

#include "store/Sqlite.h"

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// The rows of a query (a key in its first column, then texts) read on a second thread and handed
// over a batch at a time, so that storing one batch goes on while the engine reads the next.
// Without the thread the batches are read on demand; the rows are the same either way.
class RowStream {
public:
    struct Batch {
        std::vector<qint64> keys;
        std::vector<qint32> sizes; // per row, per text column: bytes, -1 for NULL
        std::vector<char> bytes;   // the texts, in UTF-8, one after another
        size_t rows() const { return keys.size(); }
    };

    RowStream(Sql::Statement &query, int texts, bool threaded);
    ~RowStream();
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    // The next batch, valid until the next call; nullptr after the last. Throws the engine's error.
    const Batch *next();

private:
    static constexpr size_t BatchRows = 4096;
    static constexpr size_t InFlight = 4;

    bool fill(Batch &batch); // false when the query has no row left
    void run();

    Sql::Statement &query_;
    const int texts_;
    Batch current_;
    bool ended_ = false;
    bool drained_ = false; // the query gave its last row (known to whoever fills)
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> ready_;
    std::vector<Batch> spare_;
    bool finished_ = false; // the reader is done, all its batches queued
    bool stop_ = false;     // the consumer left
    std::exception_ptr error_;
    std::thread reader_; // last: started once the rest is in place
};
