#pragma once

#include "tools/import/ExportFormat.h"
#include "tools/import/SystemFiles.h"
#include "tools/import/WordListReader.h"

#include <QByteArray>
#include <QList>

#include <optional>
#include <vector>

// What the command line of kwirdel-import asks for.
struct ImportArguments {
    bool help = false;
    bool version = false;
    bool sample = false; // --create --skip-bad --upper --shorten-clues, words with digits left out
    bool keepDuplicates = false;
    bool skipBad = false;
    bool createOnly = false;
    bool exportMode = false;
    bool quiet = false;
    std::optional<ExportFormat> format; // --format; without it the output's name tells
    ReadOptions read;
    std::vector<SystemPath> positional; // as the system gave them: names need not be UTF-8
};

// The arguments (without the program name) as the system passed them. Options and their values
// are read as text, in order, a later one overriding an earlier; "--" ends the options. The
// first wrong one throws EKwirdelError with the message to show, which names it as typed.
ImportArguments ParseImportArguments(const QList<QByteArray> &arguments);
