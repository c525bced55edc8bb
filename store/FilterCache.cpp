#include "store/FilterCache.h"

#include "common/Errors.h"
#include "common/FileReplacement.h"
#include "common/Matchers.h"
#include "store/KeptFile.h"
#include "store/LargePages.h"
#include "store/RecordStore.h"
#include "store/SearchLists.h"
#include "store/SideBySide.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace {

constexpr quint32 Magic = 0x4b574643; // "KWFC"
// Any change to what a kept value or a record's check means raises it.
constexpr quint32 Version = 9;

enum Kind : quint32 {
    SignatureList = 0,
    DetailList = 1,
    ShapeList = 2,
    AnagramList = 3,
    LetterList = 4,
    WholeList = 5
};
constexpr quint32 Kinds = WholeList + 1;

inline quint64 Mix(quint64 h, quint64 v)
{
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 31);
}

quint64 HashBytes(quint64 h, const void *data, size_t bytes)
{
    const auto *p = static_cast<const unsigned char *>(data);
    while (bytes >= 8) {
        quint64 v;
        std::memcpy(&v, p, 8);
        h = Mix(h, v);
        p += 8;
        bytes -= 8;
    }
    quint64 tail = 0;
    std::memcpy(&tail, p, bytes);
    return Mix(h, tail ^ (quint64(bytes) << 56));
}

// The file's checksum: its 8-byte words in turn (every part of the file is a whole number of them).
quint64 HashWords(quint64 h, const void *data, size_t bytes)
{
    const auto *p = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i + 8 <= bytes; i += 8) {
        quint64 v;
        std::memcpy(&v, p + i, 8);
        h = ((h << 5) | (h >> 59)) ^ (v * 0xC2B2AE3D27D4EB4Full);
    }
    return h;
}

quint64 LayoutHash(const RecordStore &st)
{
    quint64 h = Mix(0x6b77666cu, quint64(st.fieldCount()) << 32 | quint32(st.keyField() + 1));
    for (const TFieldDef &f : st.fields()) {
        h = HashBytes(h, f.name.constData(), size_t(f.name.size()) * sizeof(QChar));
        h = Mix(h, quint64(f.type) << 32 | quint32(f.size));
    }
    return h;
}

// A record's check: the hash of its texts and the values kept for it, so that a value the texts
// do not give (a damaged, forged or foreign file) fails the check and is computed instead.
inline quint64 CheckStart(quint64 recordHash)
{
    return Mix(recordHash, 0x5851F42D4C957F2Dull);
}

inline quint64 CheckStep(quint64 check, quint64 value, quint32 kind, quint32 field)
{
    return Mix(Mix(check, value), quint64(kind) << 32 | field);
}

struct Header {
    quint32 magic = Magic;
    quint32 version = Version;
    quint64 layout = 0;
    quint64 records = 0;
    quint32 lists = 0;
    quint32 reserved = 0;
};

struct ListHead {
    quint32 field = 0;
    quint32 kind = 0;
};

// The file numbers the kinds as the search lists do; the numbers are part of its layout.
constexpr bool SameNumber(Kind file, SearchLists::Kind lists)
{
    return quint32(file) == quint32(lists);
}
static_assert(SameNumber(SignatureList, SearchLists::Signatures) &&
              SameNumber(DetailList, SearchLists::Details) && SameNumber(ShapeList, SearchLists::Shapes) &&
              SameNumber(AnagramList, SearchLists::AnagramKeys) &&
              SameNumber(LetterList, SearchLists::LetterFacts) &&
              SameNumber(WholeList, SearchLists::WholeWords) && Kinds == SearchLists::KindCount);

quint64 Compute(const RecordStore &st, quint32 slot, const ListHead &list, QString &scratch)
{
    return SearchLists::ValueOf(SearchLists::Kind(list.kind), st.text(slot, int(list.field)).view(scratch));
}

std::vector<ListHead> KeptLists(const RecordStore &st)
{
    std::vector<ListHead> out;
    for (quint32 kind = 0; kind < Kinds; ++kind) {
        const auto &lists = st.search().lists(SearchLists::Kind(kind));
        for (size_t f = 0; f < lists.size(); ++f) {
            if (!lists[f].empty() && lists[f].size() == st.slotCount())
                out.push_back({quint32(f), kind});
        }
    }
    return out;
}

qint64 FileSize(const Header &h)
{
    const qint64 n = qint64(h.records);
    return qint64(sizeof(Header)) + n * 16 + qint64(h.lists) * (qint64(sizeof(ListHead)) + n * 8) + 8;
}

// Where the parts of a file's bytes lie, once its header, checksum and list heads are found right
// for the store.
struct Contents {
    Header header;
    const uchar *ids = nullptr;
    const uchar *checks = nullptr;
    const uchar *lists = nullptr;
    size_t listBytes = 0;
    std::vector<ListHead> heads;

    static quint64 Word(const uchar *at, size_t i)
    {
        quint64 v;
        std::memcpy(&v, at + i * 8, 8);
        return v;
    }
    const uchar *list(quint32 i) const { return lists + i * listBytes + sizeof(ListHead); }
    qint64 id(size_t at) const { return qint64(Word(ids, at)); }
    // Whether the record held at `at` is one with this RecordHash and the values kept for it are
    // the ones written from its texts.
    bool holds(size_t at, quint64 hash) const
    {
        quint64 check = CheckStart(hash);
        for (quint32 i = 0; i < header.lists; ++i)
            check = CheckStep(check, Word(list(i), at), heads[i].kind, heads[i].field);
        return Word(checks, at) == check;
    }
};

bool Read(const uchar *map, qint64 size, const RecordStore &st, Contents &c)
{
    Header &h = c.header;
    std::memcpy(&h, map, sizeof h);
    if (h.magic != Magic || h.version != Version || h.reserved != 0 || h.layout != LayoutHash(st) ||
        h.lists == 0 || h.lists > Kinds * quint32(st.fieldCount()) ||
        h.records > quint64(std::numeric_limits<quint32>::max()) || size != FileSize(h))
        return false;
    const size_t n = size_t(h.records);
    c.listBytes = sizeof(ListHead) + n * 8;
    c.ids = map + sizeof h;
    c.checks = c.ids + n * 8;
    c.lists = c.checks + n * 8;
    quint64 stored = 0;
    std::memcpy(&stored, c.lists + size_t(h.lists) * c.listBytes, 8);
    if (stored != HashWords(Magic, map, size_t(size) - 8))
        return false;
    c.heads.resize(h.lists);
    for (quint32 i = 0; i < h.lists; ++i) {
        ListHead &head = c.heads[i];
        std::memcpy(&head, c.lists + i * c.listBytes, sizeof(ListHead));
        if (head.field >= quint32(st.fieldCount()) || int(head.field) == st.keyField() || head.kind >= Kinds)
            return false;
    }
    return true;
}

// What the kept file holds of each record, in key order as the next load numbers its slots.
struct Columns {
    std::vector<qint64> ids;
    std::vector<quint64> checks;
    std::vector<const quint64 *> lists; // one a kept list
    std::vector<std::vector<quint64>> copies;
};

// Usually the slots are in key order already (after an import or a load, before any deletion),
// and the lists are written from where they lie.
Columns InKeyOrder(const RecordStore &st, const std::vector<ListHead> &kept)
{
    const size_t n = st.byId().size();
    bool inKeyOrder = n == st.slotCount();
    for (size_t r = 0; r < n && inKeyOrder; ++r)
        inKeyOrder = st.byId()[r] == r;
    Columns c;
    c.ids.resize(n);
    c.checks.resize(n);
    c.copies.resize(inKeyOrder ? 0 : kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        const KeptList &list = st.search().lists(SearchLists::Kind(kept[i].kind))[kept[i].field];
        if (inKeyOrder) {
            c.lists.push_back(list.data());
            continue;
        }
        c.copies[i].resize(n);
        for (size_t r = 0; r < n; ++r)
            c.copies[i][r] = list[st.byId()[r]];
        c.lists.push_back(c.copies[i].data());
    }
    InHalves(n, [&](size_t from, size_t to) {
        for (size_t r = from; r < to; ++r) {
            c.ids[r] = st.ids()[st.byId()[r]];
            quint64 check = CheckStart(FilterCache::RecordHash(st, st.byId()[r]));
            for (size_t i = 0; i < kept.size(); ++i)
                check = CheckStep(check, c.lists[i][r], kept[i].kind, kept[i].field);
            c.checks[r] = check;
        }
    });
    return c;
}

} // namespace

namespace FilterCache {

QString FileName(const QString &base)
{
    return base + QStringLiteral(".xsg");
}

quint64 RecordHash(const RecordStore &st, quint32 slot)
{
    // Two running values, sixteen bytes a step; the multiplications stand apart from them, so the
    // loop goes at the speed of a rotate and a xor.
    constexpr quint64 K = 0xC2B2AE3D27D4EB4Full;
    constexpr quint64 L = 0x9E3779B97F4A7C15ull;
    const auto rotl = [](quint64 x, int n) { return (x << n) | (x >> (64 - n)); };
    const size_t fields = size_t(st.fieldCount());
    quint64 a = quint64(st.ids()[slot]) * L;
    quint64 b = quint64(st.ids()[slot]) ^ K;
    for (size_t f = 0; f < fields; ++f) {
        if (int(f) == st.keyField())
            continue;
        // The bytes as held: a text is held one way only, whichever way it came in.
        const StoredText text = st.text(slot, int(f));
        const auto *p = static_cast<const unsigned char *>(text.data);
        size_t bytes = size_t(text.size) * (text.wide ? sizeof(char16_t) : 1);
        const quint64 way = text.wide                                ? 0x632BE59BD9B4E019ull
                            : text.page == NarrowText::Page::Central ? 0x3C6EF372FE94F82Bull
                                                                     : 0x8CB92BA72F3D8DD7ull;
        a = rotl(a, 7) ^ (quint64(bytes) + way);
        for (; bytes >= 16; bytes -= 16, p += 16) {
            quint64 v, w;
            std::memcpy(&v, p, 8);
            std::memcpy(&w, p + 8, 8);
            a = rotl(a, 5) ^ (v * K);
            b = rotl(b, 5) ^ (w * L);
        }
        if (bytes != 0) {
            quint64 v = 0, w = 0;
            std::memcpy(&v, p, std::min<size_t>(bytes, 8));
            if (bytes > 8)
                std::memcpy(&w, p + 8, bytes - 8);
            a = rotl(a, 5) ^ (v * K);
            b = rotl(b, 5) ^ (w * L);
        }
    }
    return Mix(a ^ rotl(b, 32), 0x165667B19E3779F9ull);
}

namespace {

std::atomic<quint64> refreshes{0}; // see Refreshes

// A slot's RecordHash, from `hashes` when they were taken.
quint64 HashOf(const RecordStore &st, const std::vector<quint64> &hashes, quint32 slot)
{
    return hashes.empty() ? RecordHash(st, slot) : hashes[slot];
}

// The lists for every slot of the store, from the file where it holds the record as it is (matched
// by key), computed where it does not.
std::vector<UnsetList<quint64>> Merged(const RecordStore &st, const Contents &c,
                                       const std::vector<quint64> &hashes)
{
    const size_t n = size_t(c.header.records);
    const size_t count = st.slotCount();
    std::vector<UnsetList<quint64>> lists(c.header.lists);
    for (UnsetList<quint64> &list : lists)
        ResizeLarge(list, count);
    QString scratch;
    size_t at = 0;
    for (size_t r = 0; r < count; ++r) {
        const quint32 slot = st.byId()[r];
        const qint64 id = st.ids()[slot];
        while (at < n && c.id(at) < id)
            ++at;
        const bool same = at < n && c.id(at) == id && c.holds(at, HashOf(st, hashes, slot));
        for (quint32 i = 0; i < c.header.lists; ++i)
            lists[i][slot] = same ? Contents::Word(c.list(i), at) : Compute(st, slot, c.heads[i], scratch);
    }
    return lists;
}

} // namespace

int Load(const QString &base, const RecordStore &st, const std::vector<quint64> &hashes)
{
    const size_t count = st.slotCount();
    if (count == 0 || st.byId().size() != count || (!hashes.empty() && hashes.size() != count))
        return 0;
    const auto file = std::make_shared<const KeptFile>(FileName(base), qint64(sizeof(Header)));
    const uchar *map = file->data();
    Contents c;
    if (map == nullptr || !Read(map, file->size(), st, c))
        return 0;
    const quint32 listCount = c.header.lists;
    const auto place = [&](quint32 field, quint32 kind, KeptList list) {
        st.search().put(SearchLists::Kind(kind), int(field), std::move(list));
    };
    // Usually the file holds every record as the store numbers them: its lists are then read
    // where they lie.
    bool all = size_t(c.header.records) == count;
    for (size_t r = 0; r < count && all; ++r)
        all = st.byId()[r] == r && c.id(r) == st.ids()[r] && c.holds(r, HashOf(st, hashes, quint32(r)));
    // What was checked is what the file held only if no other program changed it meanwhile.
    if (all && !file->changed()) {
        for (quint32 i = 0; i < listCount; ++i)
            place(c.heads[i].field, c.heads[i].kind,
                  KeptList(file, reinterpret_cast<const quint64 *>(c.list(i)), count));
        file->release();
        st.search().markSaved(st.revision(), KeptLists(st).size());
        return int(listCount);
    }
    std::vector<UnsetList<quint64>> lists = Merged(st, c, hashes);
    if (file->changed())
        return 0;
    for (quint32 i = 0; i < listCount; ++i)
        place(c.heads[i].field, c.heads[i].kind, KeptList(std::move(lists[i])));
    return int(listCount);
}

bool Refresh(const RecordStore &st)
{
    // A store reads its lists in place from one file at most.
    const KeptFile *file = nullptr;
    for (quint32 kind = 0; kind < Kinds && file == nullptr; ++kind) {
        for (const KeptList &list : st.search().lists(SearchLists::Kind(kind))) {
            if (list.inPlace()) {
                file = list.file();
                break;
            }
        }
    }
    if (file == nullptr || !file->changed())
        return false;
    for (quint32 kind = 0; kind < Kinds; ++kind) {
        const std::vector<KeptList> &lists = st.search().lists(SearchLists::Kind(kind));
        for (size_t f = 0; f < lists.size(); ++f) {
            if (lists[f].inPlace())
                st.search().put(SearchLists::Kind(kind), int(f), KeptList());
        }
    }
    // The file no longer holds what the store keeps: the next save writes it afresh.
    st.search().markSaved(~quint64(0), 0);
    refreshes.fetch_add(1, std::memory_order_relaxed);
    return true;
}

quint64 Refreshes()
{
    return refreshes.load(std::memory_order_relaxed);
}

void Save(const QString &base, const RecordStore &st)
{
    // Lists read in place from a file another program changed are not written on.
    Refresh(st);
    const std::vector<ListHead> kept = KeptLists(st);
    if (kept.empty() || st.byId().empty() || st.search().isSaved(st.revision(), kept.size()))
        return;
    Header h;
    h.layout = LayoutHash(st);
    h.records = st.byId().size();
    h.lists = quint32(kept.size());
    const Columns c = InKeyOrder(st, kept);
    const size_t n = c.ids.size();
    // The file's parts in the order they follow each other; the checksum runs over them all.
    std::vector<std::pair<const void *, size_t>> parts = {
        {&h, sizeof h}, {c.ids.data(), n * sizeof(qint64)}, {c.checks.data(), n * sizeof(quint64)}};
    for (size_t i = 0; i < kept.size(); ++i) {
        parts.emplace_back(&kept[i], sizeof(ListHead));
        parts.emplace_back(c.lists[i], n * sizeof(quint64));
    }
    quint64 sum = Magic;
    for (const auto &[data, bytes] : parts)
        sum = HashWords(sum, data, bytes);
    parts.emplace_back(&sum, sizeof sum);
    const QString name = FileName(base);
    bool same = false;
    {
        // The file holds exactly these bytes already: nothing to write. Any other file, one
        // damaged in the middle among them, is replaced; so is one cut short while it is read.
        const KeptFile old(name, FileSize(h));
        const uchar *map = old.data();
        same = map != nullptr && old.size() == FileSize(h);
        for (const auto &[data, bytes] : parts) {
            if (!same)
                break;
            same = std::memcmp(map, data, bytes) == 0;
            map += bytes;
        }
        same = same && !old.changed();
    }
    // Values read in place from a file that changed meanwhile: the lists are made afresh first.
    if (Refresh(st))
        return Save(base, st);
    if (same)
        return;
    // The table's own permission bits: the file shows what its records hold.
    FileReplacement file(name, base + QStringLiteral(".db"));
    bool ok = file.open();
    for (const auto &[data, bytes] : parts) {
        if (ok)
            ok = file.write(data, qint64(bytes));
    }
    if (Refresh(st))
        return Save(base, st);
    if (!ok || !file.commit())
        throw EDatabaseError(
            QStringLiteral("Cannot write filter cache: %1 (%2)").arg(name, file.errorString()));
}

void SaveHeld(const QString &base, const RecordStore &st)
{
    Save(base, st);
    st.search().markSaved(st.revision(), KeptLists(st).size());
}

} // namespace FilterCache
