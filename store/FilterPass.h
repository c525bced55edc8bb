#pragma once

#include "store/FilterHint.h"
#include "store/LargePages.h"
#include "store/PassLanes.h"
#include "store/RecordStore.h"
#include "store/SearchLists.h"
#include "store/SideBySide.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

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
        bool clueLaneIsDetail = false;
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

    // The hint's checks the pass uses: on fields of the records other than the key, and asking
    // something.
    struct Plan {
        const LengthCheck *length = nullptr;
        const HeadCheck *head = nullptr;
        const ClueBitsCheck *clue = nullptr;
        const ClueOptionsCheck *options = nullptr;
        const AnagramCheck *anagram = nullptr;
        const LettersCheck *letters = nullptr;
        bool decides = false;
        bool any() const { return length || head || clue || options || anagram || letters; }
    };
    Plan planOf(const FilterHint &hint) const;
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
    void scanHinted(const Plan &p, const Visit &visit, const Visit &take);
    Checks prepare(const Plan &p);
    void prepareClue(Checks &c, const Plan &p);
    void gatherInBucket(Checks &c, const Plan &p, quint8 length);
    template <typename Keep> void scanBucket(const Checks &c, const Plan &p, quint8 length, const Keep &keep);
    template <typename Keep> void keepSwept(const Checks &c, const Keep &keep);
    void checkBySlot(const Checks &c, const Plan &p);
    bool optionsPassAt(const Checks &c, const Plan &p, quint32 i) const;
    bool sweep(const Checks &c, const Plan &p);
    bool sweepOptions(const Checks &c, const Plan &p);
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
