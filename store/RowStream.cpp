/*
 * Reads a query's rows into batches, either on demand in the caller's thread or ahead of it on a
 * second thread. The reader fills a batch outside the lock and queues it in ready_; next() takes
 * the front one and returns the previous batch through spare_, so its buffers are used again. One
 * mutex and one condition variable serve both directions.
 */
#include "store/RowStream.h"

RowStream::RowStream(Sql::Statement &query, int texts, bool threaded) : query_(query), texts_(texts)
{
    if (threaded)
        reader_ = std::thread([this] { run(); });
}

RowStream::~RowStream()
{
    if (!reader_.joinable())
        return;
    {
        // Set under the lock, or the reader could test its condition, miss the change and sleep
        // through the notification.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    reader_.join();
}

bool RowStream::fill(Batch &batch)
{
    batch.keys.clear();
    batch.sizes.clear();
    batch.bytes.clear();
    // Never stepped past its end: the engine would start the query over.
    while (!drained_ && batch.rows() < BatchRows) {
        if (!query_.step()) {
            drained_ = true;
            break;
        }
        batch.keys.push_back(query_.integer(0));
        for (int c = 1; c <= texts_; ++c) {
            const QByteArrayView text = query_.utf8(c);
            // NULL and empty texts both add no bytes, so only the size tells them apart: "ab",
            // NULL, "" give 2, -1, 0.
            const int n = text.isNull() ? -1 : int(text.size());
            batch.sizes.push_back(n);
            if (n > 0)
                batch.bytes.insert(batch.bytes.end(), text.data(), text.data() + n);
        }
    }
    return batch.rows() != 0;
}

void RowStream::run()
{
    try {
        for (;;) {
            Batch batch;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || ready_.size() < InFlight; });
                if (stop_)
                    return;
                if (!spare_.empty()) {
                    batch = std::move(spare_.back());
                    spare_.pop_back();
                }
            }
            const bool more = fill(batch);
            const std::lock_guard lock(mutex_);
            if (more)
                ready_.push_back(std::move(batch));
            // With exactly 4096 rows the first batch is full and drained_ still false; the next
            // fill finds no row, queues nothing and ends here.
            finished_ = drained_;
            changed_.notify_all();
            if (drained_)
                return;
        }
    } catch (...) {
        const std::lock_guard lock(mutex_);
        error_ = std::current_exception();
        finished_ = true;
        changed_.notify_all();
    }
}

const RowStream::Batch *RowStream::next()
{
    if (ended_)
        return nullptr;
    if (!reader_.joinable()) {
        ended_ = !fill(current_);
        return ended_ ? nullptr : &current_;
    }
    std::unique_lock lock(mutex_);
    spare_.push_back(std::move(current_));
    changed_.notify_all();
    changed_.wait(lock, [&] { return !ready_.empty() || finished_; });
    // The queue is looked at before the error, so batches completed before a failure are still
    // handed out.
    if (ready_.empty()) {
        ended_ = true;
        if (error_)
            std::rethrow_exception(error_);
        return nullptr;
    }
    current_ = std::move(ready_.front());
    ready_.pop_front();
    return &current_;
}
