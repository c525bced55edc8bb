#include "store/TTableDBF.h"
#include "tools/import/StopRequests.h"
#include "tools/import/WordImport.h"

#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

// No signal handler is installed here: only the reading of the table's log is under test.
TEST(StopRequests, ACommitHasLandedOnlyOnceTheTableHoldsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kwirdel.db"));
    ImportRecords(path, {{QStringLiteral("oak"), QStringLiteral("A tree")}});
    TTableDBF table;
    table.setTableName(path);
    table.open();
    // Without and after a checkpoint, where the next commit starts the log afresh.
    for (const bool flush : {false, true, false, true, true}) {
        if (flush)
            table.flushBuffers();
        StopRequests::CommitStarts(path);
        EXPECT_FALSE(StopRequests::CommitLanded()) << flush;
        table.appendRecords({{QVariant(), QStringLiteral("elm"), QStringLiteral("Another")}});
        EXPECT_TRUE(StopRequests::CommitLanded()) << flush;
        StopRequests::Finish();
    }
    // A second table object reading is no commit.
    StopRequests::CommitStarts(path);
    TTableDBF reader;
    reader.setTableName(path);
    reader.open();
    EXPECT_EQ(reader.recordCount(), 6);
    EXPECT_FALSE(StopRequests::CommitLanded());
    StopRequests::Finish();
}
