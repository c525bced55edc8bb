#include "tools/import/InputReader.h"

#include "common/Errors.h"
#include "tools/import/PuzzleReader.h"
#include "tools/import/WordNetReader.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <set>
#include <sys/stat.h>

namespace {

struct DirClose {
    void operator()(DIR *dir) const noexcept { closedir(dir); }
};

[[noreturn]] void CannotRead(const SystemPath &path, int error)
{
    if (error == ENOENT || error == ENOTDIR)
        throw EKwirdelError(QStringLiteral("There is no input %1.").arg(path.shown()));
    throw EKwirdelError(QStringLiteral("Cannot read %1: %2").arg(path.shown(), SystemReason(error)));
}

// What a folder's reading reaches: files, and WordNet folders read as one.
struct FolderItem {
    SystemPath path;
    bool wordNet = false;
    qint64 size = 0;
};

// The names in a folder but "." and ".." and hidden ones, in byte order.
std::vector<QByteArray> Names(const SystemPath &folder)
{
    const std::unique_ptr<DIR, DirClose> dir(opendir(folder.bytes().constData()));
    if (!dir)
        CannotRead(folder, errno);
    std::vector<QByteArray> names;
    for (;;) {
        errno = 0;
        const dirent *entry = readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                CannotRead(folder, errno);
            break;
        }
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The folder's files in reading order, its folders walked in their place; a folder reached again
// through a link is not walked twice.
void Gather(const SystemPath &folder, std::vector<FolderItem> &items,
            std::set<std::pair<dev_t, ino_t>> &walked)
{
    for (const QByteArray &name : Names(folder)) {
        SystemPath path = folder.child(name);
        const std::optional<struct stat> status = StatusOf(path);
        if (!status)
            CannotRead(path, errno);
        if (S_ISDIR(status->st_mode)) {
            if (!walked.insert({status->st_dev, status->st_ino}).second)
                continue;
            if (!WordNetDataPaths(path).empty())
                items.push_back({std::move(path), true, 0});
            else
                Gather(path, items, walked);
        } else if (S_ISREG(status->st_mode)) {
            items.push_back({std::move(path), false, qint64(status->st_size)});
        } else {
            // A pipe or a device in a folder is no file anyone meant to import, and might never end.
            throw EKwirdelError(QStringLiteral("%1 is neither a file nor a folder; nothing was read from it.")
                                    .arg(path.shown()));
        }
    }
}

void ReadFile(const SystemPath &path, const ReadOptions &options, std::vector<WordEntry> &records,
              ImportTally &tally, const ProgressFunction &progress)
{
    if (!ReadPuzzleFile(path, options, records, tally, progress))
        ReadWordListFile(path, options, records, tally, progress);
}

void ReadFolder(const SystemPath &folder, const struct stat &status, const ReadOptions &options,
                std::vector<WordEntry> &records, ImportTally &tally, const ProgressFunction &progress)
{
    std::vector<FolderItem> items;
    std::set<std::pair<dev_t, ino_t>> walked{{status.st_dev, status.st_ino}};
    Gather(folder, items, walked);
    if (items.empty())
        throw EKwirdelError(
            QStringLiteral("%1 holds no word list, puzzle or WordNet data files.").arg(folder.shown()));
    qint64 total = 0;
    for (const FolderItem &item : items)
        total += item.size;
    // A folder refused for one of its files adds none of the others either.
    const size_t kept = records.size();
    try {
        qint64 before = 0;
        for (const FolderItem &item : items) {
            // A WordNet folder inside counts as nothing in the whole: its own files are not summed.
            const ProgressFunction step = [&](qint64 done, qint64) {
                if (progress)
                    progress(before + std::min(done, item.size), total);
            };
            if (item.wordNet)
                ReadWordNet(item.path, records, tally, step, options);
            else
                ReadFile(item.path, options, records, tally, step);
            before += item.size;
        }
    } catch (...) {
        records.resize(kept);
        throw;
    }
}

} // namespace

void ReadInput(const SystemPath &input, const ReadOptions &options, std::vector<WordEntry> &records,
               ImportTally &tally, const ProgressFunction &progress)
{
    const std::optional<struct stat> status = StatusOf(input);
    if (!status)
        CannotRead(input, errno);
    if (S_ISDIR(status->st_mode)) {
        if (!WordNetDataPaths(input).empty())
            ReadWordNet(input, records, tally, progress, options);
        else
            ReadFolder(input, *status, options, records, tally, progress);
    } else {
        ReadFile(input, options, records, tally, progress);
    }
}
