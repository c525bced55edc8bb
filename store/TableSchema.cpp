/*
 * Lays out a word table's file and reads that layout back. Create writes the field list twice, as
 * columns of records and as rows of kw_fields, and notes the key column's name in kw_meta. Read
 * checks that the three tables exist, then rebuilds the schema from those rows and adds the
 * password and the journal mode. Create writes no password, so a new table has none until one is
 * stored.
 */
#include "store/TableSchema.h"

#include "store/TableError.h"

#include <algorithm>

namespace {

// The default takes in every type that is neither a whole number nor currency. Key columns don't
// come through here; Create declares them itself.
QString ColumnType(TFieldType t)
{
    switch (t) {
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
        return QStringLiteral("INTEGER");
    case TFieldType::ftCurrency:
        return QStringLiteral("REAL");
    default:
        return QStringLiteral("TEXT");
    }
}

QList<TFieldDef> ReadFields(Sql::Connection &db)
{
    QList<TFieldDef> fields;
    Sql::Statement q(db, QStringLiteral("SELECT name, type, size, required FROM kw_fields ORDER BY pos"));
    while (q.step()) {
        TFieldDef def;
        def.name = q.text(0);
        // The enum's number is what the file holds, so renumbering TFieldType would change the
        // meaning of existing tables.
        def.type = TFieldType(q.integer(1));
        def.size = int(q.integer(2));
        def.required = q.integer(3) != 0;
        fields.append(def);
    }
    return fields;
}

// The first auto-increment field, or a column of its own named apart from every field.
QString KeyColumn(const QList<TFieldDef> &fields)
{
    for (const TFieldDef &f : fields) {
        if (f.type == TFieldType::ftAutoInc)
            return f.name;
    }
    // SQLite compares column names without regard to case, so the search does too: with fields
    // KW_RID and kw_rid_, the key becomes kw_rid__.
    QString key = QStringLiteral("kw_rid");
    while (std::any_of(fields.begin(), fields.end(),
                       [&](const TFieldDef &f) { return f.name.compare(key, Qt::CaseInsensitive) == 0; }))
        key += QLatin1Char('_');
    return key;
}

} // namespace

// An exact comparison is enough, because Create stores the key field's name just as the field
// spells it.
int TableSchema::keyField() const
{
    int key = -1;
    for (int f = 0; f < fields.size(); ++f) {
        if (fields.at(f).name == keyColumn)
            key = f;
    }
    return key;
}

TableSchema TableSchema::Read(Sql::Connection &db, const QString &path)
{
    TableSchema schema;
    // One read transaction, so that all the queries see the same state even if another process
    // replaces the table meanwhile.
    Sql::Transaction read(db, Sql::Transaction::Read);
    {
        Sql::Statement q(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                            "AND name IN ('kw_meta', 'kw_fields', 'records')"));
        if (!q.step() || q.integer(0) != 3)
            throw TableError::Damaged(path, QStringLiteral("not a word table"));
    }
    {
        Sql::Statement q(db, QStringLiteral("SELECT value FROM kw_meta WHERE key = 'key_column'"));
        if (!q.step())
            throw TableError::Damaged(path, QStringLiteral("no key column"));
        schema.keyColumn = q.text(0);
    }
    schema.fields = ReadFields(db);
    if (schema.fields.isEmpty())
        throw TableError::Damaged(path, QStringLiteral("no fields"));
    schema.password = TablePassword::Read(db);
    {
        Sql::Statement q(db, QStringLiteral("PRAGMA journal_mode"));
        schema.wal = q.step() && q.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    }
    read.commit();
    return schema;
}

void TableSchema::Create(Sql::Connection &db, const QList<TFieldDef> &fields, qint64 generation)
{
    const QString key = KeyColumn(fields);
    QString columns;
    // No field is the key, so records gets an extra first column that kw_fields does not list;
    // keyField then gives -1.
    if (std::none_of(fields.begin(), fields.end(), [&](const TFieldDef &f) { return f.name == key; }))
        columns = Sql::QuotedName(key) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    for (const TFieldDef &f : fields) {
        if (!columns.isEmpty())
            columns += QStringLiteral(", ");
        // Only the first auto-increment field becomes the primary key; a further one is a plain
        // INTEGER column, which the writer fills with the same number.
        columns += Sql::QuotedName(f.name) + QLatin1Char(' ') +
                   (f.name == key ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT") : ColumnType(f.type));
    }
    // AUTOINCREMENT in records makes SQLite create sqlite_sequence, which the DELETE below needs.
    db.exec(QStringLiteral("CREATE TABLE kw_meta (key TEXT PRIMARY KEY, value);"
                           "CREATE TABLE kw_fields (pos INTEGER PRIMARY KEY, name TEXT NOT NULL, type "
                           "INTEGER NOT NULL, size INTEGER NOT NULL, required INTEGER NOT NULL);"
                           "CREATE TABLE records (%1);")
                .arg(columns));
    // Numbering starts afresh in the new table.
    db.exec("DELETE FROM sqlite_sequence");
    Sql::Statement meta(db, QStringLiteral("INSERT INTO kw_meta VALUES ('format', 1), ('generation', ?), "
                                           "('key_column', ?)"));
    // A replaced table at generation 7 comes here with 8; a file without kw_meta starts at 0.
    meta.bindInt(1, generation);
    meta.bindText(2, key);
    meta.step();
    Sql::Statement put(db, QStringLiteral("INSERT INTO kw_fields VALUES (?, ?, ?, ?, ?)"));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        put.reset();
        // The list index becomes pos, by which ReadFields sorts, so field numbers survive
        // reopening.
        put.bindInt(1, i);
        put.bindText(2, fields.at(i).name);
        put.bindInt(3, int(fields.at(i).type));
        put.bindInt(4, fields.at(i).size);
        put.bindInt(5, fields.at(i).required ? 1 : 0);
        put.step();
    }
}

qint64 TableSchema::Generation(Sql::Connection &db, const QString &path)
{
    Sql::Statement q(db, QStringLiteral("SELECT value FROM kw_meta WHERE key = 'generation'"));
    if (!q.step())
        throw TableError::Damaged(path, QStringLiteral("no generation"));
    return q.integer(0);
}
