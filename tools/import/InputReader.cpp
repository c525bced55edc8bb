#include "tools/import/InputReader.h"

#include "common/Errors.h"
#include "tools/import/WordNetReader.h"

#include <cerrno>
#include <sys/stat.h>

void ReadInput(const SystemPath &input, const ReadOptions &options, std::vector<WordEntry> &records,
               ImportTally &tally, const ProgressFunction &progress)
{
    const std::optional<struct stat> status = StatusOf(input);
    if (!status && (errno == ENOENT || errno == ENOTDIR))
        throw EKwirdelError(QStringLiteral("There is no input %1.").arg(input.shown()));
    if (!status)
        throw EKwirdelError(QStringLiteral("Cannot read %1: %2").arg(input.shown(), SystemReason(errno)));
    if (S_ISDIR(status->st_mode))
        ReadWordNet(input, records, tally, progress, options);
    else
        ReadWordListFile(input, options, records, tally, progress);
}
