#include "store/FilterPass.h"

#include "common/Matchers.h"
#include "store/FilterCache.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace {

// The lanes a hinted pass checks for every position it reaches, with their checks copied out of
// the hint, so that the loops over every record keep them in registers.
struct LaneTests {
    const quint64 *clueLane;
    bool clueLaneIsDetail;
    ClueBitsCheck clue;
    const quint32 *anagramLane;
    AnagramCheck anagram;
    const quint16 *lettersLane;
    const quint8 *lastLane;
    LettersCheck letters;
    const quint32 *heads;
    HeadCheck head;

    bool pass(quint32 i) const
    {
        if (clueLane &&
            !(clueLaneIsDetail ? clue.detailPasses(clueLane[i]) : clue.signaturePasses(clueLane[i])))
            return false;
        if (anagramLane && !anagram.lanePasses(anagramLane[i]))
            return false;
        if (lettersLane && !letters.passes(lettersLane[i], lastLane ? lastLane[i] : quint8(0)))
            return false;
        return !(heads && !head.passes(heads[i]));
    }
};

} // namespace

FilterPass::FilterPass(const RecordStore &st, PassLanes &lanes) : st_(st), lanes_(lanes), order_(*lanes.order)
{
}

bool FilterPass::usable(int field) const
{
    return field >= 0 && field < st_.fieldCount() && field != st_.keyField();
}

FilterPass::Plan FilterPass::planOf(const FilterHint &hint) const
{
    Plan p;
    const auto use = [&](const auto *check) { return check && usable(check->field) ? check : nullptr; };
    p.length = use(hint.find<LengthCheck>());
    if (p.length && p.length->length < 0)
        p.length = nullptr;
    p.head = use(hint.find<HeadCheck>());
    if (p.head && p.head->mask == 0)
        p.head = nullptr;
    p.clue = use(hint.find<ClueBitsCheck>());
    if (p.clue && p.clue->signature == 0 && p.clue->detail == 0 && p.clue->whole == 0)
        p.clue = nullptr;
    p.options = use(hint.find<ClueOptionsCheck>());
    if (p.options && p.options->groups.empty())
        p.options = nullptr;
    p.anagram = use(hint.find<AnagramCheck>());
    p.letters = use(hint.find<LettersCheck>());
    p.decides = hint.decides && p.length;
    return p;
}

template <typename T>
FilterPass::LaneSource FilterPass::readInForLane(std::vector<Lane<T>> PassLanes::*lanes, int field,
                                                 const quint64 *kept) const
{
    const bool making = (lanes_.*lanes)[size_t(field)].empty();
    if (making)
        st_.search().readInKept(kept);
    return LaneSource(st_, making ? kept : nullptr);
}

void FilterPass::readInBySlot(const Checks &c, size_t candidates) const
{
    if (!ReachesMostPages(candidates, st_.slotCount()))
        return;
    for (const quint64 *list : c.bySlotLists())
        st_.search().readInKept(list);
}

void FilterPass::run(const FilterHint *hint, const Visit &visit, const Visit &take)
{
    // A few records' values read by slot reach a page each: costly to hold, as questions that
    // reach other records add theirs. The lists this pass read stay mapped for the same kind
    // of question asked again; the others are let go of. The scratch of the lanes and of the
    // answer is handed back too.
    struct LetGo {
        const RecordStore &st;
        const BySlotLists &keep;
        ~LetGo()
        {
            st.search().releaseReachedKept(keep);
            GiveBackFreedMemory();
        }
    } letGo{st_, readBySlot_};
    readBySlot_ = {};
    readMask_ = 0;
    textReads_ = 0;
    known_ = Known();
    resumeAt_ = 0;
    if (FilterCache::Refresh(st_))
        lanes_.forgetMade();
    // The filter's promise, checked on the kept lists in order, spares it the records it would
    // reject at first sight.
    const Plan plan = hint != nullptr ? planOf(*hint) : Plan();
    if (plan.any()) {
        for (;;) {
            try {
                scanHinted(plan, visit, take);
                return;
            } catch (const KeptListsChanged &) {
                lanes_.forgetMade();
            }
        }
    }
    scanAll(visit);
}

void FilterPass::holdKept() const
{
    if (FilterCache::Refresh(st_))
        throw KeptListsChanged();
}

void FilterPass::scanAll(const Visit &visit)
{
    // Fetching texts ahead costs a far read a record: done only while the filter reads the text
    // of many records.
    const size_t count = order_.size();
    bool fetchTexts = true;
    for (size_t i = 0; i < count; ++i) {
        if ((i & (Window - 1)) == 0 && i != 0) {
            fetchTexts = textReads_ * 8 > Window;
            textReads_ = 0;
        }
        if (readMask_ != 0 && fetchTexts && i + 16 < count)
            fetchAhead(i + 16, i + 8);
        visitAt(i, visit);
    }
}

// Fetches ahead the place of a record's text and the text itself, for the fields the filter
// reads: `later` is the position whose text's place is wanted next, `soon` the one whose text.
void FilterPass::fetchAhead(size_t later, size_t soon) const
{
    Prefetch(st_.refPlace(order_[later]));
    const int fields = st_.fieldCount();
    for (int f = 0; f < fields && f < 32; ++f) {
        if (readMask_ & (1u << f))
            Prefetch(st_.textAddress(st_.ref(order_[soon], f)));
    }
}

// The clue lists of a hinted pass: in the order's sequence when laid out for every position,
// else by slot.
void FilterPass::prepareClue(Checks &c, const Plan &p)
{
    if (p.clue) {
        const int f = p.clue->field;
        const quint64 *signatures = p.clue->signature != 0 ? st_.search().signaturesOf(f) : nullptr;
        const quint64 *details = p.clue->detail != 0 ? st_.search().detailsOf(f) : nullptr;
        // Within one length, or behind an anagram key that lets few records through, both are
        // read through the order, record by record: laying one out for the whole order costs
        // more than the few asked. Otherwise the details, which rule out more, are laid out.
        if (!c.byLength && !c.anagramLane && (signatures || details)) {
            const bool byDetail = details != nullptr;
            const quint64 *kept = byDetail ? details : signatures;
            const LaneSource source =
                readInForLane(byDetail ? &PassLanes::details : &PassLanes::signatures, f, kept);
            c.clueLane = lanes_
                             .lane(byDetail ? &PassLanes::details : &PassLanes::signatures, f,
                                   [&](quint32 slot) { return kept[slot]; })
                             .data();
            c.clueLaneIsDetail = byDetail;
            (byDetail ? details : signatures) = nullptr;
        }
        c.signatures = signatures;
        c.details = details;
        c.wholes = p.clue->whole != 0 ? st_.search().wholeWordsOf(f) : nullptr;
    }
    if (p.options) {
        const int f = p.options->field;
        const quint64 *allDetails = st_.search().detailsOf(f);
        const LaneSource source = readInForLane(&PassLanes::details, f, allDetails);
        c.optionSignatures = st_.search().signaturesOf(f);
        c.optionDetails =
            lanes_.lane(&PassLanes::details, f, [&](quint32 slot) { return allDetails[slot]; }).data();
        if (p.options->asksWhole())
            c.optionWholes = st_.search().wholeWordsOf(f);
    }
}

FilterPass::Checks FilterPass::prepare(const Plan &p)
{
    Checks c;
    if (p.anagram) {
        const int f = p.anagram->field;
        // Kept per slot (and in the filter cache file), laid out here folded in the order's
        // sequence; the full keys are read for the few records the folded ones let through.
        const quint64 *keys = st_.search().anagramKeysOf(f);
        const LaneSource source = readInForLane(&PassLanes::anagramKeys, f, keys);
        c.anagramLane =
            lanes_.lane(&PassLanes::anagramKeys, f, [&](quint32 slot) { return AnagramLaneKey(keys[slot]); })
                .data();
        // With the number of letters the folded key may not tell (more than 63), the full key does.
        if (p.anagram->count)
            c.anagramKeys = keys;
    }
    if (p.letters) {
        c.lettersLane = lanes_.lettersLane(st_, p.letters->field).data();
        if (p.letters->readsLast())
            c.lastLane = lanes_.lastLettersLane(st_, p.letters->field).data();
    }
    c.byLength = p.length != nullptr;
    // Within one length the heads come with the bucket's records, from the kept shapes.
    c.headInBucket = p.length && p.head && p.head->field == p.length->field;
    if (c.headInBucket)
        c.shapes = st_.search().shapesOf(p.length->field);
    prepareClue(c, p);
    if (p.head && !c.headInBucket) {
        // From the kept shapes, which hold each text's head.
        const int f = p.head->field;
        const quint64 *shapes = st_.search().shapesOf(f);
        const LaneSource source = readInForLane(&PassLanes::heads, f, shapes);
        c.heads = lanes_.lane(&PassLanes::heads, f, [&](quint32 slot) { return quint32(shapes[slot] >> 8); })
                      .data();
    }
    return c;
}

// Within one length the clue lists are read in the bucket's sequence, not by slot, unless the
// heads in the bucket leave few records to read them for: gathering them for the whole bucket
// would cost the first question more than it spares the next.
void FilterPass::gatherInBucket(Checks &c, const Plan &p, quint8 length)
{
    if (!c.byLength || c.headInBucket)
        return;
    if (c.signatures) {
        c.bucketSignatures = lanes_.valuesInBucket(st_, p.length->field, length, c.signatures).data();
        c.signatures = nullptr;
    }
    if (c.details) {
        c.bucketDetails = lanes_.valuesInBucket(st_, p.length->field, length, c.details).data();
        c.details = nullptr;
    }
}

// Hands `keep` the positions of one length that the bucket's heads and clue values let through,
// each with the first byte of its head.
template <typename Keep>
void FilterPass::scanBucket(const Checks &c, const Plan &p, quint8 length, const Keep &keep)
{
    const auto &bucket = lanes_.lengthBucket(st_, p.length->field, length);
    readInBySlot(c, bucket.positions.size());
    if (length != LengthBeyond)
        known_.lengthField = p.length->field;
    known_.length = p.length->length;
    if (c.shapes)
        known_.headField = p.head->field;
    // The first byte of a head in the bucket spares most far reads of the rest of it.
    const bool headInBucket = c.headInBucket;
    const HeadCheck head = headInBucket ? *p.head : HeadCheck();
    const ClueBitsCheck clue = p.clue ? *p.clue : ClueBitsCheck();
    const quint64 *signatures = c.bucketSignatures;
    const quint64 *details = c.bucketDetails;
    for (size_t k = 0; k < bucket.positions.size(); ++k) {
        if (headInBucket && !head.firstPasses(bucket.firsts[k]))
            continue;
        if (signatures && !clue.signaturePasses(signatures[k]))
            continue;
        if (details && !clue.detailPasses(details[k]))
            continue;
        keep(bucket.positions[k], bucket.firsts[k]);
    }
}

void FilterPass::scanHinted(const Plan &p, const Visit &visit, const Visit &take)
{
    Checks c = prepare(p);
    const quint8 wantLength = p.length ? p.length->kept() : 0;
    gatherInBucket(c, p, wantLength);
    if (c.byLength)
        lanes_.lengthBucket(st_, p.length->field, wantLength);
    // What the lanes and the buckets were made from was the file as checked.
    holdKept();
    readBySlot_ = c.bySlotLists();
    batch_.clear();
    batch_.reserve(std::min(Window, order_.size()));
    const LaneTests lanes{.clueLane = c.clueLane,
                          .clueLaneIsDetail = c.clueLaneIsDetail,
                          .clue = p.clue ? *p.clue : ClueBitsCheck(),
                          .anagramLane = c.anagramLane,
                          .anagram = p.anagram ? *p.anagram : AnagramCheck(),
                          .lettersLane = c.lettersLane,
                          .lastLane = c.lastLane,
                          .letters = p.letters ? *p.letters : LettersCheck(),
                          .heads = c.heads,
                          .head = p.head ? *p.head : HeadCheck()};
    const bool bySlot = c.bySlot();
    const auto flush = [&] {
        if (bySlot)
            checkBySlot(c, p);
        holdKept();
        runBatch(c.headInBucket, visit);
    };
    // The options' signatures are read by slot: last.
    const auto passes = [&](quint32 i) {
        return lanes.pass(i) && !(c.optionSignatures && !optionsPassAt(c, p, i));
    };
    const auto keep = [&](quint32 i) {
        if (i < resumeAt_ || !passes(i))
            return;
        batch_.push_back({i, 0});
        if (batch_.size() == Window)
            flush();
    };
    if (c.byLength) {
        // The lanes settle what a deciding hint accepts, save a text that starts with a blank;
        // lists read by slot would have to be read first.
        const bool decides = take && p.decides && wantLength != LengthBeyond && !bySlot;
        scanBucket(c, p, wantLength, [&](quint32 i, quint8 first) {
            if (!decides || !StartsAboveBlank(first)) {
                keep(i);
            } else if (i >= resumeAt_ && passes(i)) {
                if (!batch_.empty())
                    flush();
                resumeAt_ = i + 1;
                take(order_[i]);
            }
        });
    } else if (sweep(c, p)) {
        keepSwept(c, keep);
    } else {
        const size_t count = order_.size();
        for (size_t i = 0; i < count; ++i)
            keep(quint32(i));
    }
    flush();
}

// Hands `keep` the positions the last sweep let through. It reads the options' lists by slot:
// far reads, fetched a few positions ahead.
template <typename Keep> void FilterPass::keepSwept(const Checks &c, const Keep &keep)
{
    readInBySlot(c, swept_.size());
    constexpr size_t Ahead = 16;
    const size_t swept = swept_.size();
    for (size_t k = 0; k < swept; ++k) {
        if (c.optionSignatures && k + Ahead < swept) {
            const quint32 slot = order_[swept_[k + Ahead]];
            Prefetch(c.optionSignatures + slot);
            if (c.optionWholes)
                Prefetch(c.optionWholes + slot);
        }
        keep(swept_[k]);
    }
}

template <typename Pass> void FilterPass::sweepLane(Pass pass)
{
    // In two halves at once on a big order: one processor alone reads a lane well below the
    // memory's pace. Below a few million positions the second thread costs more than it spares.
    constexpr size_t Big = size_t(1) << 21;
    const size_t n = order_.size();
    PositionsWhere(n, n >= Big ? PartsFor(n) : 1, pass, swept_);
}

// Fills swept_ with the positions that one lane alone lets through, in a loop that reads nothing
// else: the lane is streamed at the memory's pace, and the other checks run only on what it lets
// through. False when the hint asks for no lane that can be swept.
bool FilterPass::sweep(const Checks &c, const Plan &p)
{
    if (c.clueLane) {
        const quint64 *lane = c.clueLane;
        const ClueBitsCheck clue = *p.clue;
        if (c.clueLaneIsDetail)
            sweepLane([=](size_t i) { return clue.detailPasses(lane[i]); });
        else
            sweepLane([=](size_t i) { return clue.signaturePasses(lane[i]); });
        return true;
    }
    if (c.anagramLane) {
        const quint32 *lane = c.anagramLane;
        const AnagramCheck anagram = *p.anagram;
        sweepLane([=](size_t i) { return anagram.lanePasses(lane[i]); });
        return true;
    }
    // A letters check that asks nothing (any number of letters, no letter named) is not swept.
    if (c.lettersLane && p.letters->tells()) {
        const quint16 *letters = c.lettersLane;
        const quint8 *lasts = c.lastLane; // made when the check reads the last letters
        const LettersCheck check = *p.letters;
        if (lasts)
            sweepLane([=](size_t i) { return check.passes(letters[i], lasts[i]); });
        else
            sweepLane([=](size_t i) { return check.passes(letters[i], 0); });
        return true;
    }
    return c.optionDetails && sweepOptions(c, p);
}

// Fills swept_ with the positions whose kept details hold an option of every group the details
// can rule on: one tight sweep over a single lane, so that the other checks run only on the few
// it lets through. False when no group can be ruled on by the details alone.
bool FilterPass::sweepOptions(const Checks &c, const Plan &p)
{
    std::vector<quint64> wanted; // the groups' options, one group after another
    std::vector<size_t> ends;
    for (const auto &group : p.options->groups) {
        const bool free = std::any_of(group.begin(), group.end(),
                                      [](const ClueOptionsCheck::Option &o) { return o.detail == 0; });
        if (free || group.empty())
            continue;
        for (const ClueOptionsCheck::Option &o : group)
            wanted.push_back(o.detail);
        ends.push_back(wanted.size());
    }
    if (ends.empty())
        return false;
    const quint64 *details = c.optionDetails;
    if (ends.size() == 1 && wanted.size() <= 4) {
        // The usual question: one group of a few options, held in registers. A filler option
        // that asks every bit lets through at most a record the full check drops.
        quint64 r[4] = {~quint64(0), ~quint64(0), ~quint64(0), ~quint64(0)};
        std::copy(wanted.begin(), wanted.end(), r);
        sweepLane([=](size_t i) {
            const quint64 d = details[i];
            return ((d & r[0]) == r[0]) | ((d & r[1]) == r[1]) | ((d & r[2]) == r[2]) | ((d & r[3]) == r[3]);
        });
        return true;
    }
    const size_t n = order_.size();
    swept_.clear();
    for (size_t i = 0; i < n; ++i) {
        const quint64 d = details[i];
        size_t at = 0;
        bool all = true;
        for (const size_t end : ends) {
            bool any = false;
            for (; at < end; ++at)
                any |= (d & wanted[at]) == wanted[at];
            if (!any) {
                all = false;
                break;
            }
        }
        if (all)
            swept_.push_back(quint32(i));
    }
    return true;
}

// Whether the options hold at the position `i` of the order: its details in the order's
// sequence, the rest by slot.
bool FilterPass::optionsPassAt(const Checks &c, const Plan &p, quint32 i) const
{
    const quint32 slot = order_[i];
    return p.options->passes(c.optionSignatures[slot], c.optionDetails[i],
                             c.optionWholes ? c.optionWholes[slot] : ~quint64(0));
}

// Drops from the batch the positions whose lists by slot rule them out. The reads are far ones,
// so each is fetched a few positions ahead.
void FilterPass::checkBySlot(const Checks &c, const Plan &p)
{
    constexpr size_t Ahead = 24;
    const quint32 *order = order_.data();
    const size_t n = batch_.size();
    const auto fetch = [&](quint32 slot) {
        if (c.signatures)
            Prefetch(c.signatures + slot);
        if (c.details)
            Prefetch(c.details + slot);
        if (c.wholes)
            Prefetch(c.wholes + slot);
        if (c.anagramKeys)
            Prefetch(c.anagramKeys + slot);
        if (c.shapes)
            Prefetch(c.shapes + slot);
    };
    for (size_t k = 0; k < std::min(n, Ahead); ++k)
        fetch(order[batch_[k].position]);
    size_t kept = 0;
    for (size_t k = 0; k < n; ++k) {
        if (k + Ahead < n)
            fetch(order[batch_[k + Ahead].position]);
        Entry e = batch_[k];
        const quint32 slot = order[e.position];
        if (c.anagramKeys && !p.anagram->passes(c.anagramKeys[slot]))
            continue;
        if (c.signatures && !p.clue->signaturePasses(c.signatures[slot]))
            continue;
        if (c.details && !p.clue->detailPasses(c.details[slot]))
            continue;
        if (c.wholes && !p.clue->wholePasses(c.wholes[slot]))
            continue;
        if (c.shapes) {
            e.head = quint32(c.shapes[slot] >> 8);
            if (!p.head->passes(e.head))
                continue;
        }
        batch_[kept++] = e;
    }
    batch_.resize(kept);
}

// The positions let through, a window at a time; the filter reads the texts of most of them, so
// those of the next few are fetched ahead.
void FilterPass::runBatch(bool headInBucket, const Visit &visit)
{
    constexpr size_t Ahead = 8;
    // The places of the batch's texts first: reads that wait on nothing, which the processor
    // overlaps; then each text a few records ahead.
    const size_t n = batch_.size();
    places_.clear();
    for (int f = 0; f < st_.fieldCount() && f < 32; ++f) {
        if (readMask_ & (1u << f)) {
            for (const Entry &e : batch_)
                places_.push_back(st_.ref(order_[e.position], f));
        }
    }
    for (size_t k = 0; k < n; ++k) {
        for (size_t at = k + Ahead; at < places_.size() && k + Ahead < n; at += n)
            Prefetch(st_.textAddress(places_[at]));
        if (headInBucket)
            known_.head = batch_[k].head;
        visitAt(batch_[k].position, visit);
    }
    batch_.clear();
}
