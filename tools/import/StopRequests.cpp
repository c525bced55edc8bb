#include "tools/import/StopRequests.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Everything the handler touches is plain memory and system calls that are safe in a signal
// handler. The main thread announces a new stage as busy first, fills the paths, then names the
// stage; a request arriving in between is served when the stage is named.

namespace {

enum Mode : int { kBusy, kQuit, kCooperate, kCommit, kFinish };

std::atomic<int> gMode{kQuit};
std::atomic<bool> gRequested{false};

constexpr int kMaxPaths = 16;
constexpr int kMaxPath = 4096;
char gLeftovers[kMaxPaths][kMaxPath];
int gLeftoverCount = 0;

char gShm[kMaxPath];
char gWal[kMaxPath];

// The part of SQLite's wal-index header that every commit changes.
struct ShmHeader {
    bool ok = false;
    std::uint32_t mxFrame = 0; // frames of the log that hold committed transactions
    unsigned char salt[8] = {};
};
ShmHeader gBaseline;

bool CopyPath(char *to, const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.size() >= kMaxPath) {
        to[0] = '\0';
        return false;
    }
    std::memcpy(to, bytes.constData(), size_t(bytes.size()) + 1);
    return true;
}

void Say(const char *text)
{
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

// Removes the files directly in the folder, such as the temporary file of an index being saved,
// whose names no one knows in advance. Raw system calls only: this runs in a signal handler.
void EmptyFolder(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    alignas(8) char buffer[4096];
    for (;;) {
        const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (long at = 0; at < got;) {
            // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
            unsigned short length = 0;
            std::memcpy(&length, buffer + at + 16, sizeof length);
            const char *name = buffer + at + 19;
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
                ::unlinkat(fd, name, 0);
            at += length;
        }
    }
    ::close(fd);
}

[[noreturn]] void QuitNow()
{
    for (int i = 0; i < gLeftoverCount; ++i) {
        if (::unlink(gLeftovers[i]) != 0) {
            EmptyFolder(gLeftovers[i]);
            ::rmdir(gLeftovers[i]);
        }
    }
    Say("kwirdel-import: interrupted; nothing was added.\n");
    ::_exit(130);
}

std::uint32_t Big32(const unsigned char *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The header is kept twice; two copies that differ are being written.
ShmHeader ReadShmHeader(const char *path)
{
    ShmHeader h;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return h;
    unsigned char b[96];
    if (::pread(fd, b, sizeof b, 0) == ssize_t(sizeof b) && std::memcmp(b, b + 48, 48) == 0 && b[12] != 0) {
        std::memcpy(&h.mxFrame, b + 16, 4);
        std::memcpy(h.salt, b + 32, 8);
        h.ok = true;
    }
    ::close(fd);
    return h;
}

// A commit frame of the current log past the frames the header knows: written, so a crash
// recovery would keep it, though the header does not say so yet.
bool CommitFrameInLog(std::uint32_t knownFrames)
{
    const int fd = ::open(gWal, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false; // no log: nothing of the transaction is written
    bool found = false;
    unsigned char head[32];
    struct stat st {};
    if (::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) && ::fstat(fd, &st) == 0) {
        const std::uint64_t frameSize = 24 + std::uint64_t(Big32(head + 8));
        for (std::uint64_t k = knownFrames;; ++k) {
            const std::uint64_t at = 32 + k * frameSize;
            unsigned char frame[24];
            if (at + 24 > std::uint64_t(st.st_size) ||
                ::pread(fd, frame, sizeof frame, off_t(at)) != ssize_t(sizeof frame))
                break;
            // Frames of an earlier generation of the log carry other salts.
            if (std::memcmp(frame + 8, head + 16, 8) != 0)
                break;
            if (Big32(frame + 4) != 0) {
                found = true;
                break;
            }
        }
    }
    ::close(fd);
    return found;
}

extern "C" void OnSignal(int)
{
    const int savedErrno = errno;
    gRequested.store(true);
    switch (gMode.load()) {
    case kQuit:
        QuitNow();
    case kCommit:
        if (!StopRequests::CommitLanded()) {
            // Ending the process here leaves the unfinished commit for the engine to roll back,
            // as a crash would; the status is the one the help gives for an interrupt.
            Say("kwirdel-import: interrupted; nothing was added.\n");
            ::_exit(130);
        }
        gMode.store(kFinish);
        [[fallthrough]];
    case kFinish:
        Say("kwirdel-import: the records are in the table; finishing.\n");
        break;
    default:
        break;
    }
    errno = savedErrno;
}

} // namespace

namespace StopRequests {

void Install()
{
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(s, &action, nullptr);
}

void QuitAtOnce(const QStringList &leftovers)
{
    gMode.store(kBusy);
    gLeftoverCount = 0;
    for (const QString &path : leftovers) {
        if (gLeftoverCount < kMaxPaths && CopyPath(gLeftovers[gLeftoverCount], path))
            ++gLeftoverCount;
    }
    gMode.store(kQuit);
    if (gRequested.load() && gMode.load() == kQuit)
        OnSignal(SIGINT);
}

void Cooperate()
{
    gMode.store(kCooperate);
}

void CommitStarts(const QString &databaseFile)
{
    gMode.store(kBusy);
    const bool paths = CopyPath(gShm, databaseFile + QStringLiteral("-shm")) &&
                       CopyPath(gWal, databaseFile + QStringLiteral("-wal"));
    gBaseline = paths ? ReadShmHeader(gShm) : ShmHeader();
    gMode.store(kCommit);
    // Nothing of the commit is written yet.
    if (gRequested.load())
        QuitNow();
}

void Finish()
{
    gMode.store(kFinish);
}

const std::atomic<bool> *Flag()
{
    return &gRequested;
}

bool CommitLanded()
{
    if (!gBaseline.ok)
        return true; // nothing to compare with
    const ShmHeader now = ReadShmHeader(gShm);
    if (!now.ok)
        return true;
    // A log restarted at the transaction's start has no frames and new salts; a commit leaves
    // frames, and either more of them or new salts.
    if (now.mxFrame != 0 &&
        (now.mxFrame != gBaseline.mxFrame || std::memcmp(now.salt, gBaseline.salt, 8) != 0))
        return true;
    return CommitFrameInLog(now.mxFrame);
}

} // namespace StopRequests
