#include "store/FilterPass.h"

#include "common/Matchers.h"
#include "store/FilterCache.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace {

// The lanes a hinted pass checks for every position it reaches and what it asks of them, copied
// out of the hint, so that the loops over every record keep them in registers.
struct LaneTests {
    const quint64 *clueLane;
    quint64 laneRequired;
    const quint32 *anagramLane;
    quint32 anagramLaneKey;
    bool anagramCount;
    quint32 anagramBanned;
    const quint16 *lettersLane;
    int minLetters;
    int maxLetters;
    char16_t firstLetter;
    const quint8 *lastLane;
    char16_t lastLetter;
    bool sameEnds;
    const quint32 *heads;
    quint32 wantHead;
    quint32 headMask;

    bool pass(quint32 i) const
    {
        if (clueLane && (clueLane[i] & laneRequired) != laneRequired)
            return false;
        if (anagramLane && !(anagramCount ? AnagramLaneFits(anagramLane[i], anagramLaneKey)
                                          : AnagramLaneHolds(anagramLane[i], anagramLaneKey)))
            return false;
        if (anagramLane && (anagramLane[i] & anagramBanned) != 0)
            return false;
        if (lettersLane && LettersRuleOut(lettersLane[i], minLetters, maxLetters, firstLetter))
            return false;
        if (lastLane && LastLetterRulesOut(lastLane[i], lastLetter))
            return false;
        if (sameEnds && lastLane && EndsDiffer(lettersLane[i], lastLane[i]))
            return false;
        return !(heads && HeadRulesOut(heads[i], wantHead, headMask));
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
    if (hint != nullptr) {
        const bool bySignature =
            usable(hint->signatureField) && (hint->required != 0 || hint->detailRequired != 0 ||
                                             hint->wholeRequired != 0 || !hint->anyOf.empty());
        const bool byLength = usable(hint->lengthField) && hint->length >= 0;
        const bool byHead = usable(hint->headField) && hint->headMask != 0;
        if (bySignature || byLength || byHead || usable(hint->anagramField) || usable(hint->lettersField)) {
            for (;;) {
                try {
                    scanHinted(*hint, visit, take);
                    return;
                } catch (const KeptListsChanged &) {
                    lanes_.forgetMade();
                }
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
void FilterPass::prepareClue(Checks &c, const FilterHint &hint)
{
    if (!usable(hint.signatureField))
        return;
    const int f = hint.signatureField;
    const quint64 *signatures = hint.required != 0 ? st_.search().signaturesOf(f) : nullptr;
    const quint64 *details = hint.detailRequired != 0 ? st_.search().detailsOf(f) : nullptr;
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
        c.clueLaneRequired = byDetail ? hint.detailRequired : hint.required;
        (byDetail ? details : signatures) = nullptr;
    }
    c.signatures = signatures;
    c.details = details;
    c.wholes = hint.wholeRequired != 0 ? st_.search().wholeWordsOf(f) : nullptr;
    if (!hint.anyOf.empty()) {
        const quint64 *allDetails = st_.search().detailsOf(f);
        const LaneSource source = readInForLane(&PassLanes::details, f, allDetails);
        c.optionSignatures = st_.search().signaturesOf(f);
        c.optionDetails =
            lanes_.lane(&PassLanes::details, f, [&](quint32 slot) { return allDetails[slot]; }).data();
        const bool wholeWords = std::any_of(hint.anyOf.begin(), hint.anyOf.end(), [](const auto &group) {
            return std::any_of(group.begin(), group.end(),
                               [](const FilterHint::ClueOption &o) { return o.wholeRequired != 0; });
        });
        if (wholeWords)
            c.optionWholes = st_.search().wholeWordsOf(f);
    }
}

FilterPass::Checks FilterPass::prepare(const FilterHint &hint)
{
    Checks c;
    const bool byLength = usable(hint.lengthField) && hint.length >= 0;
    if (usable(hint.anagramField)) {
        const int f = hint.anagramField;
        // Kept per slot (and in the filter cache file), laid out here folded in the order's
        // sequence; the full keys are read for the few records the folded ones let through.
        const quint64 *keys = st_.search().anagramKeysOf(f);
        const LaneSource source = readInForLane(&PassLanes::anagramKeys, f, keys);
        c.anagramLane =
            lanes_.lane(&PassLanes::anagramKeys, f, [&](quint32 slot) { return AnagramLaneKey(keys[slot]); })
                .data();
        c.anagramKeys = keys;
    }
    if (usable(hint.lettersField)) {
        c.lettersLane = lanes_.lettersLane(st_, hint.lettersField).data();
        if (hint.lastLetter != 0 || hint.sameEnds)
            c.lastLane = lanes_.lastLettersLane(st_, hint.lettersField).data();
    }
    c.byLength = byLength;
    // Within one length the heads come with the bucket's records, from the kept shapes.
    c.headInBucket = byLength && hint.headField == hint.lengthField && hint.headMask != 0;
    if (c.headInBucket)
        c.shapes = st_.search().shapesOf(hint.lengthField);
    prepareClue(c, hint);
    if (usable(hint.headField) && hint.headMask != 0 && !c.headInBucket) {
        // From the kept shapes, which hold each text's head.
        const quint64 *shapes = st_.search().shapesOf(hint.headField);
        const LaneSource source = readInForLane(&PassLanes::heads, hint.headField, shapes);
        c.heads = lanes_
                      .lane(&PassLanes::heads, hint.headField,
                            [&](quint32 slot) { return quint32(shapes[slot] >> 8); })
                      .data();
    }
    return c;
}

// Within one length the clue lists are read in the bucket's sequence, not by slot, unless the
// heads in the bucket leave few records to read them for: gathering them for the whole bucket
// would cost the first question more than it spares the next.
void FilterPass::gatherInBucket(Checks &c, const FilterHint &hint, quint8 length)
{
    if (!c.byLength || c.headInBucket)
        return;
    if (c.signatures) {
        c.bucketSignatures = lanes_.valuesInBucket(st_, hint.lengthField, length, c.signatures).data();
        c.signatures = nullptr;
    }
    if (c.details) {
        c.bucketDetails = lanes_.valuesInBucket(st_, hint.lengthField, length, c.details).data();
        c.details = nullptr;
    }
}

// Hands `keep` the positions of one length that the bucket's heads and clue values let through,
// each with the first byte of its head.
template <typename Keep>
void FilterPass::scanBucket(const Checks &c, const FilterHint &hint, quint8 length, const Keep &keep)
{
    const auto &bucket = lanes_.lengthBucket(st_, hint.lengthField, length);
    readInBySlot(c, bucket.positions.size());
    if (length != LengthBeyond)
        known_.lengthField = hint.lengthField;
    known_.length = hint.length;
    if (c.shapes)
        known_.headField = hint.headField;
    // The first byte of a head in the bucket spares most far reads of the rest of it.
    const bool headInBucket = c.headInBucket;
    const quint32 wantHead = hint.head;
    const quint32 headMask = hint.headMask;
    const quint64 *signatures = c.bucketSignatures;
    const quint64 *details = c.bucketDetails;
    const quint64 required = hint.required;
    const quint64 detailRequired = hint.detailRequired;
    for (size_t k = 0; k < bucket.positions.size(); ++k) {
        if (headInBucket && FirstRulesOut(bucket.firsts[k], wantHead, headMask))
            continue;
        if (signatures && (signatures[k] & required) != required)
            continue;
        if (details && (details[k] & detailRequired) != detailRequired)
            continue;
        keep(bucket.positions[k], bucket.firsts[k]);
    }
}

void FilterPass::scanHinted(const FilterHint &hint, const Visit &visit, const Visit &take)
{
    Checks c = prepare(hint);
    const quint8 wantLength = quint8(std::min<qsizetype>(hint.length, LengthBeyond));
    gatherInBucket(c, hint, wantLength);
    if (c.byLength)
        lanes_.lengthBucket(st_, hint.lengthField, wantLength);
    // What the lanes and the buckets were made from was the file as checked.
    holdKept();
    readBySlot_ = c.bySlotLists();
    batch_.clear();
    batch_.reserve(std::min(Window, order_.size()));
    const LaneTests lanes{.clueLane = c.clueLane,
                          .laneRequired = c.clueLaneRequired,
                          .anagramLane = c.anagramLane,
                          .anagramLaneKey = AnagramLaneKey(hint.anagramKey),
                          .anagramCount = hint.anagramCount,
                          .anagramBanned = ~hint.anagramAllowed & 0x3FFFFFFu,
                          .lettersLane = c.lettersLane,
                          .minLetters = hint.minLetters,
                          .maxLetters = hint.maxLetters,
                          .firstLetter = hint.firstLetter,
                          .lastLane = c.lastLane,
                          .lastLetter = hint.lastLetter,
                          .sameEnds = hint.sameEnds,
                          .heads = c.heads,
                          .wantHead = hint.head,
                          .headMask = hint.headMask};
    const bool bySlot = c.bySlot();
    const auto flush = [&] {
        if (bySlot)
            checkBySlot(c, hint);
        holdKept();
        runBatch(c.headInBucket, visit);
    };
    // The options' signatures are read by slot: last.
    const auto passes = [&](quint32 i) {
        return lanes.pass(i) && !(c.optionSignatures && optionsRuleOutAt(c, hint, i));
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
        const bool decides = take && hint.decides && wantLength != LengthBeyond && !bySlot;
        scanBucket(c, hint, wantLength, [&](quint32 i, quint8 first) {
            if (!decides || !StartsAboveBlank(first)) {
                keep(i);
            } else if (i >= resumeAt_ && passes(i)) {
                if (!batch_.empty())
                    flush();
                resumeAt_ = i + 1;
                take(order_[i]);
            }
        });
    } else if (sweep(c, hint)) {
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
bool FilterPass::sweep(const Checks &c, const FilterHint &hint)
{
    if (c.clueLane) {
        const quint64 *lane = c.clueLane;
        const quint64 required = c.clueLaneRequired;
        sweepLane([=](size_t i) { return (lane[i] & required) == required; });
        return true;
    }
    if (c.anagramLane) {
        const quint32 *lane = c.anagramLane;
        const quint32 key = AnagramLaneKey(hint.anagramKey);
        const quint32 banned = ~hint.anagramAllowed & 0x3FFFFFFu;
        if (hint.anagramCount)
            sweepLane([=](size_t i) { return AnagramLaneFits(lane[i], key) & ((lane[i] & banned) == 0); });
        else
            sweepLane([=](size_t i) { return AnagramLaneHolds(lane[i], key) & ((lane[i] & banned) == 0); });
        return true;
    }
    // A letters hint that asks nothing (any number of letters, no letter named) is not swept.
    const bool lettersTell = hint.minLetters > 0 || hint.maxLetters >= 0 || hint.firstLetter != 0 ||
                             hint.lastLetter != 0 || hint.sameEnds;
    if (c.lettersLane && lettersTell) {
        const quint16 *letters = c.lettersLane;
        const quint8 *lasts = c.lastLane; // made when the hint asks for a last letter or the same ends
        const int least = hint.minLetters;
        const int most = hint.maxLetters;
        const char16_t first = hint.firstLetter;
        const char16_t last = hint.lastLetter;
        const bool sameEnds = hint.sameEnds;
        if (lasts)
            sweepLane([=](size_t i) {
                return !LettersRuleOut(letters[i], least, most, first) &&
                       !LastLetterRulesOut(lasts[i], last) && !(sameEnds && EndsDiffer(letters[i], lasts[i]));
            });
        else
            sweepLane([=](size_t i) { return !LettersRuleOut(letters[i], least, most, first); });
        return true;
    }
    return c.optionDetails && sweepOptions(c, hint);
}

// Fills swept_ with the positions whose kept details hold an option of every group the details
// can rule on: one tight sweep over a single lane, so that the other checks run only on the few
// it lets through. False when no group can be ruled on by the details alone.
bool FilterPass::sweepOptions(const Checks &c, const FilterHint &hint)
{
    std::vector<quint64> wanted; // the groups' options, one group after another
    std::vector<size_t> ends;
    for (const auto &group : hint.anyOf) {
        const bool free = std::any_of(group.begin(), group.end(),
                                      [](const FilterHint::ClueOption &o) { return o.detailRequired == 0; });
        if (free || group.empty())
            continue;
        for (const FilterHint::ClueOption &o : group)
            wanted.push_back(o.detailRequired);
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

// Whether a group of the hint's options has none that the position's signatures hold.
bool FilterPass::optionsRuleOut(const FilterHint &hint, quint64 signature, quint64 detail, quint64 whole)
{
    for (const auto &group : hint.anyOf) {
        const bool any = std::any_of(group.begin(), group.end(), [&](const FilterHint::ClueOption &o) {
            return (signature & o.required) == o.required &&
                   (detail & o.detailRequired) == o.detailRequired &&
                   (whole & o.wholeRequired) == o.wholeRequired;
        });
        if (!any)
            return true;
    }
    return false;
}

// The same for the position `i` of the order: its details in the order's sequence, the rest by slot.
bool FilterPass::optionsRuleOutAt(const Checks &c, const FilterHint &hint, quint32 i) const
{
    const quint32 slot = order_[i];
    return optionsRuleOut(hint, c.optionSignatures[slot], c.optionDetails[i],
                          c.optionWholes ? c.optionWholes[slot] : ~quint64(0));
}

// Drops from the batch the positions whose lists by slot rule them out. The reads are far ones,
// so each is fetched a few positions ahead.
void FilterPass::checkBySlot(const Checks &c, const FilterHint &hint)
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
        if (c.anagramKeys && hint.anagramCount && !AnagramKeyFits(c.anagramKeys[slot], hint.anagramKey))
            continue;
        if (c.signatures && (c.signatures[slot] & hint.required) != hint.required)
            continue;
        if (c.details && (c.details[slot] & hint.detailRequired) != hint.detailRequired)
            continue;
        if (c.wholes && (c.wholes[slot] & hint.wholeRequired) != hint.wholeRequired)
            continue;
        if (c.shapes) {
            e.head = quint32(c.shapes[slot] >> 8);
            if (HeadRulesOut(e.head, hint.head, hint.headMask))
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
