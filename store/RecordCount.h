#pragma once

#include <QString>

// The number of records of the word table at path, read through a connection of its own that is
// closed again before the call returns, so that a window may show the size of a table it does not
// hold open. Throws the table's error, naming the file, for a file that is missing, is not a word
// table or cannot be read.
qint64 CountWordRecords(const QString &path);
