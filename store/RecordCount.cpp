/*
 * Counts the records of a table file, but only after checking that it is a word table: the path
 * must name a file, and the opened table's schema must begin with the word table's fields. An
 * engine error while the schema or the count is read is turned into a table error that names the
 * path.
 */
#include "store/RecordCount.h"

#include "store/TableError.h"
#include "store/TableOpening.h"
#include "store/TableSchema.h"
#include "store/WordTable.h"

#include <QFileInfo>

namespace {

// The word table's fields first, whatever a later version adds after them.
bool HoldsWordFields(const TableSchema &schema)
{
    const QList<TFieldDef> expected = WordTable::Fields();
    // Checked first, so that at(f) below never reaches past a shorter list.
    if (schema.fields.size() < expected.size())
        return false;
    for (qsizetype f = 0; f < expected.size(); ++f) {
        if (schema.fields.at(f).name.compare(expected.at(f).name, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

} // namespace

qint64 CountWordRecords(const QString &path)
{
    if (!QFileInfo(path).isFile())
        throw TableError::Failed(QStringLiteral("Cannot open table"), path, QStringLiteral("no such file"));
    TableOpening::Opened opened = TableOpening::Open(path);
    try {
        const TableSchema schema = TableSchema::Read(opened.db, path);
        if (!HoldsWordFields(schema))
            throw TableError::Damaged(path, QStringLiteral("not a word table"));
        Sql::Statement count(opened.db, QStringLiteral("SELECT count(*) FROM records"));
        return count.step() ? count.integer(0) : 0;
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot read table"), path);
    }
}
