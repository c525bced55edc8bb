/*
 * Computes one 64-bit value per slot from a field's text and keeps it in a list per kind and
 * field. of() fills a whole list on first request, and added() then extends the lists already
 * made, so it has to run once for every new slot. The release and read-in calls take the bare
 * pointer that of() gave out and look up the list behind it.
 */
#include "store/SearchLists.h"

#include "store/FilterHint.h"
#include "store/LargePages.h"
#include "store/SideBySide.h"

#include "common/Matchers.h"

#include <algorithm>

quint64 SearchLists::ShapeOf(QStringView text)
{
    // The cap keeps the length out of the head's bits: 300 is 0x12C and would set bit 8, the
    // head's lowest.
    return quint64(std::min<qsizetype>(text.size(), 255)) | quint64(TextHead(text)) << 8;
}

quint64 SearchLists::LetterFactsOf(QStringView text)
{
    return quint64(TextLetters(text)) | quint64(TextLastLetter(text)) << 16;
}

namespace {

using ValueFunction = quint64 (*)(QStringView);

// By kind.
constexpr std::array<ValueFunction, SearchLists::KindCount> ValueFunctions = {
    ClueSignature, ClueDetailSignature,        SearchLists::ShapeOf,
    AnagramKey,    SearchLists::LetterFactsOf, ClueWholeSignature};

} // namespace

quint64 SearchLists::ValueOf(Kind kind, QStringView text)
{
    // The kind is the index, so the entries of ValueFunctions must stay in the order of the enum.
    return ValueFunctions[kind](text);
}

KeptList &SearchLists::listFor(Kind kind, int field)
{
    std::vector<KeptList> &lists = lists_[kind];
    if (lists.size() < size_t(records_.fieldCount()))
        lists.resize(size_t(records_.fieldCount()));
    return lists[size_t(field)];
}

const quint64 *SearchLists::of(Kind kind, int field)
{
    KeptList &list = listFor(kind, field);
    if (list.empty() && records_.slotCount() != 0) {
        const ValueFunction valueOf = ValueFunctions[kind];
        list = KeptList(
            MadeInHalves<quint64>(records_.slotCount(), [&](quint64 *values, size_t from, size_t to) {
                // Each half decodes into its own scratch, as both may run at once.
                QString scratch;
                for (size_t s = from; s < to; ++s)
                    values[s] = valueOf(records_.text(quint32(s), field, scratch));
            }));
    }
    return list.data();
}

void SearchLists::added(const QStringList &values, int keyField)
{
    for (size_t kind = 0; kind < KindCount; ++kind) {
        std::vector<KeptList> &lists = lists_[kind];
        for (size_t f = 0; f < lists.size(); ++f) {
            // A list not made yet must stay empty: one value pushed here would make it look
            // complete, and of() would never compute the earlier slots.
            if (lists[f].empty())
                continue;
            // The key field, or a field beyond the given values, counts as an empty text, so its
            // list still grows by one and stays in step with the slots.
            const QStringView text = int(f) != keyField && f < size_t(values.size())
                                         ? QStringView(values.at(qsizetype(f)))
                                         : QStringView();
            lists[f].push_back(ValueFunctions[kind](text));
        }
    }
}

const KeptList *SearchLists::keptAt(const quint64 *list) const
{
    if (list == nullptr)
        return nullptr;
    for (const std::vector<KeptList> &kind : lists_) {
        for (const KeptList &kept : kind) {
            if (kept.data() == list)
                return &kept;
        }
    }
    return nullptr;
}

void SearchLists::releaseKept(const quint64 *list) const
{
    if (const KeptList *kept = keptAt(list))
        kept->release();
}

void SearchLists::releaseReachedKept(std::span<const quint64 *const> keep) const
{
    for (const std::vector<KeptList> &kind : lists_) {
        for (const KeptList &kept : kind) {
            if (std::find(keep.begin(), keep.end(), kept.data()) == keep.end())
                kept.releaseReached();
        }
    }
}

void SearchLists::readInKept(const quint64 *list) const
{
    if (const KeptList *kept = keptAt(list))
        kept->readIn();
}
