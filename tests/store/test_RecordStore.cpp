/*
 * Checks the record store against orders and texts worked out in other ways. Most tests build an
 * empty store from the three shared field definitions, add records one at a time, and read back by
 * slot, the position a record is given when added, or by key. Expected orders come from a plain
 * standard-library sort over the live slots, so a store that sorts or updates its orders by
 * quicker means still has to agree with it. Others use the builder to load records before the
 * store exists, or compare the revision number before and after an action.
 */
#include "store/RecordStore.h"

#include "store/Collation.h"
#include "store/SearchLists.h"

#include "common/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace {

// The order matters: tests name fields by position, 0 for the key, 1 for the word, 2 for the
// description, and rows of values are given in the same order.
const QList<TFieldDef> Fields = {{QStringLiteral("Counter"), TFieldType::ftAutoInc, 0, false},
                                 {QStringLiteral("Word"), TFieldType::ftString, 40, false},
                                 {QStringLiteral("Description"), TFieldType::ftString, 80, false}};

// The tests keep the returned pointer in a local and work through a reference to the store, so the
// pointer has to outlive every use of that reference.
std::shared_ptr<RecordStore> MakeStore()
{
    return RecordStore::Builder(Fields, 0).build();
}

// One record added to a built store, as a table object adds it; returns its slot.
quint32 AddOne(RecordStore &st, qint64 id, const QStringList &values)
{
    // add takes keys and rows side by side, one key for each row, so a single record goes in as a
    // batch of one.
    const qint64 key[] = {id};
    return st.add(key, {values});
}

// The live slots as the index should order them: case-insensitive by the fields, ties by key.
std::vector<quint32> Expected(const RecordStore &st, const IndexOrder &ix)
{
    // Works on a copy, as the store's own key order must stay as it is while it is being compared
    // against.
    std::vector<quint32> live(st.byId());
    std::stable_sort(live.begin(), live.end(), [&](quint32 a, quint32 b) {
        for (const int f : ix.fields) {
            const int c = st.text(a, f).toString().compare(st.text(b, f).toString(), Qt::CaseInsensitive);
            if (c != 0)
                return c < 0;
        }
        // Keys are unique, so no two slots tie here. There is exactly one right order, and callers
        // can compare whole vectors: "cat" under key 8 comes before "CAT" under key 9.
        return st.ids()[a] < st.ids()[b];
    });
    return live;
}

} // namespace

TEST(RecordStore, EveryFieldOfEverySlotReadsBackItsOwnText)
{
    const QString longText(5000, QLatin1Char('x')); // kept apart from the blocks
    // Between them the rows cover an empty word, an empty description, characters beyond ASCII and
    // beyond the first Unicode plane, a text of 5000 characters, and two fields of one record
    // needing different encodings.
    const QList<QStringList> rows = {
        {QString(), QStringLiteral("CAT"), QStringLiteral("a small cat")},
        {QString(), QString(), QStringLiteral("no word")},
        {QString(), QStringLiteral("\u00e9t\u00e9"), QString()},
        {QString(), QStringLiteral("A\U0001F600B"), longText},
        {QString(), QStringLiteral("it\u2019s"), QStringLiteral("cut short\u2026")},
        {QString(), QStringLiteral("\u0141\u00f3d\u017a"), QStringLiteral("caf\u00e9 \u00ff\u0080")},
        {QString(), QStringLiteral("\u017c\u00f3\u0142w"), QStringLiteral("\u2014 \u0142")},
        {QString(), QStringLiteral("DOG")}}; // a field short
    const std::shared_ptr<RecordStore> held = MakeStore();
    RecordStore &st = *held;
    // Keys start at 10 while slots start at 0, so a mix-up of key and slot shows. The checks below
    // rely on slots being handed out in the order of adding: row i is in slot i.
    for (qsizetype i = 0; i < rows.size(); ++i)
        AddOne(st, 10 + i, rows.at(i));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const quint32 slot = quint32(i);
        EXPECT_TRUE(st.text(slot, 0).isEmpty()) << "the key's text is the engine's number";
        for (int f = 1; f < st.fieldCount(); ++f) {
            // The last row gives two values for three fields; its description must read as empty,
            // not as a neighbour's text.
            const QString want = f < rows.at(i).size() ? rows.at(i).at(f) : QString();
            EXPECT_EQ(st.text(slot, f).toString(), want) << "slot " << i << " field " << f;
            // The size counts UTF-16 units, as QString does, whatever form the text is held in: A,
            // an emoji and B make 4, not 3.
            EXPECT_EQ(TextArena::size(st.ref(slot, f)), want.size());
        }
    }
}

TEST(RecordStore, OrdersStayRightThroughInsertsAndRemovals)
{
    const std::shared_ptr<RecordStore> held = MakeStore();
    RecordStore &st = *held;
    IndexOrder byWord = st.makeIndex({QStringLiteral("byWord"), QStringLiteral("Word"), ixCaseInsensitive});
    IndexOrder both =
        st.makeIndex({QStringLiteral("byBoth"), QStringLiteral("Word;Description"), ixCaseInsensitive});
    // Both orders go in while the store is empty, so each add and remove below has to keep them
    // right; no later sort would hide a misplaced slot.
    st.putIndex(byWord);
    st.putIndex(both);
    // "cat" and "CAT", "ant" and "ANT" differ by case alone and so tie when case is ignored; the
    // empty word has to find its place too.
    const QStringList words = {
        QStringLiteral("cat"), QStringLiteral("CAT"), QStringLiteral("ant"), QStringLiteral("Bee"), QString(),
        QStringLiteral("cot"), QStringLiteral("cut"), QStringLiteral("ANT")};
    // A fixed seed, so that a failure comes back the same on the next run.
    std::mt19937 rng(7);
    std::vector<qint64> ids(40);
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = qint64(i + 1);
    // Shuffled keys make slot order differ from key order, so records must be placed in the middle
    // of the key order as well as at its end.
    std::shuffle(ids.begin(), ids.end(), rng);
    for (const qint64 id : ids) {
        // Eight words over 40 keys repeat each word five times, and the clue follows the key
        // modulo 3. Keys 1 and 25 both get "CAT" and "clue 1", so even the two-field order has
        // ties that the key must settle.
        const QString word = words.at(qsizetype(size_t(id) % size_t(words.size())));
        AddOne(st, id, {QString(), word, QStringLiteral("clue %1").arg(id % 3)});
    }
    // The smallest and largest keys go as well as two from between, so that removal is tried at
    // both ends of the key order. Each slot is looked up just before its removal.
    for (const qint64 gone : {qint64(3), qint64(17), qint64(40), qint64(1)}) {
        const qint64 slot = st.slotOfId(gone);
        ASSERT_GE(slot, 0);
        st.remove(quint32(slot));
        EXPECT_EQ(st.slotOfId(gone), -1);
    }
    ASSERT_EQ(st.byId().size(), ids.size() - 4);
    EXPECT_TRUE(std::is_sorted(st.byId().begin(), st.byId().end(),
                               [&](quint32 a, quint32 b) { return st.ids()[a] < st.ids()[b]; }));
    for (const IndexOrder &ix : st.secondary()) {
        EXPECT_EQ(ix.order, Expected(st, ix)) << ix.def.name.toStdString();
        // Addresses are compared, not contents: orderOf must hand out the kept order itself, and
        // with no index the key order.
        EXPECT_EQ(&st.orderOf(&ix), &ix.order);
    }
    EXPECT_EQ(&st.orderOf(nullptr), &st.byId());
}

// Every text is held on the first of these that has a byte for each of its characters: the usual
// page, the second page, UTF-16.
// A copy made from the slots or the orders tells by the revision that it is behind: every change
// moves it on, and nothing else does. Search lists made before a change cover the slots after it.
TEST(RecordStore, EveryChangeMovesTheRevisionAndNothingElseDoes)
{
    // These two records come in through the builder, so the store already holds slots 0 and 1 when
    // the first revision is read.
    RecordStore::Builder built(Fields, 0);
    built.add(1, {QString(), QStringLiteral("CAT"), QStringLiteral("a small cat")});
    built.add(2, {QString(), QStringLiteral("\u0141\u00d3D\u0179"), QStringLiteral("miasto w Polsce")});
    const std::shared_ptr<RecordStore> held = built.build();
    RecordStore &st = *held;
    const TIndexDef byWord{QStringLiteral("byWord"), QStringLiteral("Word"), ixCaseInsensitive};
    // Makes and sorts an order without putting it in the store. The cases need this to leave the
    // revision alone, and the check at the end uses it as a fresh order to compare with.
    const auto sorted = [&](const TIndexDef &def) {
        IndexOrder ix = st.makeIndex(def);
        st.sort(ix);
        return ix;
    };
    QList<QStringList> many;
    std::vector<qint64> manyKeys;
    for (int i = 0; i < 300; ++i) {
        many.append({QString(), QStringLiteral("W%1").arg(i), QStringLiteral("clue %1").arg(i % 7)});
        manyKeys.push_back(100 + i);
    }
    // The cases run in sequence on one store and lean on each other: the lists and the order are
    // made first, then the additions and the removal have to carry them along. Putting in an equal
    // order still counts as a change, since the revision tells that something was done, not
    // whether the contents differ.
    const struct {
        const char *what;
        bool moves;
        std::function<void()> act;
    } cases[] = {
        {"texts and orders read", false,
         [&] {
             st.text(0, 1).toString();
             st.slotOfId(2);
             st.findIndex(QString());
         }},
        {"an order made aside", false, [&] { sorted(byWord); }},
        {"search lists made", false,
         [&] {
             // Asks for the lists of both text fields in every kind while there are just two
             // records, so that more than 300 later slots must be added to lists that already
             // exist.
             for (size_t kind = 0; kind < SearchLists::KindCount; ++kind) {
                 st.search().of(SearchLists::Kind(kind), 1);
                 st.search().of(SearchLists::Kind(kind), 2);
             }
         }},
        {"an order put in", true, [&] { st.putIndex(sorted(byWord)); }},
        {"the same order put in again", true, [&] { st.putIndex(sorted(byWord)); }},
        {"a record added", true,
         [&] {
             AddOne(st, 9, {QString(), QStringLiteral("DOG"), QStringLiteral("a pet")});
         }},
        {"many records added", true, [&] { st.add(manyKeys, many); }},
        {"a record removed", true, [&] { st.remove(quint32(st.slotOfId(1))); }},
        {"a record without texts added", true, [&] { AddOne(st, 500, {}); }},
    };
    for (const auto &c : cases) {
        const quint64 before = st.revision();
        c.act();
        EXPECT_EQ(st.revision() != before, c.moves) << c.what;
    }
    ASSERT_EQ(st.secondary().size(), 1u) << "an order of the same name takes the place of the other";
    // The kept order went in when the store had two records; after all the additions and the
    // removal it must equal one sorted from scratch.
    EXPECT_EQ(st.secondary().front().order, sorted(byWord).order);
    for (size_t kind = 0; kind < SearchLists::KindCount; ++kind) {
        for (const int field : {1, 2}) {
            const KeptList &list = st.search().lists(SearchLists::Kind(kind))[size_t(field)];
            // An assertion rather than an expectation, because the loop below indexes the list by
            // slot and must not run past its end.
            ASSERT_EQ(list.size(), st.slotCount()) << kind << " " << field;
            // One scratch string serves all slots. A view may point into it, so each is used up
            // before the next slot is read.
            QString scratch;
            for (quint32 slot = 0; slot < st.slotCount(); ++slot)
                EXPECT_EQ(list[slot],
                          SearchLists::ValueOf(SearchLists::Kind(kind), st.text(slot, field).view(scratch)))
                    << kind << " " << field << " " << slot;
        }
    }
}

// Slots come in key order from a load, but a store built from slots in any order lists them in
// key order, so that a key finds its slot.
TEST(RecordStore, ABuiltStoreListsItsSlotsInKeyOrder)
{
    // With slots given in the order of adding, keys 1, 3, 4, 5, 9 lie in slots 3, 1, 4, 0, 2,
    // which is then how byId must list them.
    const std::vector<qint64> keys = {5, 3, 9, 1, 4};
    RecordStore::Builder built(Fields, 0);
    for (const qint64 key : keys)
        built.add(key, {QString(), QStringLiteral("W%1").arg(key)});
    const std::shared_ptr<RecordStore> st = built.build();
    ASSERT_EQ(st->byId().size(), keys.size());
    EXPECT_TRUE(std::is_sorted(st->byId().begin(), st->byId().end(),
                               [&](quint32 a, quint32 b) { return st->ids()[a] < st->ids()[b]; }));
    for (const qint64 key : keys) {
        // Each word carries its own key, so reading the text through the slot found proves that it
        // is the right slot, not merely a valid one.
        const qint64 slot = st->slotOfId(key);
        ASSERT_GE(slot, 0) << key;
        EXPECT_EQ(st->text(quint32(slot), 1).toString(), QStringLiteral("W%1").arg(key));
    }
    // Key 2 falls between the present keys 1 and 3: a lookup that stops at a neighbour must still
    // report nothing found.
    EXPECT_EQ(st->slotOfId(2), -1);
}

TEST(RecordStore, TextsAreHeldTheNarrowestWayTheyFit)
{
    using NarrowText::Page;
    // The page counts just for texts held in bytes; in the wide cases it is a filler that goes
    // unchecked.
    struct Case {
        QString text;
        bool wide;
        Page page;
    } const cases[] = {
        {QStringLiteral("CAT"), false, Page::Latin},
        {QStringLiteral("\u00e9t\u00e9"), false, Page::Latin},
        {QStringLiteral("it\u2019s"), false, Page::Windows},
        {QStringLiteral("\u0141\u00f3d\u017a"), false, Page::Central},
        {QStringLiteral("\u017dlu\u0165"), false, Page::Central},
        {QStringLiteral("PRZEJ\u0104\u0106"), false, Page::Central},
        {QStringLiteral("\u2014 \u0142"), true, Page::Latin},
        {QStringLiteral("\u4e2d"), true, Page::Latin},
    };
    const std::shared_ptr<RecordStore> held = MakeStore();
    RecordStore &st = *held;
    for (const Case &c : cases) {
        // The description is the word written twice. That brings in no new character, so both
        // fields must be held the same way though their lengths differ.
        const quint32 slot = AddOne(st, qint64(st.slotCount()) + 1, {QString(), c.text, c.text + c.text});
        for (int f = 1; f < st.fieldCount(); ++f) {
            const StoredText t = st.text(slot, f);
            EXPECT_EQ(t.wide, c.wide) << c.text.toStdString();
            if (!c.wide) {
                EXPECT_EQ(t.page, c.page) << c.text.toStdString();
            }
            EXPECT_EQ(t.toString(), f == 1 ? c.text : c.text + c.text);
            // Starts out longer than the texts, so that leftovers of an earlier use would show in
            // the view.
            QString scratch = QStringLiteral("an earlier, longer text in the scratch");
            EXPECT_EQ(t.view(scratch), f == 1 ? c.text : c.text + c.text);
        }
    }
}

// Texts are held on either byte page or in UTF-16: orders mixing them must be the orders of
// their characters.
TEST(RecordStore, OrdersOfTextsHeldEveryWayFollowTheirCharacters)
{
    // Neighbours in the list often differ by case, by an accent or by one last character, and that
    // character may decide between the byte pages and UTF-16. Comparing stored bytes across pages
    // would misplace them.
    const QStringList words = {QStringLiteral("eclair"),
                               QStringLiteral("\u00c9clair"),
                               QStringLiteral("\u00e9CLAIR"),
                               QStringLiteral("ezra"),
                               QStringLiteral("\u0141\u00f3d\u017a"),
                               QStringLiteral("lodz"),
                               QStringLiteral("LODZ"),
                               QStringLiteral("\u0142\u00f3d\u017a"),
                               QStringLiteral("\u0141\u00d3D\u0179"),
                               QStringLiteral("\u0142\u00f3dka"),
                               QStringLiteral("\u0142\u2014"),
                               QStringLiteral("\u017dlu\u0165"),
                               QStringLiteral("\u017dlut\u00fd"),
                               QStringLiteral("zlut"),
                               QStringLiteral("\u02d9"),
                               QStringLiteral("\u00ff"),
                               QStringLiteral("\u0178"),
                               QStringLiteral("y"),
                               QStringLiteral("stra\u00dfe"),
                               QStringLiteral("\u00e9t\u00e9\u20ac"),
                               QStringLiteral("\u00e9t\u00e9"),
                               QString(),
                               QStringLiteral("caf\u2026"),
                               QStringLiteral("caf\u00e9\u2019"),
                               QStringLiteral("caf\u00e9\u0080"),
                               QStringLiteral("\u20ac"),
                               QStringLiteral("\u00a0"),
                               QStringLiteral("Zebra"),
                               QStringLiteral("zebra\U0001F993")};
    for (const bool folded : {true, false}) {
        const std::shared_ptr<RecordStore> held = MakeStore();
        RecordStore &st = *held;
        IndexOrder ix = st.makeIndex(
            {QStringLiteral("byWord"), QStringLiteral("Word"), folded ? int(ixCaseInsensitive) : 0});
        // Keys fall as slots rise, so a tie settled by slot instead of key shows. If "lodz" (key
        // 95) and "LODZ" (key 94) compare equal, "LODZ" must come first although it was added
        // later.
        for (qsizetype i = 0; i < words.size(); ++i)
            AddOne(st, 100 - i, {QString(), words.at(i)});
        st.sort(ix);
        std::vector<quint32> want(st.byId());
        std::stable_sort(want.begin(), want.end(), [&](quint32 a, quint32 b) {
            // Both texts are decoded to full strings first, so the expected order cannot depend on
            // how either is held.
            const QString ta = st.text(a, 1).toString();
            const QString tb = st.text(b, 1).toString();
            const int c = folded ? Collation::compareFolded(ta, tb)
                                 : QStringView(ta).compare(QStringView(tb), Qt::CaseSensitive);
            return c != 0 ? c < 0 : st.ids()[a] < st.ids()[b];
        });
        // Joins the words rather than the slot numbers, so that a failure shows which words are
        // out of place.
        const auto names = [&](const std::vector<quint32> &order) {
            QStringList out;
            for (const quint32 slot : order)
                out << st.text(slot, 1).toString();
            return out.join(QLatin1Char(' ')).toStdString();
        };
        EXPECT_EQ(names(ix.order), names(want)) << (folded ? "folded" : "exact");
        // A key typed by the user is UTF-16 whatever the record holds.
        for (const quint32 slot : ix.order) {
            const QString key = st.text(slot, 1).toString();
            // The texts of a slot, given as a key, must compare equal to that slot; a lookup by
            // typed text needs this to hit the record.
            EXPECT_EQ(st.compareKey(ix, slot, {key}), 0) << key.toStdString();
        }
    }
}

// A sort places most slots by a few characters of the leading text at a time and settles the
// rest by full comparisons; whatever the texts, the result must be the comparison's own order.
// The large case is sorted in two halves at once.
TEST(RecordStore, SortsGiveTheOrderOfTheComparison)
{
    // The first three pieces, two cases of one letter and an accented form, are drawn most often.
    // The rest are the awkward ones: a null character, characters outside both byte pages, a sharp
    // s beside "ss", and a run of 300 equal characters.
    const QStringList pieces = {QStringLiteral("a"),           QStringLiteral("A"),
                                QStringLiteral("\u00e1"),      QStringLiteral("\u00c1"),
                                QStringLiteral("b"),           QStringLiteral("\u0141"),
                                QStringLiteral("L"),           QString(QChar(0)),
                                QStringLiteral("PRZE"),        QStringLiteral("przE"),
                                QStringLiteral("\u00df"),      QStringLiteral("ss"),
                                QStringLiteral("\u4e2d"),      QStringLiteral("\U0001F600"),
                                QStringLiteral(" "),           QStringLiteral("zz"),
                                QString(300, QLatin1Char('x'))};
    const QStringList clues = {QStringLiteral("a small cat"), QStringLiteral("A SMALL CAT"),
                               QStringLiteral("a sm\u00e1ll cat"), QString(),
                               QStringLiteral("\u0141\u00f3d\u017a")};
    // Covers one field and two, case ignored and case exact. The last names the key as a second
    // field, whose text is empty in the store, so it cannot be ordered by its text.
    const QList<TIndexDef> defs = {
        {QStringLiteral("byWord"), QStringLiteral("Word"), ixCaseInsensitive},
        {QStringLiteral("byWordExact"), QStringLiteral("Word"), 0},
        {QStringLiteral("byBoth"), QStringLiteral("Word;Description"), ixCaseInsensitive},
        {QStringLiteral("byClue"), QStringLiteral("Description"), ixCaseInsensitive},
        {QStringLiteral("byClueExact"), QStringLiteral("Description;Word"), 0},
        {QStringLiteral("byClueThenKey"), QStringLiteral("Description;Counter"), ixCaseInsensitive}};
    for (const int count : {40, 70000}) {
        // Seeded by the count, so each size makes the same records on every run.
        std::mt19937 rng{unsigned(count)};
        const std::shared_ptr<RecordStore> held = MakeStore();
        RecordStore &st = *held;
        for (int i = 0; i < count; ++i) {
            // Zero to five pieces, so some words stay empty. One draw in four picks from all the
            // pieces, the others from the first three.
            QString word;
            // Few pieces, so that words often agree for many characters or throughout.
            for (unsigned n = rng() % 6; n > 0; --n)
                word += pieces.at(qsizetype(rng() % 4 == 0 ? rng() % pieces.size() : rng() % 3));
            QString clue = clues.at(qsizetype(rng() % clues.size()));
            // About one clue in eight gets a tail. Those share a long beginning with thousands of
            // others in the large case and differ only near the end.
            if (rng() % 8 == 0)
                clue += pieces.at(qsizetype(rng() % pieces.size()));
            AddOne(st, i + 1, {QString(), word, clue});
        }
        for (const TIndexDef &def : defs) {
            IndexOrder ix = st.makeIndex(def);
            st.sort(ix);
            std::vector<quint32> want(st.byId());
            // std::sort may leave equal elements in any order, so the exact match below needs
            // compare to tell any two slots apart, down to the key when the texts agree.
            std::sort(want.begin(), want.end(),
                      [&](quint32 a, quint32 b) { return st.compare(ix, a, b) < 0; });
            EXPECT_TRUE(ix.order == want) << def.name.toStdString() << " over " << count << " records";
        }
    }
}

// Keys are kept in four bytes until one does not fit; every key reads back either way.
TEST(RecordStore, KeysOfEverySizeReadBack)
{
    // 4294967295 is the largest number four unsigned bytes hold, and 4294967296 the first that
    // does not fit; it comes second, so key 1 is already stored and 2 follows. 9007199254740993 is
    // 2^53 + 1, which a double would round. Negative keys and a store with no records are tried
    // too.
    const std::vector<std::vector<qint64>> cases = {
        {1, 2, 3}, {1, 4294967295LL, 7}, {1, 4294967296LL, 2}, {9007199254740993LL, 5}, {-3, 0, 12}, {},
    };
    for (const std::vector<qint64> &keys : cases) {
        const std::shared_ptr<RecordStore> held = MakeStore();
        RecordStore &st = *held;
        for (const qint64 key : keys)
            AddOne(st, key, {QString(), QStringLiteral("W%1").arg(key)});
        ASSERT_EQ(st.slotCount(), keys.size());
        for (size_t slot = 0; slot < keys.size(); ++slot) {
            EXPECT_EQ(st.ids()[slot], keys[slot]);
            // Slots follow the order of adding even when keys do not: in the second case key 7
            // comes after 4294967295 yet must be found in slot 2.
            EXPECT_EQ(st.slotOfId(keys[slot]), qint64(slot)) << keys[slot];
            EXPECT_EQ(st.text(quint32(slot), 1).toString(), QStringLiteral("W%1").arg(keys[slot]));
        }
        // An empty store has no last key to ask for.
        if (!keys.empty()) {
            EXPECT_EQ(st.ids().back(), keys.back());
        }
    }
}

TEST(RecordStore, AnIndexOnAnUnknownFieldIsRefused)
{
    const std::shared_ptr<RecordStore> held = MakeStore();
    RecordStore &st = *held;
    EXPECT_THROW(st.makeIndex({QStringLiteral("byX"), QStringLiteral("Nope"), 0}), EDatabaseError);
    // A lone separator names no field at all, which is refused just as an unknown name is.
    EXPECT_THROW(st.makeIndex({QStringLiteral("byNone"), QStringLiteral(";"), 0}), EDatabaseError);
    // Field names match whatever their case: "counter" finds "Counter", and the index is marked as
    // the key order.
    EXPECT_TRUE(st.makeIndex({QString(), QStringLiteral("counter"), ixPrimary}).byKey);
}

TEST(RecordStore, NumbersCompareByValueAndEmptyFirst)
{
    // As text "9" would sort after "10" and "2.50" would differ from "2.5". Empty comes before "0"
    // and even before "-1", so it is not read as zero.
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {{"9", "10", -1}, {"10", "9", 1},     {"", "0", -1},
                 {"", "", 0},     {"2.50", "2.5", 0}, {"-1", "", 1}};
    for (const Case &c : cases) {
        const int got = CompareNumbers(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // Reduces the result to -1, 0 or 1, because just its sign matters: a result of 5 becomes 1
        // and -3 becomes -1.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    }
}
