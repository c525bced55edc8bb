#include "store/WordTable.h"

#include "common/DataFolder.h"
#include "store/TTableDBF.h"
#include "store/TableError.h"
#include "store/bdeunit.h"

#include <QFile>

#include <algorithm>

using namespace WordTable;

QList<TFieldDef> WordTable::Fields()
{
    return {{CounterField, TFieldType::ftAutoInc, 0, false},
            {WordField, TFieldType::ftString, WordSize, false},
            {DescriptionField, TFieldType::ftString, DescriptionSize, false}};
}

QList<TFieldDef> WordTable::ListFields()
{
    QList<TFieldDef> fields = Fields();
    fields.append({ScoreField, TFieldType::ftInteger, 0, false});
    return fields;
}

QList<TIndexDef> WordTable::Indexes()
{
    return {{QString(), CounterField, ixPrimary},
            {ByWord, WordField, ixCaseInsensitive},
            {ByDescription, DescriptionField, ixCaseInsensitive},
            {ByWordDescription, WordField + u';' + DescriptionField, ixCaseInsensitive}};
}

void AddSecondaryIndexes(TTableDBF &table)
{
    const QList<TIndexDef> indexes = Indexes();
    for (const TIndexDef &def : indexes) {
        if (!(def.options & ixPrimary))
            table.addIndex(def.name, def.fields, def.options);
    }
}

namespace {

bool SameFields(const QString &a, const QString &b)
{
    const auto parts = [](const QString &s) {
        QStringList list = s.split(u';', Qt::SkipEmptyParts);
        for (QString &p : list)
            p = p.trimmed().toUpper();
        return list;
    };
    return parts(a) == parts(b);
}

// The index file is a cache: an index the word table needs that it lacks, or names on other
// fields, is built again from the records.
void RepairSecondaryIndexes(TTableDBF &table)
{
    QList<TIndexDef> missing;
    const QList<TIndexDef> has = table.indexDefs();
    const QList<TIndexDef> needed = Indexes();
    for (const TIndexDef &def : needed) {
        if (def.options & ixPrimary)
            continue;
        const bool found = std::any_of(has.begin(), has.end(), [&](const TIndexDef &d) {
            return d.name.compare(def.name, Qt::CaseInsensitive) == 0 && SameFields(d.fields, def.fields) &&
                   (d.options & ixCaseInsensitive);
        });
        if (!found)
            missing.append(def);
    }
    if (missing.isEmpty())
        return;
    // The records stay loaded while the indexes are added, and so do orders kept only in memory.
    TTableDBF holder;
    holder.setTableName(table.tableName());
    holder.open();
    table.close();
    try {
        for (const TIndexDef &def : missing)
            table.addIndex(def.name, def.fields, def.options);
    } catch (...) {
        table.open(); // what can be read still is
        throw;
    }
    table.open();
}

} // namespace

TPrepareWay PrepareWordTable(TTableDBF &table, const QString &appDir)
{
    table.setTableName(appDir + FileName);

    if (QFile::exists(appDir + SecondaryIndexFile)) {
        try {
            table.open();
        } catch (const EDatabaseError &e) {
            if (TableError::IsBusy(e))
                return TPrepareWay::Short; // another program holds it: nothing to show for now
            if (!QFile::exists(appDir + FileName))
                return TPrepareWay::Short; // the program runs on with nothing to show
            throw;
        }
        RepairSecondaryIndexes(table);
        return TPrepareWay::Short;
    }

    // A stale primary index file goes; the engine builds it afresh from the records. In a folder
    // that cannot be written the orders are made in memory and the files stay as they are.
    if (FolderIsWritable(appDir))
        QFile::remove(appDir + PrimaryIndexFile);
    // One reading of the records serves every index: it stays open while they are added.
    TTableDBF holder;
    holder.setTableName(table.tableName());
    holder.open();
    table.addIndex(QString(), CounterField, ixPrimary);
    AddSecondaryIndexes(table);
    table.open();
    return TPrepareWay::Long;
}

void SetWordTableFieldSpecs(TFieldSpecs &specs)
{
    specs.clear();
    specs[1] = QStringLiteral("+ %1").arg(CounterField);
    specs[2] = QStringLiteral("S %1 %2").arg(WordField).arg(WordSize);
    specs[3] = QStringLiteral("S %1 %2").arg(DescriptionField).arg(DescriptionSize);
    specs.setCount(3);
}
