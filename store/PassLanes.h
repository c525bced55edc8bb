#pragma once

#include "store/FilterHint.h"
#include "store/LargePages.h"
#include "store/RecordStore.h"
#include "store/SearchLists.h"
#include "store/SideBySide.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

// A length kept in a byte: this one says "look at the text".
constexpr quint8 LengthBeyond = LengthCheck::Beyond;

// Whether reading a kept list by slot for `reads` of its `records` reaches nearly every page of
// it: bringing it in at once then costs less than a fault a page.
inline bool ReachesMostPages(size_t reads, size_t records)
{
    return reads >= records / 64;
}

// A lane is filled whole by the workers that make it: they write its pages first, side by side.
template <typename T> using Lane = UnsetList<T>;

// Per-record facts laid out in one order's sequence, so that a filter pass reads them front to
// back instead of jumping to every record. A slot's text never changes, so the lanes stay right
// while their store has not changed since they were made.
struct PassLanes {
    PassLanes() = default;
    PassLanes(const PassLanes &) = delete; // the buckets point into their own lists
    PassLanes &operator=(const PassLanes &) = delete;

    std::weak_ptr<const RecordStore> store;
    quint64 revision = 0;
    quint64 refreshes = 0;           // FilterCache::Refreshes() when the lanes were made
    const quint32 *source = nullptr; // the order's data when the lanes were made
    // The order itself, in the store: right while the store's revision stays.
    const std::vector<quint32> *order = nullptr;
    std::vector<Lane<quint8>> lengths; // per field, filled on first use
    std::vector<Lane<quint32>> heads;
    // Of the clue signatures and details a question reads, one is laid out: the details when it
    // needs any of their bits, as they rule out more. The other is read through the order for
    // the records the lane lets through.
    std::vector<Lane<quint64>> signatures;
    std::vector<Lane<quint64>> details;
    std::vector<Lane<quint32>> anagramKeys; // folded by AnagramLaneKey
    std::vector<Lane<quint16>> letters;     // TextLetters, made on first use
    std::vector<Lane<quint8>> lasts;        // TextLastLetter, made on first use
    // The positions of the texts of one kept length, in order, with the first byte of each
    // one's head; the rest of a head is read through the order from the kept shapes.
    struct Bucket {
        std::span<const quint32> positions;
        std::span<const quint8> firsts;
    };
    // A field's buckets, each a stretch of two lists as long as the order: two large blocks
    // fault in far fewer pages than a pair of lists per length.
    struct LengthBuckets {
        UnsetList<quint32> positions;
        UnsetList<quint8> firsts;
        std::vector<Bucket> byLength; // per kept length
    };
    std::vector<LengthBuckets> buckets; // per field
    // A kept list's values for the records of one bucket, in the bucket's sequence: a question
    // within one length then reads them front to back instead of a page a record.
    struct BucketValues {
        int field;
        quint8 length;
        const quint64 *list;
        std::vector<quint64> values;
    };
    std::vector<BucketValues> bucketValues;

    // A field's lane, made over the whole order on first use from each slot's value.
    // Made in two halves at once on a big order: make() may only read.
    template <typename T, typename Make>
    Lane<T> &lane(std::vector<Lane<T>> PassLanes::*lanes, int field, Make make)
    {
        Lane<T> &list = (this->*lanes)[size_t(field)];
        if (list.empty() && !order->empty()) {
            const quint32 *sequence = order->data();
            list = MadeInHalves<T>(order->size(), [&](T *items, size_t from, size_t to) {
                for (size_t i = from; i < to; ++i)
                    items[i] = make(sequence[i]);
            });
        }
        return list;
    }
    // The positions whose field is `length` long (kept length), in order.
    const Bucket &lengthBucket(const RecordStore &st, int field, quint8 length);
    // The values of the kept list at `list` for that bucket's positions, made on first use.
    const std::vector<quint64> &valuesInBucket(const RecordStore &st, int field, quint8 length,
                                               const quint64 *list);
    // The field's TextLetters in the order's sequence, counted front to back through the slots.
    const Lane<quint16> &lettersLane(const RecordStore &st, int field);
    // The field's TextLastLetter in the order's sequence, made the same way.
    const Lane<quint8> &lastLettersLane(const RecordStore &st, int field);
    void makeLetterLanes(const RecordStore &st, int field);
    void makeLengthBuckets(const RecordStore &st, int field);
    // Forgets every lane and bucket: the kept lists they were made from are no longer trusted.
    void forgetMade();
};

// The lanes of the last few orders filtered, the last used first.
class PassLanesCache {
public:
    PassLanes &lanesFor(const std::shared_ptr<const RecordStore> &st, const std::vector<quint32> &order);

private:
    static constexpr size_t Kept = 4;
    std::vector<std::unique_ptr<PassLanes>> lanes_;
};
