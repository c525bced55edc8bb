/*
 * Presents the rows of several tables as one list in a chosen order. The constructor lays out
 * where each part starts; origin() then turns a row number into a part and a row in it, by
 * arithmetic when the parts simply follow one another, otherwise through merged_. That list grows
 * only as far as rows are asked for, except in score order, where the first request sorts
 * everything. The work happens inside const calls, which change merged_ and next_. Merging by word
 * or clue relies on each part's rows being in that order already.
 */
#include "query/MergedResult.h"

#include "store/PrefixSort.h"
#include "store/QueryResult.h"
#include "store/RecordStore.h"

#include <algorithm>
#include <limits>

namespace {

// Part 2, row 5 becomes 0x0000000200000005.
quint64 Packed(int part, int row)
{
    return (quint64(quint32(part)) << 32) | quint32(row);
}

MergedResult::Origin Unpacked(quint64 v)
{
    return {int(v >> 32), int(quint32(v))};
}

StoredText TextOf(const MergedResult::Part &part, int row, int field)
{
    if (field < 0)
        return {};
    const QueryResult &r = *part.rows;
    return r.store()->text(r.rowSlots()[size_t(row)], field);
}

} // namespace

MergedResult::MergedResult(std::vector<Part> parts, Order order) : parts_(std::move(parts)), order_(order)
{
    int nonEmpty = 0;
    for (Part &p : parts_) {
        if (!p.rows)
            p.rows = QueryResult::Empty();
        // Parts of 3, 0 and 2 rows give starts 0, 3, 3 and a count_ of 5.
        starts_.push_back(count_);
        count_ += p.rows->count();
        nonEmpty += p.rows->isEmpty() ? 0 : 1;
    }
    // One table's rows are already in the order asked, but a score order is ours to make.
    inTurn_ = order_ == Order::Records || (nonEmpty <= 1 && order_ != Order::Score);
    next_.assign(parts_.size(), 0);
}

const std::shared_ptr<const MergedResult> &MergedResult::Empty()
{
    static const std::shared_ptr<const MergedResult> empty = std::make_shared<const MergedResult>();
    return empty;
}

std::optional<int> MergedResult::score(const Origin &o) const
{
    const Part &p = parts_[size_t(o.part)];
    if (p.scoreField < 0)
        return std::nullopt;
    QString scratch;
    bool ok = false;
    const int v = TextOf(p, o.row, p.scoreField).view(scratch).toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

bool MergedResult::before(const Origin &a, const Origin &b) const
{
    const Part &pa = parts_[size_t(a.part)];
    const Part &pb = parts_[size_t(b.part)];
    const auto byField = [&](int(Part::*field)) {
        return CompareTexts(TextOf(pa, a.row, pa.*field), TextOf(pb, b.row, pb.*field), true);
    };
    int c = 0;
    switch (order_) {
    case Order::Records:
        break;
    case Order::Word:
        c = byField(&Part::wordField);
        break;
    case Order::Clue:
        c = byField(&Part::clueField);
        break;
    case Order::WordAndClue:
        c = byField(&Part::wordField);
        if (c == 0)
            c = byField(&Part::clueField);
        break;
    case Order::Score: {
        const std::optional<int> sa = score(a);
        const std::optional<int> sb = score(b);
        // A row with a score goes before one without, whatever the score; two without fall through
        // to the word.
        if (sa.has_value() != sb.has_value())
            return sa.has_value();
        if (sa && *sa != *sb)
            return *sa > *sb;
        c = byField(&Part::wordField);
        break;
    }
    }
    if (c != 0)
        return c < 0;
    // Equal rows go by part, then by row, so no two different rows tie and an earlier table comes
    // first.
    return a.part != b.part ? a.part < b.part : a.row < b.row;
}

void MergedResult::sortByScore() const
{
    merged_.reserve(size_t(count_));
    for (size_t p = 0; p < parts_.size(); ++p) {
        for (int r = 0; r < parts_[p].rows->count(); ++r)
            merged_.push_back(Packed(int(p), r));
    }
    // Best first, then no score: one number, read once. Its place in the list breaks every tie,
    // which keeps an earlier table's row first.
    std::vector<quint64> scoreKeys(merged_.size());
    for (size_t i = 0; i < merged_.size(); ++i) {
        const std::optional<int> s = score(Unpacked(merged_[i]));
        // Turned round so that the smaller key is the better score: 90 gives 2147483557. The
        // lowest int gives 2^32 - 1, so the 2^32 for no score stays behind every score.
        scoreKeys[i] = s ? quint64(qint64(std::numeric_limits<int>::max()) - *s) : quint64(1) << 32;
    }
    const auto wordOf = [&](quint32 i) {
        const Origin o = Unpacked(merged_[i]);
        const Part &p = parts_[size_t(o.part)];
        return TextOf(p, o.row, p.wordField);
    };
    const auto less = [&](quint32 x, quint32 y) {
        if (scoreKeys[x] != scoreKeys[y])
            return scoreKeys[x] < scoreKeys[y];
        const int c = CompareTexts(wordOf(x), wordOf(y), true);
        return c != 0 ? c < 0 : x < y;
    };
    const auto same = [&](quint32 x, quint32 y) {
        return scoreKeys[x] == scoreKeys[y] && CompareTexts(wordOf(x), wordOf(y), true) == 0;
    };
    // The score as the first characters of the key, then the word's: most rows are placed by
    // comparing numbers.
    const auto keyAt = [&](quint32 i, qsizetype from) {
        // The first key is the score, marked as having more after it, so that equal scores go on
        // to the word.
        if (from == 0)
            return PrefixSort::Key{scoreKeys[i], true};
        const StoredText word = wordOf(i);
        // The score took the place of the first KeyChars characters, so the word is read that much
        // earlier than `from` says: from = KeyChars reads it at 0.
        const qsizetype at = from - Collation::KeyChars;
        return PrefixSort::Key{FoldedKey(word, at), word.size > at + Collation::KeyChars};
    };
    std::vector<quint32> at(merged_.size());
    for (size_t i = 0; i < at.size(); ++i)
        at[i] = quint32(i);
    PrefixSort::Sort(at, keyAt, less, same);
    std::vector<quint64> sorted(merged_.size());
    for (size_t i = 0; i < at.size(); ++i)
        sorted[i] = merged_[at[i]];
    merged_ = std::move(sorted);
}

void MergedResult::mergeTo(int row) const
{
    if (order_ == Order::Score) {
        if (merged_.empty())
            sortByScore();
        return;
    }
    while (int(merged_.size()) <= row) {
        // Each step takes the least of the parts' next rows. One is found as long as row is below
        // count_, which origin() makes sure of before calling.
        int best = -1;
        for (size_t p = 0; p < parts_.size(); ++p) {
            if (next_[p] >= parts_[p].rows->count())
                continue;
            if (best < 0 || before({int(p), next_[p]}, {best, next_[size_t(best)]}))
                best = int(p);
        }
        merged_.push_back(Packed(best, next_[size_t(best)]++));
    }
}

MergedResult::Origin MergedResult::origin(int row) const
{
    // A row out of range gives a default Origin; text() answers a negative part with an empty
    // string.
    if (row < 0 || row >= count_)
        return {};
    if (inTurn_) {
        // The last start not above row names the part: with starts 0, 3, 3 row 4 is in part 2, as
        // its row 1.
        const auto at = std::upper_bound(starts_.begin(), starts_.end(), row) - 1;
        int part = int(at - starts_.begin());
        // An empty part starts where the next one does.
        while (parts_[size_t(part)].rows->count() <= row - starts_[size_t(part)])
            ++part;
        return {part, row - starts_[size_t(part)]};
    }
    mergeTo(row);
    return Unpacked(merged_[size_t(row)]);
}

QString MergedResult::text(int row, Column column) const
{
    const Origin o = origin(row);
    if (o.part < 0)
        return QString();
    const Part &p = parts_[size_t(o.part)];
    switch (column) {
    case Column::Word:
        return p.rows->fieldText(o.row, p.wordField);
    case Column::Clue:
        return p.rows->fieldText(o.row, p.clueField);
    case Column::List:
        return p.name;
    case Column::Score:
        return p.rows->fieldText(o.row, p.scoreField);
    }
    return QString();
}
