/*
 * Stores index definitions together with their sort orders and reads them back, treating the
 * orders as a cache that may be dropped while the definitions survive. Read takes the header and
 * definitions first, then accepts orders only if generation, record count and highest id match the
 * store. ReadOrder vets each order, and a digest over the record hashes decides whether they count
 * as trusted. Write first calls Read to carry over definitions its list lacks, then writes the
 * same sequence of fields, so the two must change together.
 */
#include "store/IndexFile.h"

#include "common/Errors.h"
#include "common/FileReplacement.h"
#include "store/FilterCache.h"
#include "store/LargePages.h"
#include "store/SideBySide.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr quint32 IndexMagic = 0x4b574958; // "KWIX"
// Version 2 adds the records' digest and a checksum per order. A change to the comparison of
// the orders (Collation) must raise it, or old orders would be trusted.
constexpr quint32 IndexVersion = 2;
// Files of this version are still read, but they carry no digest or checksums, so their orders
// never come back trusted.
constexpr quint32 UncheckedVersion = 1;

// The result depends on the sequence of the values, not just on which ones occur. Both the stored
// checksums and the digest rest on it, so a changed formula makes existing files fail those
// comparisons.
quint64 Mix(quint64 h, quint64 v)
{
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}

quint64 Checksum(const std::vector<quint32> &order)
{
    quint64 h = 0xcbf29ce484222325ull;
    for (const quint32 v : order)
        h = Mix(h, v);
    return h;
}

} // namespace

namespace IndexFile {

quint64 RecordsDigest(const std::vector<quint64> &recordHashes)
{
    quint64 h = 0x84222325cbf29ce4ull ^ recordHashes.size();
    for (const quint64 v : recordHashes)
        h = Mix(h, v);
    return h;
}

namespace {

// The next order of the file: empty, or a whole permutation of `records` positions (with its
// checksum in a checked version). False when it is neither.
bool ReadOrder(QDataStream &in, quint32 version, quint32 records, std::vector<quint32> &order)
{
    quint32 n = 0;
    in >> n;
    if (in.status() != QDataStream::Ok || (n != 0 && n != records))
        return false;
    ReserveLarge(order, n);
    order.resize(n);
    if (n != 0 && in.readRawData(reinterpret_cast<char *>(order.data()), int(n * sizeof(quint32))) !=
                      int(n * sizeof(quint32)))
        return false;
    if (version == IndexVersion) {
        quint64 sum = 0;
        in >> sum;
        if (in.status() != QDataStream::Ok || sum != Checksum(order))
            return false;
    }
    // With n entries, each below n and none repeated, every slot must occur exactly once. For n =
    // 3, the order 0, 2, 2 fails at the second 2.
    std::vector<bool> seen(n, false);
    for (const quint32 slot : order) {
        if (slot >= n || seen[slot])
            return false;
        seen[slot] = true;
    }
    return true;
}

} // namespace

bool Read(const QString &name, qint64 generation, const RecordStore &st, Content &out,
          const std::vector<quint64> *recordHashes)
{
    QFile file(name);
    // Only a plain file: a link to a pipe or a device would hold the start-up.
    if (!QFileInfo(name).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, version = 0, count = 0;
    in >> magic >> version >> count;
    if (in.status() != QDataStream::Ok || magic != IndexMagic ||
        (version != IndexVersion && version != UncheckedVersion) || count > 1000)
        return false;
    for (quint32 i = 0; i < count; ++i) {
        TIndexDef def;
        qint32 options = 0;
        in >> def.name >> def.fields >> options;
        def.options = options;
        out.defs.append(def);
    }
    if (in.status() != QDataStream::Ok)
        return false;
    qint64 gen = -1, maxId = -1;
    quint32 records = 0;
    quint64 digest = 0;
    in >> gen >> records >> maxId;
    if (version == IndexVersion)
        in >> digest;
    // In a store whose slots run in key order the last id is the highest; 0 stands for an empty
    // store, as in Write.
    const qint64 ourMax = st.ids().empty() ? 0 : st.ids().back();
    // Still true, because the definitions are good; ordersValid stays false and tells the caller
    // to ignore the orders.
    if (in.status() != QDataStream::Ok || gen != generation || records != st.slotCount() || maxId != ourMax)
        return true;
    for (quint32 i = 0; i < count; ++i) {
        std::vector<quint32> order;
        // Orders accepted before the bad one remain in out.orders, so ordersValid has to be looked
        // at first.
        if (!ReadOrder(in, version, records, order))
            return true;
        out.orders.push_back(std::move(order));
    }
    out.ordersValid = true;
    out.ordersTrusted = version == IndexVersion && recordHashes && recordHashes->size() == st.byId().size() &&
                        digest == RecordsDigest(*recordHashes);
    return true;
}

bool InOrder(const RecordStore &st, const IndexOrder &ix)
{
    if (ix.order.size() != st.byId().size())
        return false;
    // Comparing neighbours is enough, and since equality fails too, a slot listed twice in a row
    // is refused.
    for (size_t i = 1; i < ix.order.size(); ++i) {
        if (st.compare(ix, ix.order[i - 1], ix.order[i]) >= 0)
            return false;
    }
    return true;
}

void Write(const QString &name, std::vector<const IndexOrder *> list, const RecordStore &st,
           qint64 generation)
{
    // Indexes another process stored meanwhile stay named, to be sorted when next loaded.
    Content onDisk;
    std::vector<IndexOrder> kept;
    Read(name, -1, st, onDisk);
    for (const TIndexDef &def : onDisk.defs) {
        if (std::none_of(list.begin(), list.end(), [&](const IndexOrder *ix) {
                return ix->def.name.compare(def.name, Qt::CaseInsensitive) == 0;
            })) {
            IndexOrder ix;
            ix.def = def;
            kept.push_back(ix);
        }
    }
    // Pointers are taken only after kept has stopped growing; a later push_back could move its
    // elements and leave them dangling.
    for (const IndexOrder &ix : kept)
        list.push_back(&ix);
    // The table's own permission bits: the orders show what its records hold.
    FileReplacement file(name, name.left(name.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".db"));
    if (!file.open())
        throw EDatabaseError(
            QStringLiteral("Cannot write index file: %1 (%2)").arg(name, file.errorString()));
    QDataStream out(&file.device());
    out.setVersion(QDataStream::Qt_6_4);
    out << IndexMagic << IndexVersion << quint32(list.size());
    for (const IndexOrder *ix : list)
        out << ix->def.name << ix->def.fields << qint32(ix->def.options);
    std::vector<quint64> hashes(st.byId().size());
    // The vector already has its full size, and each call fills just its own range. Key order
    // matches what Read expects of recordHashes.
    InHalves(hashes.size(), [&](size_t from, size_t to) {
        for (size_t r = from; r < to; ++r)
            hashes[r] = FilterCache::RecordHash(st, st.byId()[r]);
    });
    out << qint64(generation) << quint32(st.byId().size())
        << qint64(st.byId().empty() ? 0 : st.ids()[st.byId().back()]) << RecordsDigest(hashes);
    // Slots are saved as ranks in key order, which is the slot numbering of the next load.
    std::vector<quint32> rank(st.slotCount(), 0);
    // If byId is 2, 0, 1, then slot 2 gets rank 0, slot 0 rank 1 and slot 1 rank 2, so the order
    // 1, 2, 0 is saved as 2, 0, 1.
    for (quint32 r = 0; r < st.byId().size(); ++r)
        rank[st.byId()[r]] = r;
    std::vector<quint32> ranks;
    for (const IndexOrder *ix : list) {
        if (ix->byKey || ix->order.size() != st.byId().size()) {
            out << quint32(0);
            continue;
        }
        ranks.resize(ix->order.size());
        for (size_t i = 0; i < ranks.size(); ++i)
            ranks[i] = rank[ix->order[i]];
        out << quint32(ranks.size());
        // These bytes go out in the machine's own byte order, as ReadOrder takes them back, unlike
        // the numbers sent through the stream operators.
        out.writeRawData(reinterpret_cast<const char *>(ranks.data()), int(ranks.size() * sizeof(quint32)));
        out << Checksum(ranks);
    }
    // The stream keeps its first error, so one test covers all the writes above, and commit is not
    // reached after a failed one.
    if (out.status() != QDataStream::Ok || !file.commit())
        throw EDatabaseError(
            QStringLiteral("Cannot write index file: %1 (%2)").arg(name, file.errorString()));
}

} // namespace IndexFile
