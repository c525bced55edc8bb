#pragma once

#include "store/FilterHint.h"
#include "store/LargePages.h"
#include "store/RecordStore.h"
#include "store/SearchLists.h"
#include "store/SideBySide.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

// A length kept in a byte: this one says "look at the text".
constexpr quint8 LengthBeyond = 255;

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

// An AnagramKey folded into 32 bits for a lane: the letters A-Z, and their number up to 63 (63
// for any more). The six bits shared by the other letters are left out.
inline quint32 AnagramLaneKey(quint64 key)
{
    return quint32(key & 0x3FFFFFFu) | quint32(std::min<quint64>(key >> 32, 63)) << 26;
}
// Whether a value whose folded key is `key` can match a query whose folded required key is
// `required`: a necessary condition for AnagramKeyFits on the keys unfolded.
inline bool AnagramLaneFits(quint32 key, quint32 required)
{
    return (key >> 26) == (required >> 26) && (key & required) == required;
}
// The same on the letters A-Z alone, for a question whose number of letters the key cannot tell.
inline bool AnagramLaneHolds(quint32 key, quint32 required)
{
    return (key & required & 0x3FFFFFFu) == (required & 0x3FFFFFFu);
}

// The lanes of the last few orders filtered, the last used first.
class PassLanesCache {
public:
    PassLanes &lanesFor(const std::shared_ptr<const RecordStore> &st, const std::vector<quint32> &order);

private:
    static constexpr size_t Kept = 4;
    std::vector<std::unique_ptr<PassLanes>> lanes_;
};

// One filter pass over an order: hands each position the hint does not rule out to the visitor,
// in order, fetching ahead the texts the visitor reads (it tells which through noteRead).
class FilterPass {
public:
    using Visit = std::function<void(quint32 slot)>;

    FilterPass(const RecordStore &st, PassLanes &lanes);
    FilterPass(const FilterPass &) = delete;
    FilterPass &operator=(const FilterPass &) = delete;

    // `hint` may be null: every record is visited. Where the hint decides (FilterHint::decides),
    // the records it accepts go to `take` instead, in their turn, unvisited.
    void run(const FilterHint *hint, const Visit &visit, const Visit &take = {});

    // What the pass already knows of the candidate, so the filter's own look is no far read.
    struct Known {
        int lengthField = -1;
        qsizetype length = 0;
        int headField = -1;
        quint32 head = 0;
    };
    const Known &known() const { return known_; }
    size_t position() const { return position_; } // of the candidate
    PassLanes &lanes() const { return lanes_; }
    void noteRead(int field)
    {
        ++textReads_;
        if (field < 32)
            readMask_ |= 1u << field;
    }

private:
    using BySlotLists = std::array<const quint64 *, 7>;
    // The kept lists a hinted pass checks, made ready for it: the lanes are read for every
    // position, the lists by slot only for the positions the lanes let through.
    struct Checks {
        const quint64 *clueLane = nullptr; // signatures or details in the order's sequence
        // For the groups of options: the details in the order's sequence, which the sweep reads
        // for every position; the signatures by slot, read only for what the details let through.
        const quint64 *optionSignatures = nullptr;
        const quint64 *optionDetails = nullptr;
        const quint64 *optionWholes = nullptr; // by slot, when an option asks for whole words
        quint64 clueLaneRequired = 0;
        const quint32 *anagramLane = nullptr;
        const quint16 *lettersLane = nullptr;
        const quint8 *lastLane = nullptr;
        const quint32 *heads = nullptr;
        const quint64 *signatures = nullptr; // by slot
        const quint64 *details = nullptr;
        const quint64 *wholes = nullptr;
        const quint64 *anagramKeys = nullptr;
        const quint64 *shapes = nullptr;           // for the heads of a length bucket
        const quint64 *bucketSignatures = nullptr; // in the length bucket's sequence
        const quint64 *bucketDetails = nullptr;
        bool byLength = false; // only the records of one length are visited
        bool headInBucket = false;
        bool bySlot() const { return signatures || details || wholes || anagramKeys || shapes; }
        // Every kept list the pass reads by slot.
        BySlotLists bySlotLists() const
        {
            return {signatures, details, wholes, anagramKeys, shapes, optionSignatures, optionWholes};
        }
    };
    // Whether a text whose head starts with `first` (see TextHead) surely holds a character
    // above blank: its first one, or one beyond Latin-1 (0).
    static bool StartsAboveBlank(quint8 first) { return first == 0 || first > 0x20; }
    // A position let through, with its head when a length bucket gives heads.
    struct Entry {
        quint32 position;
        quint32 head;
    };
    static constexpr size_t Window = 4096;

    bool usable(int field) const;
    // A kept list read whole for a lane laid out from it, let go of once the lane is made.
    class LaneSource {
    public:
        LaneSource(const RecordStore &st, const quint64 *list) : st_(st), list_(list) {}
        ~LaneSource() { st_.search().releaseKept(list_); }
        LaneSource(const LaneSource &) = delete;
        LaneSource &operator=(const LaneSource &) = delete;

    private:
        const RecordStore &st_;
        const quint64 *list_;
    };
    // Before the field's lane is made from `kept`, when it is not made yet.
    template <typename T>
    LaneSource readInForLane(std::vector<Lane<T>> PassLanes::*lanes, int field, const quint64 *kept) const;
    // Before the lists by slot are read for `candidates` records.
    void readInBySlot(const Checks &c, size_t candidates) const;
    void scanAll(const Visit &visit);
    void scanHinted(const FilterHint &hint, const Visit &visit, const Visit &take);
    Checks prepare(const FilterHint &hint);
    void prepareClue(Checks &c, const FilterHint &hint);
    void gatherInBucket(Checks &c, const FilterHint &hint, quint8 length);
    template <typename Keep>
    void scanBucket(const Checks &c, const FilterHint &hint, quint8 length, const Keep &keep);
    template <typename Keep> void keepSwept(const Checks &c, const Keep &keep);
    void checkBySlot(const Checks &c, const FilterHint &hint);
    static bool optionsRuleOut(const FilterHint &hint, quint64 signature, quint64 detail, quint64 whole);
    bool optionsRuleOutAt(const Checks &c, const FilterHint &hint, quint32 i) const;
    bool sweep(const Checks &c, const FilterHint &hint);
    bool sweepOptions(const Checks &c, const FilterHint &hint);
    template <typename Pass> void sweepLane(Pass pass);
    void runBatch(bool headInBucket, const Visit &visit);
    void visitAt(size_t i, const Visit &visit)
    {
        position_ = i;
        resumeAt_ = i + 1;
        visit((*lanes_.order)[i]);
    }
    void fetchAhead(size_t later, size_t soon) const;
    // Before a pass hands on a record it let through: the kept lists it read are still the ones
    // checked, else they are let go of (FilterCache::Refresh) and the pass starts again with the
    // positions after the last one handed on.
    struct KeptListsChanged {};
    void holdKept() const;

    const RecordStore &st_;
    PassLanes &lanes_;
    const std::vector<quint32> &order_;
    Known known_;
    size_t position_ = 0;
    size_t resumeAt_ = 0;   // the first position not handed on yet
    quint32 readMask_ = 0;  // fields the visitor read
    quint32 textReads_ = 0; // texts the visitor read, for the prefetch decision
    std::vector<Entry> batch_;
    std::vector<quint32> swept_;  // positions the last sweep let through
    BySlotLists readBySlot_{};    // the kept lists the pass reads by slot
    std::vector<TextRef> places_; // of the texts the visitor reads, per field read
};
