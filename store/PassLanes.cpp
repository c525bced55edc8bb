#include "store/PassLanes.h"

#include "store/FilterCache.h"

#include <type_traits>
#include <utility>

namespace {

bool SameStore(const std::weak_ptr<const RecordStore> &a, const std::shared_ptr<const RecordStore> &b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

} // namespace

const PassLanes::Bucket &PassLanes::lengthBucket(const RecordStore &st, int field, quint8 length)
{
    const LengthBuckets &made = buckets[size_t(field)];
    if (made.byLength.empty())
        makeLengthBuckets(st, field);
    return made.byLength[length];
}

const std::vector<quint64> &PassLanes::valuesInBucket(const RecordStore &st, int field, quint8 length,
                                                      const quint64 *list)
{
    for (const BucketValues &b : bucketValues) {
        if (b.field == field && b.length == length && b.list == list)
            return b.values;
    }
    const Bucket &bucket = lengthBucket(st, field, length);
    const quint32 *sequence = order->data();
    const size_t n = bucket.positions.size();
    const bool whole = ReachesMostPages(n, order->size());
    if (whole)
        st.search().readInKept(list);
    std::vector<quint64> values(n);
    for (size_t k = 0; k < n; ++k) {
        if (k + 16 < n)
            Prefetch(&list[sequence[bucket.positions[k + 16]]]);
        values[k] = list[sequence[bucket.positions[k]]];
    }
    if (whole)
        st.search().releaseKept(list);
    bucketValues.push_back({field, length, list, std::move(values)});
    return bucketValues.back().values;
}

void PassLanes::makeLengthBuckets(const RecordStore &st, int field)
{
    // Kept per record (measured front to back through the texts when first asked): in the
    // order's sequence every text would be a far read. One pass through the order gathers both
    // bytes, fetching a few records ahead; on a big order each half of it on a processor of its
    // own, each counting its lengths, so that the second then places its positions after the
    // first's.
    const quint64 *shapes = st.search().shapesOf(field);
    const quint32 *sequence = order->data();
    const size_t n = order->size();
    st.search().readInKept(shapes);
    // Scratch in one block: the heads' first bytes in the order's sequence, then the lengths
    // unless their lane is made (the buckets hold what it would say).
    Lane<quint8> &lane = lengths[size_t(field)];
    const bool laneMade = !lane.empty() || n == 0;
    UnsetList<quint8> scratch;
    ResizeLarge(scratch, laneMade ? n : 2 * n);
    quint8 *firsts = scratch.data();
    quint8 *list = laneMade ? lane.data() : scratch.data() + n;
    constexpr size_t Kinds = size_t(LengthBeyond) + 1;
    const size_t parts = PartsFor(n);
    std::vector<std::vector<size_t>> counts(parts, std::vector<size_t>(Kinds));
    RunParts(n, parts, [&](size_t part, size_t from, size_t to) {
        std::vector<size_t> &count = counts[part];
        for (size_t i = from; i < to; ++i) {
            if (i + 16 < to)
                Prefetch(&shapes[sequence[i + 16]]);
            const quint64 shape = shapes[sequence[i]];
            if (!laneMade)
                list[i] = quint8(shape);
            firsts[i] = quint8(shape >> 8);
            ++count[list[i]];
        }
    });
    LengthBuckets &made = buckets[size_t(field)];
    ResizeLarge(made.positions, n);
    ResizeLarge(made.firsts, n);
    made.byLength.resize(Kinds);
    // counts[part][k] becomes where the part's positions of length k start in both lists.
    size_t start = 0;
    for (size_t k = 0; k < Kinds; ++k) {
        size_t total = 0;
        for (std::vector<size_t> &count : counts)
            total += std::exchange(count[k], start + total);
        made.byLength[k] = {std::span(made.positions).subspan(start, total),
                            std::span(made.firsts).subspan(start, total)};
        start += total;
    }
    RunParts(n, parts, [&](size_t part, size_t from, size_t to) {
        std::vector<size_t> &at = counts[part];
        for (size_t i = from; i < to; ++i) {
            const size_t k = at[list[i]]++;
            made.positions[k] = quint32(i);
            made.firsts[k] = firsts[i];
        }
    });
    // Let go of: the heads in a bucket are read from them by slot, which reaches few pages.
    st.search().releaseKept(shapes);
}

const Lane<quint16> &PassLanes::lettersLane(const RecordStore &st, int field)
{
    Lane<quint16> &list = letters[size_t(field)];
    if (list.empty() && !order->empty())
        makeLetterLanes(st, field);
    return list;
}

const Lane<quint8> &PassLanes::lastLettersLane(const RecordStore &st, int field)
{
    Lane<quint8> &list = lasts[size_t(field)];
    if (list.empty() && !order->empty())
        makeLetterLanes(st, field);
    return list;
}

void PassLanes::makeLetterLanes(const RecordStore &st, int field)
{
    // Kept per slot (and in the filter cache file), made front to back through the texts when
    // first asked; laid out here in the order's sequence, both lanes in one pass.
    const quint64 *facts = st.search().letterFactsOf(field);
    st.search().readInKept(facts);
    Lane<quint16> &list = letters[size_t(field)];
    Lane<quint8> &last = lasts[size_t(field)];
    const quint32 *sequence = order->data();
    const size_t n = order->size();
    ResizeLarge(list, n);
    ResizeLarge(last, n);
    InHalves(n, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            if (i + 16 < to)
                Prefetch(&facts[sequence[i + 16]]);
            const quint64 f = facts[sequence[i]];
            list[i] = quint16(f);
            last[i] = quint8(f >> 16);
        }
    });
    st.search().releaseKept(facts);
}

void PassLanes::forgetMade()
{
    const auto forget = [](auto &perField) {
        for (auto &made : perField)
            made = std::remove_reference_t<decltype(made)>();
    };
    forget(lengths);
    forget(heads);
    forget(signatures);
    forget(details);
    forget(anagramKeys);
    forget(letters);
    forget(lasts);
    forget(buckets);
    bucketValues.clear();
    refreshes = FilterCache::Refreshes();
}

PassLanes &PassLanesCache::lanesFor(const std::shared_ptr<const RecordStore> &st,
                                    const std::vector<quint32> &order)
{
    for (size_t i = 0; i < lanes_.size(); ++i) {
        const PassLanes &l = *lanes_[i];
        if (SameStore(l.store, st) && !l.store.expired() && l.revision == st->revision() &&
            l.refreshes == FilterCache::Refreshes() && l.source == order.data() &&
            l.order->size() == order.size()) {
            std::rotate(lanes_.begin(), lanes_.begin() + qsizetype(i), lanes_.begin() + qsizetype(i) + 1);
            return *lanes_.front();
        }
    }
    // Lanes of a store's earlier state are never right again, nor those that may name kept lists
    // let go of since.
    std::erase_if(lanes_, [&](const std::unique_ptr<PassLanes> &l) {
        return l->store.expired() || (SameStore(l->store, st) && l->revision != st->revision()) ||
               l->refreshes != FilterCache::Refreshes();
    });
    auto l = std::make_unique<PassLanes>();
    l->store = st;
    l->revision = st->revision();
    l->refreshes = FilterCache::Refreshes();
    l->source = order.data();
    l->order = &order;
    const size_t fields = size_t(st->fieldCount());
    l->lengths.resize(fields);
    l->heads.resize(fields);
    l->signatures.resize(fields);
    l->details.resize(fields);
    l->anagramKeys.resize(fields);
    l->letters.resize(fields);
    l->lasts.resize(fields);
    l->buckets.resize(fields);
    lanes_.insert(lanes_.begin(), std::move(l));
    if (lanes_.size() > Kept)
        lanes_.pop_back();
    return *lanes_.front();
}
