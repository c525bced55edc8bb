#include "search/TableCommands.h"

#include "common/Errors.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"
#include "store/bdeunit.h"

namespace {

// Closing and opening again are best efforts around the command: an object that fails them is
// left closed, which the grid shows, and the command's own outcome is what is reported.
void TryClose(TTableDBF &table)
{
    try {
        table.close();
    } catch (const EKwirdelError &) {
    }
}

void TryOpen(TTableDBF &table)
{
    try {
        table.open();
    } catch (const EKwirdelError &) {
    }
}

} // namespace

bool CreateNewWordTable(TTableDBF &table, const QString &path)
{
    TFieldSpecs specs;
    SetWordTableFieldSpecs(specs);
    TryClose(table);
    bool created = true;
    try {
        CreateTableFromSpec(table, path, QString(), specs);
        // Without its secondary indexes the new table could not be searched until a restart.
        AddSecondaryIndexes(table);
    } catch (const EKwirdelError &) {
        created = false;
    }
    TryOpen(table);
    return created;
}

PackOutcome PackWordTable(TTableDBF &table)
{
    PackOutcome outcome;
    TryClose(table);
    try {
        table.setExclusive(true);
        table.open();
        table.pack();
        table.flushBuffers();
        table.close();
    } catch (const EPackEngineError &) {
        outcome.engineFailed = true;
    } catch (const EKwirdelError &error) {
        // A table that is open and still cannot be packed (one that cannot be written) says why.
        if (table.active())
            outcome.refusal = error.message();
    }
    TryOpen(table);
    return outcome;
}
