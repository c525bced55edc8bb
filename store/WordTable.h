#pragma once

#include "common/WordFiles.h"
#include "store/TTableDBF.h"

#include <QList>
#include <QString>

class TFieldSpecs;

// The word table: one record per word with its clue, in the program directory.
namespace WordTable {
inline const QString &FileName = WordFiles::Table;
inline const QString &PrimaryIndexFile = WordFiles::PrimaryIndex;
inline const QString &SecondaryIndexFile = WordFiles::SecondaryIndex;

// Fields in record order; the editor appends values by this position.
inline const QString CounterField = QStringLiteral("Counter");
inline const QString WordField = QStringLiteral("Word");
inline const QString DescriptionField = QStringLiteral("Description");
constexpr int WordSize = WordFiles::WordSize;
constexpr int DescriptionSize = WordFiles::ClueSize;
// A word list's table has one more, an integer after these: the word's score, empty for none.
inline const QString ScoreField = QStringLiteral("Score");

inline const QString ByWord = QStringLiteral("byWord");
inline const QString ByDescription = QStringLiteral("byDescription");
inline const QString ByWordDescription = QStringLiteral("byWordDescription");

// The word record, field by field, and its indexes: the primary one first.
QList<TFieldDef> Fields();
// The record of a word list's table: Fields() and ScoreField. The indexes are the same.
QList<TFieldDef> ListFields();
QList<TIndexDef> Indexes();
} // namespace WordTable

enum class TPrepareWay { Short, Long };

// Points the table object at appDir + "kwirdel.db" and opens it. When "kwirdel.xg0" exists
// the table is just opened and a failure leaves the object closed without a word (short way).
// Otherwise the indexes are rebuilt first: "kwirdel.px" is deleted, the primary index and then
// byWord, byDescription and byWordDescription are added, and the table is opened; the first
// failure of these steps is raised (long way). In a folder that cannot be written the orders are
// made in memory instead, without a word, and the folder is left as it is. appDir ends with "/".
// On the short way a missing table or one another program holds is passed over without a word;
// any other failure is raised, and a secondary index the index file lacks or names wrongly is
// built again.
TPrepareWay PrepareWordTable(TTableDBF &table, const QString &appDir);

// Adds byWord, byDescription and byWordDescription, in that order, to a closed table object.
void AddSecondaryIndexes(TTableDBF &table);

// Fills `specs` with the word table's three fields: "+ Counter", "S Word 40",
// "S Description 80"; every other slot is emptied.
void SetWordTableFieldSpecs(TFieldSpecs &specs);
