#include "store/CursorState.h"

#include "store/FilterCache.h"

#include <optional>
#include <utility>

namespace {

// The record the free filter looks at: the candidate of the running filter pass.
class SlotRecord : public FilterRecord {
public:
    SlotRecord(const RecordStore &store, quint32 slot) : store_(store), slot_(slot) {}
    QString text(int field) const override
    {
        if (field == store_.keyField())
            return QString::number(store_.ids()[slot_]);
        return store_.text(slot_, field).toString();
    }
    bool isNull(int field) const override
    {
        return field != store_.keyField() && store_.text(slot_, field).isEmpty();
    }

private:
    const RecordStore &store_;
    quint32 slot_;
};

} // namespace

// Throws for a name the records have no index of; the empty name is the records' own order.
void RequireIndex(const RecordStore &st, const QString &name)
{
    if (!name.isEmpty() && !st.findIndex(name))
        throw EDatabaseError(QStringLiteral("Index not found: %1").arg(name));
}

// Rebuilds the rows the cursor shows: the order, then the free filter and the question (or the
// record filter event).
void CursorState::apply(bool reread, qint64 keepId)
{
    if (!active())
        return;
    if (editing)
        postEdit();
    if (reread)
        file->syncWithDisk();
    // A stopped pass leaves the rows as they were.
    const auto shownStore = store;
    const auto shown = result;
    const int shownRow = row;
    const bool shownEof = eof;
    store = file->store();
    const std::shared_ptr<const RecordStore> st = store;
    const std::vector<quint32> &order = st->orderOf(st->findIndex(indexName));
    result = QueryResult::Empty();
    row = -1;
    eof = true;
    std::vector<quint32> rows;
    if (filtered && question && question->acceptsNothing() && !filterExpr) {
        // nothing to pass
    } else if (filtered && filters()) {
        try {
            rows = filterPass(st, order);
        } catch (const EQuestionStopped &) {
            store = shownStore;
            result = shown;
            row = shownRow;
            eof = shownEof;
            throw;
        }
    } else {
        rows = order;
    }
    result = std::make_shared<const QueryResult>(st, std::move(rows));
    placeCursor(*st, keepId);
    viewChanged();
}

// The rows of the order that the free filter and the callback accept.
std::vector<quint32> CursorState::filterPass(const std::shared_ptr<const RecordStore> &st,
                                             const std::vector<quint32> &order)
{
    std::vector<quint32> passed;
    FilterPass running(*st, lanes.lanesFor(st, order));
    struct Reset {
        qint64 &c;
        FilterPass *&p;
        ~Reset()
        {
            c = -1;
            p = nullptr;
        }
    } reset{candidate, pass};
    try {
        pass = &running;
        std::optional<FilterHint> hint;
        if (question)
            hint = question->precheck();
        else if (hasRecordFilter())
            hint = askHint();
        const auto take = [&](quint32 slot) { passed.push_back(slot); };
        // Often enough for a stop to come within a blink, seldom enough to cost nothing.
        unsigned visits = 0;
        // The record filter reads kept values too: when another program changed the kept
        // file while the pass ran, it may have read bad ones, and the pass is made again
        // from the texts. Once let go of, the file is read no more, so that happens once.
        for (;;) {
            const quint64 refreshes = FilterCache::Refreshes();
            running.run(
                hint ? &*hint : nullptr,
                [&](quint32 slot) {
                    if (onPoll && (++visits & 63) == 0 && onPoll())
                        throw EQuestionStopped();
                    candidate = slot;
                    bool accept = true;
                    if (filterExpr)
                        accept = filterExpr->matches(SlotRecord(*st, slot));
                    if (accept && question)
                        accept = question->accepts(RecordView(*st, slot, &running, scratch));
                    else if (accept && hasRecordFilter())
                        askRecordFilter(accept);
                    if (accept)
                        passed.push_back(slot);
                },
                // The free filter has its say on every record.
                filterExpr ? FilterPass::Visit() : FilterPass::Visit(take));
            FilterCache::Refresh(*st);
            if (FilterCache::Refreshes() == refreshes)
                break;
            passed.clear();
        }
    } catch (const EQuestionStopped &) {
        throw;
    } catch (...) {
        viewChanged();
        throw;
    }
    return passed;
}

// On the first row, or on the record `keepId` when the rows show it.
void CursorState::placeCursor(const RecordStore &st, qint64 keepId)
{
    const std::vector<quint32> &rows = result->rowSlots();
    if (rows.empty())
        return;
    row = 0;
    eof = false;
    if (keepId < 0)
        return;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (st.ids()[rows[i]] == keepId) {
            row = int(i);
            return;
        }
    }
}

void CursorState::postEdit()
{
    const qint64 slot = currentSlot();
    editing = false;
    if (slot < 0)
        return;
    const qint64 id = store->ids()[size_t(slot)];
    try {
        file->update(id, editValues, editOriginal);
    } catch (const EDatabaseError &) {
        // Shows the record as it now is, so the change can be made again from it.
        apply(true, id);
        throw;
    }
    apply(false, id);
}

void CursorState::moveTo(int newRow, bool atEnd)
{
    const int old = row;
    row = newRow;
    eof = atEnd || result->isEmpty();
    if (row != old)
        currentChanged(row);
}
