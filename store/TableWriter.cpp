#include "store/TableWriter.h"

#include "common/TextUtils.h"
#include "store/SideBySide.h"
#include "store/TableError.h"
#include "store/TableIndexes.h"

#include <algorithm>
#include <future>
#include <limits>
#include <optional>

namespace {

using Sql::Statement;

void BindValue(Statement &stmt, int index, const TFieldDef &def, const QString &value)
{
    if (value.isEmpty()) {
        stmt.bindNull(index);
        return;
    }
    switch (def.type) {
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
        stmt.bindInt(index, value.toLongLong());
        break;
    case TFieldType::ftCurrency:
        stmt.bindDouble(index, value.toDouble());
        break;
    default:
        stmt.bindText(index, value);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TableWriter::Change

Sql::Connection &TableWriter::Change::ready(const Parts &parts)
{
    RequireWritable(parts);
    if (!parts.schema.wal) {
        // Switched on the first change, not at opening, so that a file only read, or one refused
        // after opening, keeps every byte.
        try {
            parts.db.exec("PRAGMA journal_mode=WAL");
        } catch (const Sql::Error &e) {
            throw TableError::FromEngine(e, QStringLiteral("Cannot change table"), parts.path);
        }
        parts.schema.wal = true;
    }
    return parts.db;
}

TableWriter::Change::Change(const Parts &parts) : parts_(parts), write_(ready(parts), Sql::Transaction::Write)
{
}

void TableWriter::Change::commit()
{
    Statement bump(parts_.db,
                   QStringLiteral("UPDATE kw_meta SET value = value + 1 WHERE key = 'generation'"));
    bump.step();
    const qint64 gen = TableSchema::Generation(parts_.db, parts_.path);
    write_.commit();
    RecordStore &st = parts_.store;
    // Another process wrote in between: our records are behind until the next re-read.
    st.setGeneration(gen == st.generation() + 1 ? gen : -1);
    parts_.indexes.markChanged();
}

// ---------------------------------------------------------------------------------------------
// TableWriter

void TableWriter::RequireWritable(const Parts &parts)
{
    if (!parts.readOnlyReason.isEmpty())
        throw TableError::ReadOnly(parts.path, parts.readOnlyReason);
}

QString TableWriter::StoredValue(const TFieldDef &def, const QString &value)
{
    switch (def.type) {
    case TFieldType::ftString: {
        // Composed, as the questions read their inputs: an accent pasted as a mark of its own is
        // stored as the letter it belongs to.
        const QString text = ComposedText(value);
        if (def.size <= 0 || text.size() <= def.size)
            return text;
        // Whole characters only: half a surrogate pair would be stored as something else.
        qsizetype keep = text.at(def.size - 1).isHighSurrogate() ? def.size - 1 : def.size;
        // A cut that lands after a blank would keep it, and a text that ends in one does not
        // read back from an export as it was stored.
        while (keep > 0 && TextChars::IsTrimmed(text.at(keep - 1).unicode()))
            --keep;
        return text.left(keep);
    }
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
    case TFieldType::ftCurrency: {
        const QString t = value.trimmed();
        if (t.isEmpty())
            return QString();
        bool ok = false;
        if (def.type == TFieldType::ftCurrency) {
            const double v = t.toDouble(&ok);
            if (ok)
                return QString::number(v, 'g', 17);
        } else {
            const qint64 v = t.toLongLong(&ok);
            if (ok && (def.type != TFieldType::ftInteger || (v >= INT32_MIN && v <= INT32_MAX)))
                return QString::number(v);
        }
        throw EDatabaseError(QStringLiteral("'%1' is not a valid value for field '%2'").arg(value, def.name));
    }
    default:
        return value;
    }
}

// A complete record as its fields store it; the key is the engine's to number. Made in the
// list it is given, which an import of millions of records hands over.
QStringList TableWriter::storedRecord(QStringList values) const
{
    const QList<TFieldDef> &fields = parts_.schema.fields;
    values.resize(fields.size());
    for (int f = 0; f < fields.size(); ++f)
        values[f] = f == parts_.store.keyField() ? QString() : StoredValue(fields.at(f), values.at(f));
    return values;
}

qsizetype TableWriter::appendChosen(QList<QStringList> rows, const TAppendChoice &choose, quint32 &lastSlot)
{
    QList<QStringList> stored = std::move(rows);
    for (QStringList &values : stored)
        values = storedRecord(std::move(values));
    RequireWritable(parts_); // its own message, not a failed change
    try {
        Change change(parts_);
        keepChosen(stored, choose);
        if (stored.isEmpty())
            return 0; // the change is rolled back
        const std::vector<qint64> ids = number(stored);
        lastSlot = insertAndStore(stored, ids, change);
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot change table"), parts_.path);
    }
    return stored.size();
}

// Leaves the rows choose keeps, chosen against the records as the running change sees them: no
// other writer comes between.
void TableWriter::keepChosen(QList<QStringList> &stored, const TAppendChoice &choose)
{
    if (!choose)
        return;
    const std::vector<bool> keep =
        choose(stored, [this](const TRecordVisitor &visit) { visitStored(visit); });
    QList<QStringList> kept;
    kept.reserve(stored.size());
    for (qsizetype row = 0; row < stored.size(); ++row) {
        if (size_t(row) >= keep.size() || keep[size_t(row)])
            kept.append(std::move(stored[row]));
    }
    stored = std::move(kept);
}

// The numbers the engine would give the rows, which further auto-increment fields carry too.
std::vector<qint64> TableWriter::number(QList<QStringList> &stored)
{
    const qint64 last = lastKey();
    if (stored.size() > std::numeric_limits<qint64>::max() - last)
        throw TableError::Failed(QStringLiteral("Cannot change table"), parts_.path,
                                 QStringLiteral("no record number is left"));
    std::vector<qint64> ids(size_t(stored.size()));
    for (qsizetype r = 0; r < stored.size(); ++r) {
        ids[size_t(r)] = last + 1 + r;
        for (int f = 0; f < parts_.schema.fields.size(); ++f) {
            if (f != parts_.store.keyField() && parts_.schema.fields.at(f).type == TFieldType::ftAutoInc)
                stored[r][f] = QString::number(ids[size_t(r)]);
        }
    }
    return ids;
}

// Inserts and commits the rows, and adds them to the records; returns the last one's slot. Many
// rows go into the records on a thread of their own while the engine writes them: the records
// then hold them before the commit, and TableFile reads the records again when the change fails.
quint32 TableWriter::insertAndStore(const QList<QStringList> &stored, const std::vector<qint64> &ids,
                                    Change &change)
{
    if (PartsFor(ids.size()) < 2) {
        insertRows(stored, ids);
        change.commit();
        return parts_.store.add(ids, stored);
    }
    std::future<quint32> storing =
        std::async(std::launch::async, [&] { return parts_.store.add(ids, stored); });
    try {
        insertRows(stored, ids);
        change.commit();
    } catch (...) {
        storing.wait();
        throw;
    }
    return storing.get();
}

// The highest number the table ever gave a record: the engine numbers the next one past it.
qint64 TableWriter::lastKey()
{
    Statement q(
        parts_.db,
        QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'records'), 0), "
                       "coalesce((SELECT max(%1) FROM records), 0))")
            .arg(Sql::QuotedName(parts_.schema.keyColumn)));
    return q.step() ? q.integer(0) : 0;
}

// Inserts the numbered records within the running change. Many rows go in by one statement: a
// statement costs the engine far more than a row.
void TableWriter::insertRows(const QList<QStringList> &stored, const std::vector<qint64> &ids)
{
    const TableSchema &schema = parts_.schema;
    const int keyField = parts_.store.keyField();
    QString cols = Sql::QuotedName(schema.keyColumn);
    QString marks = QStringLiteral("?");
    for (int f = 0; f < schema.fields.size(); ++f) {
        if (f != keyField) {
            cols += QStringLiteral(", ") + Sql::QuotedName(schema.fields.at(f).name);
            marks += QStringLiteral(", ?");
        }
    }
    const qsizetype perRow = schema.fields.size() + (keyField < 0 ? 1 : 0);
    // Within the engine's least limit on the values of one statement.
    const qsizetype batch = std::clamp<qsizetype>(999 / perRow, 1, 64);
    const auto insertOf = [&](qsizetype rows) {
        QString values = QLatin1Char('(') + marks + QLatin1Char(')');
        for (qsizetype r = 1; r < rows; ++r)
            values += QStringLiteral(", (") + marks + QLatin1Char(')');
        return QStringLiteral("INSERT INTO records (%1) VALUES %2").arg(cols, values);
    };
    Statement full(parts_.db, insertOf(std::min(batch, stored.size())));
    for (qsizetype at = 0; at < stored.size(); at += batch) {
        const qsizetype rows = std::min(batch, stored.size() - at);
        std::optional<Statement> tail;
        if (rows < batch)
            tail.emplace(parts_.db, insertOf(rows));
        Statement &ins = tail ? *tail : full;
        ins.reset();
        int b = 1;
        for (qsizetype r = at; r < at + rows; ++r) {
            ins.bindInt(b++, ids[size_t(r)]);
            for (int f = 0; f < schema.fields.size(); ++f) {
                if (f != keyField)
                    BindValue(ins, b++, schema.fields.at(f), stored.at(r).at(f));
            }
        }
        ins.step();
    }
}

// Reads the records as the running change sees them.
void TableWriter::visitStored(const TRecordVisitor &visit)
{
    const TableSchema &schema = parts_.schema;
    const int keyField = parts_.store.keyField();
    QString cols;
    QList<int> columnField;
    for (int f = 0; f < schema.fields.size(); ++f) {
        if (f == keyField)
            continue;
        cols +=
            (cols.isEmpty() ? QString() : QStringLiteral(", ")) + Sql::QuotedName(schema.fields.at(f).name);
        columnField << f;
    }
    if (cols.isEmpty())
        return;
    Statement q(parts_.db, QStringLiteral("SELECT %1 FROM records").arg(cols));
    QList<QStringView> texts(schema.fields.size());
    while (q.step()) {
        for (int c = 0; c < columnField.size(); ++c) {
            // The engine's UTF-16 copy, read in place: it lasts until the next step.
            texts[columnField.at(c)] = q.text16(c);
        }
        visit(texts);
    }
}

bool TableWriter::sameAs(qint64 id, const QStringList &expected)
{
    const TableSchema &schema = parts_.schema;
    Statement q(parts_.db,
                QStringLiteral("SELECT * FROM records WHERE %1 = ?").arg(Sql::QuotedName(schema.keyColumn)));
    q.bindInt(1, id);
    if (!q.step())
        return true; // deleted: said by the update itself
    for (int c = 0; c < q.columnCount(); ++c) {
        const QString name = q.columnName(c);
        for (int f = 0; f < schema.fields.size() && f < expected.size(); ++f) {
            if (schema.fields.at(f).name != name || f == parts_.store.keyField())
                continue;
            const QString now = q.text(c);
            const bool same = IsNumeric(schema.fields.at(f).type) ? CompareNumbers(now, expected.at(f)) == 0
                                                                  : now == expected.at(f);
            if (!same)
                return false;
        }
    }
    return true;
}

quint32 TableWriter::update(qint64 id, const QStringList &values, const QStringList &expected)
{
    QStringList stored = storedRecord(values);
    RequireWritable(parts_); // its own message, not a failed change
    try {
        Change change(parts_);
        writeUpdate(id, stored, expected);
        change.commit();
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot change table"), parts_.path);
    }
    RecordStore &st = parts_.store;
    const qint64 old = st.slotOfId(id);
    if (old >= 0) {
        for (int f = 0; f < parts_.schema.fields.size(); ++f) {
            if (f != st.keyField() && parts_.schema.fields.at(f).type == TFieldType::ftAutoInc)
                stored[f] = st.text(quint32(old), f).toString();
        }
        st.remove(quint32(old));
    }
    const qint64 key[] = {id};
    return st.add(key, {stored});
}

// The record's new texts into the file, within the running change; the key and further
// auto-increment fields keep theirs.
void TableWriter::writeUpdate(qint64 id, const QStringList &stored, const QStringList &expected)
{
    const TableSchema &schema = parts_.schema;
    const int keyField = parts_.store.keyField();
    QString sets;
    for (int f = 0; f < schema.fields.size(); ++f) {
        if (f != keyField && schema.fields.at(f).type != TFieldType::ftAutoInc)
            sets += (sets.isEmpty() ? QString() : QStringLiteral(", ")) +
                    Sql::QuotedName(schema.fields.at(f).name) + QStringLiteral(" = ?");
    }
    if (sets.isEmpty())
        return;
    // An edit made from an older text must not undo another user's newer change.
    if (!expected.isEmpty() && !sameAs(id, expected))
        throw EDatabaseError(
            QStringLiteral("Record was changed by another user: %1. The table was read again; "
                           "make the change again.")
                .arg(parts_.path));
    Statement up(
        parts_.db,
        QStringLiteral("UPDATE records SET %1 WHERE %2 = ?").arg(sets, Sql::QuotedName(schema.keyColumn)));
    int b = 1;
    for (int f = 0; f < schema.fields.size(); ++f) {
        if (f != keyField && schema.fields.at(f).type != TFieldType::ftAutoInc)
            BindValue(up, b++, schema.fields.at(f), stored.at(f));
    }
    up.bindInt(b, id);
    up.step();
    if (parts_.db.changes() == 0)
        throw EDatabaseError(QStringLiteral("Record was deleted by another user: %1").arg(parts_.path));
}

void TableWriter::remove(qint64 id)
{
    RequireWritable(parts_); // its own message, not a failed change
    try {
        Change change(parts_);
        Statement del(
            parts_.db,
            QStringLiteral("DELETE FROM records WHERE %1 = ?").arg(Sql::QuotedName(parts_.schema.keyColumn)));
        del.bindInt(1, id);
        del.step();
        change.commit();
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot change table"), parts_.path);
    }
    const qint64 slot = parts_.store.slotOfId(id);
    if (slot >= 0)
        parts_.store.remove(quint32(slot));
}

void TableWriter::flush()
{
    // Every commit already reached the disk (synchronous=FULL); the checkpoint only keeps the
    // log short, and may be left for later while another connection reads.
    if (!parts_.readOnlyReason.isEmpty() || !parts_.schema.wal)
        return;
    try {
        Statement q(parts_.db, QStringLiteral("PRAGMA synchronous"));
        if (!q.step() || q.integer(0) < 2)
            throw TableError::Failed(QStringLiteral("Cannot flush table"), parts_.path,
                                     QStringLiteral("commits are not synced"));
        Statement checkpoint(parts_.db, QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        while (checkpoint.step()) {
        }
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot flush table"), parts_.path);
    }
}
