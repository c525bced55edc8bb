#include "store/WordTable.h"

#include "store/TTableDBF.h"
#include "store/bdeunit.h"

#include <QFile>

using namespace WordTable;

void AddSecondaryIndexes(TTableDBF &table)
{
    table.addIndex(ByWord, WordField, ixCaseInsensitive);
    table.addIndex(ByDescription, DescriptionField, ixCaseInsensitive);
    table.addIndex(ByWordDescription, WordField + u';' + DescriptionField, ixCaseInsensitive);
}

TPrepareWay PrepareWordTable(TTableDBF &table, const QString &appDir)
{
    table.setTableName(appDir + FileName);

    if (QFile::exists(appDir + SecondaryIndexFile)) {
        try {
            table.open();
        } catch (const std::exception &) {
            // The program runs on with the table closed and nothing to show.
        }
        return TPrepareWay::Short;
    }

    // A stale primary index file goes; the engine builds it afresh from the records.
    QFile::remove(appDir + PrimaryIndexFile);
    table.addIndex(QString(), CounterField, ixPrimary);
    AddSecondaryIndexes(table);
    table.open();
    return TPrepareWay::Long;
}

void SetWordTableFieldSpecs()
{
    FieldSpecs.clear();
    FieldSpecs[1] = QStringLiteral("+ %1").arg(CounterField);
    FieldSpecs[2] = QStringLiteral("S %1 %2").arg(WordField).arg(WordSize);
    FieldSpecs[3] = QStringLiteral("S %1 %2").arg(DescriptionField).arg(DescriptionSize);
    FieldSpecCount = 3;
}
