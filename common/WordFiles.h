#pragma once

#include <QString>

// The word table's files in its folder and the sizes of its text fields: named once here, below
// the table layer, for every part of the program that finds, names or fills them.
namespace WordFiles {
inline const QString Table = QStringLiteral("kwirdel.db");
inline const QString PrimaryIndex = QStringLiteral("kwirdel.px");
// Its presence is the sign that the secondary indexes exist.
inline const QString SecondaryIndex = QStringLiteral("kwirdel.xg0");

// Characters; a longer text is cut to its field's size.
constexpr int WordSize = 40;
constexpr int ClueSize = 80;
} // namespace WordFiles
