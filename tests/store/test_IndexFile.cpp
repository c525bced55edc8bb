/*
 * Checks that a saved index file gives back its index orders only where they fit the records at
 * hand. The tests build small in-memory stores, write their orders with a generation number, then
 * read them back against the same store, another store or altered bytes. A read reports at three
 * levels: its return value says whether the index definitions could be read, ordersValid whether
 * the orders are usable for this generation and record count, and ordersTrusted whether record
 * hashes given by the caller confirm the texts. Each test uses its own temporary directory, so
 * none depends on another.
 */
#include "store/IndexFile.h"

#include "store/FilterCache.h"

#include "common/Errors.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

const QList<TFieldDef> Fields = {{QStringLiteral("Counter"), TFieldType::ftAutoInc, 0, false},
                                 {QStringLiteral("Word"), TFieldType::ftString, 40, false}};

// Slots in key order with nothing dead, as a fresh load leaves them.
std::shared_ptr<RecordStore> Loaded(const QStringList &words)
{
    RecordStore::Builder built(Fields, 0);
    // Keys are i + 1 while slots count from 0, so "CUT" has key 1 and slot 0. The Counter text
    // stays empty because the key is passed separately.
    for (qsizetype i = 0; i < words.size(); ++i)
        built.add(i + 1, {QString(), words.at(i)});
    built.endSlots();
    // The index is made over the records added so far, so this has to follow the last add. It must
    // also be sorted before putIndex, which takes ix by move and leaves nothing dependable in it.
    IndexOrder ix =
        built.records().makeIndex({QStringLiteral("byWord"), QStringLiteral("Word"), ixCaseInsensitive});
    built.records().sort(ix);
    built.putIndex(std::move(ix));
    return built.build();
}

// Mixed case makes the index option count. Ignoring case, the order is ant, cat, COT, CUT, which
// is slots {3, 1, 2, 0}; by plain character codes the capitals would come first, giving {2, 0, 3,
// 1}.
const QStringList Words = {QStringLiteral("CUT"), QStringLiteral("cat"), QStringLiteral("COT"),
                           QStringLiteral("ant")};

// The pointers refer to the store's own indexes and own nothing, so the store must outlive the
// list.
std::vector<const IndexOrder *> All(const RecordStore &st)
{
    std::vector<const IndexOrder *> list;
    for (const IndexOrder &ix : st.secondary())
        list.push_back(&ix);
    return list;
}

} // namespace

TEST(IndexFile, OrdersComeBackOnlyForTheRecordsTheyWereMadeFrom)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t.xg0"));
    // The shared pointer keeps the store alive for as long as the reference below is used.
    const std::shared_ptr<RecordStore> stHeld = Loaded(Words);
    const RecordStore &st = *stHeld;
    IndexFile::Write(name, All(st), st, 5);

    IndexFile::Content same;
    ASSERT_TRUE(IndexFile::Read(name, 5, st, same));
    ASSERT_EQ(same.defs.size(), 1);
    EXPECT_EQ(same.defs.at(0).name, QStringLiteral("byWord"));
    EXPECT_EQ(same.defs.at(0).options, int(ixCaseInsensitive));
    ASSERT_TRUE(same.ordersValid);
    EXPECT_EQ(same.orders.at(0), st.secondary().front().order);

    // Another generation, or other records with the same count: names kept, orders not trusted.
    const std::shared_ptr<RecordStore> otherHeld =
        Loaded({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    const RecordStore &other = *otherHeld;
    // Each case breaks one condition: the first asks for generation 6 where 5 was written, the
    // second keeps generation 5 but brings three records against the four written. Both still read
    // the definition, so the index can be made anew from it.
    struct Case {
        const char *what;
        qint64 generation;
        const RecordStore *records;
    } cases[] = {{"later generation", 6, &st}, {"fewer records", 5, &other}};
    for (const Case &c : cases) {
        IndexFile::Content got;
        ASSERT_TRUE(IndexFile::Read(name, c.generation, *c.records, got)) << c.what;
        EXPECT_EQ(got.defs.size(), 1) << c.what;
        EXPECT_FALSE(got.ordersValid) << c.what;
    }

    // No read here asks for generation -1, so the orders written under it match none. The names
    // survive, and Read still returns true.
    IndexFile::Write(name, All(st), st, -1); // stale
    IndexFile::Content stale;
    ASSERT_TRUE(IndexFile::Read(name, 5, st, stale));
    EXPECT_FALSE(stale.ordersValid);
}

TEST(IndexFile, ADamagedFileGivesNoOrders)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t.xg0"));
    const std::shared_ptr<RecordStore> stHeld = Loaded(Words);
    const RecordStore &st = *stHeld;
    IndexFile::Write(name, All(st), st, 5);
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    QByteArray repeated = good; // an order naming one slot twice
    const qsizetype tail = repeated.size() - qsizetype(sizeof(quint32));
    std::memcpy(repeated.data() + tail, repeated.constData() + tail - qsizetype(sizeof(quint32)),
                sizeof(quint32));
    // The readable flag is what Read should return. Damage near the end leaves the definitions at
    // the front intact, so these are still given, while an empty file or one without a proper
    // header gives nothing.
    struct Case {
        const char *what;
        QByteArray bytes;
        bool readable;
    } cases[] = {{"empty", QByteArray(), false},
                 {"random", QByteArray(64, '\x5a'), false},
                 {"cut in the orders", good.left(good.size() - 3), true},
                 {"a slot twice", repeated, true}};
    for (const Case &c : cases) {
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        // Closing flushes the buffered bytes, so that Read, which opens the file by name, sees
        // them all.
        out.close();
        IndexFile::Content got;
        EXPECT_EQ(IndexFile::Read(name, 5, st, got), c.readable) << c.what;
        EXPECT_FALSE(got.ordersValid) << c.what;
    }
    IndexFile::Content none;
    EXPECT_FALSE(IndexFile::Read(dir.filePath(QStringLiteral("missing.xg0")), 5, st, none));
}

// A file of the first version, which kept no checksums: an order in it is taken only when it
// names every record once.
TEST(IndexFile, AnUncheckedOrderIsTakenOnlyWhenItNamesEveryRecordOnce)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t.xg0"));
    const std::shared_ptr<RecordStore> stHeld = Loaded(Words);
    const RecordStore &st = *stHeld;
    // The header goes through QDataStream, big-endian by default and with a pinned version so that
    // strings are encoded alike under later Qt releases. The slots follow as raw memory in the
    // machine's own byte order, and as writeRawData adds no length, their count is written first.
    const auto writeFirstVersion = [&](const std::vector<quint32> &order) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QDataStream out(&f);
        out.setVersion(QDataStream::Qt_6_4);
        out << quint32(0x4b574958) << quint32(1) << quint32(1);
        out << QStringLiteral("byWord") << QStringLiteral("Word") << qint32(ixCaseInsensitive);
        out << qint64(5) << quint32(Words.size()) << qint64(Words.size());
        out << quint32(order.size());
        out.writeRawData(reinterpret_cast<const char *>(order.data()), int(order.size() * sizeof(quint32)));
    };
    // All three orders have four entries, so their length tells nothing. {3, 1, 1, 0} names slot 1
    // twice and misses slot 2; {3, 1, 4, 0} names slot 4 where the last is 3.
    const struct {
        const char *what;
        std::vector<quint32> order;
        bool valid;
    } cases[] = {{"every record once", {3, 1, 2, 0}, true},
                 {"a slot twice", {3, 1, 1, 0}, false},
                 {"a slot past the records", {3, 1, 4, 0}, false}};
    for (const auto &c : cases) {
        writeFirstVersion(c.order);
        IndexFile::Content got;
        ASSERT_TRUE(IndexFile::Read(name, 5, st, got)) << c.what;
        ASSERT_EQ(got.defs.size(), 1) << c.what;
        EXPECT_EQ(got.ordersValid, c.valid) << c.what;
        EXPECT_FALSE(got.ordersTrusted) << c.what << ": no digest to vouch for it";
        if (c.valid) {
            EXPECT_EQ(got.orders.at(0), c.order) << c.what;
        }
    }
}

// The second Write is given byWord alone, yet byOther must survive from the file already there. A
// store that doesn't know an index therefore can't erase its definition by saving.
TEST(IndexFile, WritingKeepsTheIndexesTheFileNamesAndTheListLacks)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t.xg0"));
    const std::shared_ptr<RecordStore> stHeld = Loaded(Words);
    RecordStore &st = *stHeld;
    IndexOrder byOther = st.makeIndex({QStringLiteral("byOther"), QStringLiteral("Word"), 0});
    st.sort(byOther);
    st.putIndex(byOther);
    IndexFile::Write(name, All(st), st, 5);
    const std::shared_ptr<RecordStore> fewerHeld = Loaded(Words); // knows byWord only
    const RecordStore &fewer = *fewerHeld;
    IndexFile::Write(name, All(fewer), fewer, 5);
    IndexFile::Content got;
    ASSERT_TRUE(IndexFile::Read(name, 5, fewer, got));
    QStringList names;
    for (const TIndexDef &def : got.defs)
        names << def.name;
    // The comparison covers the sequence too: the index from the list comes first, the one carried
    // over after it.
    EXPECT_EQ(names, QStringList({QStringLiteral("byWord"), QStringLiteral("byOther")}));
}

TEST(IndexFile, InOrderRejectsAnOrderThatIsNotTheRecords)
{
    const std::shared_ptr<RecordStore> stHeld = Loaded(Words);
    const RecordStore &st = *stHeld;
    // This is a copy, so the changes below leave the store's own index as it was.
    IndexOrder ix = st.secondary().front();
    EXPECT_TRUE(IndexFile::InOrder(st, ix));
    std::swap(ix.order[1], ix.order[2]); // COT before CAT
    EXPECT_FALSE(IndexFile::InOrder(st, ix));
    ix.order.pop_back();
    EXPECT_FALSE(IndexFile::InOrder(st, ix));
}

namespace {

// The hashes follow byId(), not slot numbers, and Read is handed them in that sequence.
std::vector<quint64> HashesOf(const RecordStore &st)
{
    std::vector<quint64> hashes;
    for (const quint32 slot : st.byId())
        hashes.push_back(FilterCache::RecordHash(st, slot));
    return hashes;
}

} // namespace

// A file copied from another table with the same count, keys and generation holds orders that are
// permutations of the right size; only the records' texts can tell them apart.
TEST(IndexFile, OrdersAreTrustedOnlyForRecordsWithTheSameTexts)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t.xg0"));
    const std::shared_ptr<RecordStore> stHeld = Loaded(Words);
    const RecordStore &st = *stHeld;
    IndexFile::Write(name, All(st), st, 5);

    const std::vector<quint64> same = HashesOf(st);
    IndexFile::Content trusted;
    ASSERT_TRUE(IndexFile::Read(name, 5, st, trusted, &same));
    EXPECT_TRUE(trusted.ordersValid);
    EXPECT_TRUE(trusted.ordersTrusted);

    // Only slot 2 differs, "ZOO" for "COT". The saved order {3, 1, 2, 0} would show ant, cat, ZOO,
    // CUT here, where {3, 1, 0, 2} is right.
    const std::shared_ptr<RecordStore> otherHeld =
        Loaded({QStringLiteral("CUT"), QStringLiteral("cat"), QStringLiteral("ZOO"), QStringLiteral("ant")});
    const RecordStore &other = *otherHeld;
    const std::vector<quint64> otherHashes = HashesOf(other);
    IndexFile::Content copied;
    ASSERT_TRUE(IndexFile::Read(name, 5, other, copied, &otherHashes));
    EXPECT_TRUE(copied.ordersValid);    // still a permutation of the right size...
    EXPECT_FALSE(copied.ordersTrusted); // ...but it must be checked against the records

    // Without hashes to compare, even the very store that was written gets no trust.
    IndexFile::Content unknown;
    ASSERT_TRUE(IndexFile::Read(name, 5, st, unknown));
    EXPECT_FALSE(unknown.ordersTrusted);

    // Two ranks swapped: still a permutation, but not the order that was written.
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // The file ends with four 4-byte ranks and an 8-byte value, so the ranks start 24 bytes before
    // the end. That last value is left as written and no longer agrees with the swapped ranks.
    const qsizetype ranks = bytes.size() - qsizetype(sizeof(quint64)) - 4 * qsizetype(sizeof(quint32));
    // The first rank is saved before the second overwrites it. Both replacements keep the length,
    // so nothing after them moves.
    QByteArray first = bytes.mid(ranks, sizeof(quint32));
    bytes.replace(ranks, sizeof(quint32), bytes.mid(ranks + sizeof(quint32), sizeof(quint32)));
    bytes.replace(ranks + sizeof(quint32), sizeof(quint32), first);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    IndexFile::Content swapped;
    ASSERT_TRUE(IndexFile::Read(name, 5, st, swapped, &same));
    // Unlike the copied file above, this one fails ordersValid itself, although the hashes passed
    // in are the right ones.
    EXPECT_FALSE(swapped.ordersValid);
    EXPECT_FALSE(swapped.ordersTrusted);
}
