#include "store/TableIndexes.h"

#include "store/FilterCache.h"
#include "store/IndexFile.h"
#include "store/SearchLists.h"
#include "store/TableError.h"
#include "store/TableLoader.h"
#include "store/TableSchema.h"

#include <QHash>

#include <algorithm>
#include <future>

namespace {

// The indexes added to tables whose index files cannot be written: kept for as long as the
// process runs, so that a table object opened again finds them.
QHash<QString, QList<TIndexDef>> &memoryIndexes()
{
    static QHash<QString, QList<TIndexDef>> defs;
    return defs;
}

} // namespace

TableIndexes::TableIndexes(const QString &path, const QString &base) : path_(path), base_(base) {}

void TableIndexes::Forget(const QString &path)
{
    memoryIndexes().remove(path);
}

void TableIndexes::adopt(RecordStore::Builder &built, const RecordStore *previous,
                         const std::vector<quint64> &hashes)
{
    if (!previous) {
        loadFiles(built, hashes);
        return;
    }
    const RecordStore &st = built.records();
    const auto remake = [&](const IndexOrder &was) {
        IndexOrder ix = st.makeIndex(was.def);
        st.sort(ix);
        built.putIndex(std::move(ix));
    };
    if (previous->primary())
        remake(*previous->primary());
    for (const IndexOrder &ix : previous->secondary())
        remake(ix);
    dirty_ = true;
}

void TableIndexes::loadFiles(RecordStore::Builder &built, const std::vector<quint64> &hashes)
{
    const RecordStore &st = built.records();
    const struct {
        QString suffix;
        bool primary;
    } kinds[] = {{QStringLiteral(".px"), true}, {QStringLiteral(".xg0"), false}};
    for (const auto &kind : kinds) {
        IndexFile::Content content;
        if (!IndexFile::Read(base_ + kind.suffix, st.generation(), st, content, &hashes))
            continue;
        for (qsizetype i = 0; i < content.defs.size(); ++i) {
            IndexOrder ix;
            try {
                ix = st.makeIndex(content.defs.at(i));
            } catch (const EDatabaseError &) {
                continue; // names a field the table lacks: not usable
            }
            if (!ix.byKey) {
                if (content.ordersValid && !content.orders[size_t(i)].empty())
                    ix.order = std::move(content.orders[size_t(i)]);
                // The file is a cache: an order is used only when it is these records' order,
                // which a file written from the same texts vouches for.
                if (!content.ordersTrusted) {
                    if (!IndexFile::InOrder(st, ix))
                        st.sort(ix);
                    dirty_ = true;
                }
            }
            // The file a definition comes from says whether it is the primary order.
            ix.def.options = kind.primary ? ix.def.options | ixPrimary : ix.def.options & ~ixPrimary;
            built.putIndex(std::move(ix));
        }
    }
    addKeptInMemory(built);
}

// Indexes added while the files could not be written are newer than what the files say.
void TableIndexes::addKeptInMemory(RecordStore::Builder &built)
{
    const RecordStore &st = built.records();
    for (const TIndexDef &def : memoryIndexes().value(path_)) {
        IndexOrder ix;
        try {
            ix = st.makeIndex(def);
        } catch (const EDatabaseError &) {
            continue;
        }
        st.sort(ix);
        built.putIndex(std::move(ix));
        dirty_ = true;
    }
}

void TableIndexes::save(Sql::Connection &db, const RecordStore &st, bool mustStore)
{
    if (!dirty_ && !mustStore)
        return;
    // Orders made from records another process has changed since are written as stale, so the
    // next load sorts afresh; their definitions are written all the same when they must be stored.
    bool current = false;
    try {
        current = st.generation() >= 0 && st.generation() == TableSchema::Generation(db, path_);
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot read table"), path_);
    }
    if (!current && !mustStore)
        return;
    if (st.primary())
        IndexFile::Write(base_ + QStringLiteral(".px"), {st.primary()}, st, current ? st.generation() : -1);
    if (!st.secondary().empty()) {
        std::vector<const IndexOrder *> list;
        for (const IndexOrder &ix : st.secondary())
            list.push_back(&ix);
        IndexFile::Write(base_ + QStringLiteral(".xg0"), list, st, current ? st.generation() : -1);
    }
    dirty_ = false;
}

void TableIndexes::add(Sql::Connection &db, RecordStore &st, const TIndexDef &def, bool writable)
{
    IndexOrder ix = st.makeIndex(def);
    // The index files are a cache: where they cannot be written, the order is kept in memory for
    // as long as the process runs.
    if (!writable) {
        QList<TIndexDef> &kept = memoryIndexes()[path_];
        kept.removeIf([&](const TIndexDef &d) { return SameIndex(d, def); });
        kept.append(def);
    }
    st.sort(ix);
    st.putIndex(std::move(ix));
    dirty_ = true;
    if (writable)
        save(db, st, true);
}

void TableIndexes::keepSearchData(Sql::Connection &db, const RecordStore &st, int clueField, int wordField)
{
    const auto kept = [&](int f) { return f >= 0 && f < st.fieldCount() && f != st.keyField(); };
    // Two clue lists on one processor and the rest on the other: each fills lists of its own.
    auto clue = std::async(TableLoader::SideBySide(st.slotCount()), [&] {
        if (kept(clueField)) {
            st.search().signaturesOf(clueField);
            st.search().detailsOf(clueField);
        }
    });
    if (kept(wordField)) {
        st.search().shapesOf(wordField);
        st.search().anagramKeysOf(wordField);
        st.search().letterFactsOf(wordField);
    }
    // The word texts are short: with the clues' whole words this side takes about as long as the
    // other.
    if (kept(clueField))
        st.search().wholeWordsOf(clueField);
    clue.get();
    save(db, st, false);
    FilterCache::SaveHeld(base_, st);
}
