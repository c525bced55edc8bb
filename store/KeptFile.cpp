#include "store/KeptFile.h"

#include "store/LargePages.h"

#include <QFile>

#include <atomic>
#include <cstdint>
#include <mutex>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The mappings the fault handler stands in for, as plain atomics: it reads them in the middle of
// any read of the program.
struct Guarded {
    std::atomic<std::uintptr_t> from{0};
    std::atomic<std::uintptr_t> to{0};
    std::atomic<bool> faulted{false};
};
constexpr size_t GuardedCount = 64;
Guarded guarded[GuardedCount];
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

struct sigaction previousHandler = {};

// A read of a page past the end of a guarded file (cut short by another program) gets zero pages
// in place of the whole mapping, and the read goes on. Any other fault is the previous handler's.
void OnBusError(int signal, siginfo_t *info, void *context)
{
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Guarded &g : guarded) {
        const std::uintptr_t from = g.from.load(std::memory_order_acquire);
        const std::uintptr_t to = g.to.load(std::memory_order_acquire);
        if (from == 0 || at < from || at >= to)
            continue;
        // The system call itself: the library's mmap may be wrapped by a checker that is not meant
        // to run in a signal handler.
        const long made =
            syscall(SYS_mmap, from, to - from, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (made != long(from))
            break;
        g.faulted.store(true, std::memory_order_release);
        return;
    }
    if (previousHandler.sa_flags & SA_SIGINFO) {
        previousHandler.sa_sigaction(signal, info, context);
        return;
    }
    if (previousHandler.sa_handler == SIG_IGN && info->si_code <= 0)
        return; // sent by a process, and ignored as before
    if (previousHandler.sa_handler != SIG_DFL && previousHandler.sa_handler != SIG_IGN) {
        previousHandler.sa_handler(signal);
        return;
    }
    // The program ends as it would have without this handler, once the signal is unblocked.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

void InstallHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction mine = {};
        mine.sa_sigaction = OnBusError;
        mine.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&mine.sa_mask);
        sigaction(SIGBUS, &mine, &previousHandler);
    });
}

// The place of [data, data + bytes) among the guarded mappings; -1 when every place is taken.
int Guard(const void *data, size_t bytes)
{
    InstallHandler();
    const auto from = reinterpret_cast<std::uintptr_t>(data);
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t to = (from + bytes + page - 1) & ~(page - 1);
    for (size_t i = 0; i < GuardedCount; ++i) {
        std::uintptr_t free = 0;
        if (guarded[i].from.compare_exchange_strong(free, from, std::memory_order_acq_rel)) {
            guarded[i].faulted.store(false, std::memory_order_relaxed);
            guarded[i].to.store(to, std::memory_order_release);
            return int(i);
        }
    }
    return -1;
}

void Unguard(int place)
{
    guarded[place].to.store(0, std::memory_order_release);
    guarded[place].from.store(0, std::memory_order_release);
}

qint64 Nanoseconds(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

KeptFile::KeptFile(const QString &name, qint64 least)
{
    // Only a plain file: a pipe or a device (or a link to one) would hold the start-up, so the
    // opening itself never waits, and anything else is left alone.
    fd_ = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0)
        return;
    struct stat info = {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < least || info.st_size == 0)
        return;
    void *at = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_SHARED | MAP_POPULATE, fd_, 0);
    if (at == MAP_FAILED)
        return;
    guard_ = Guard(at, size_t(info.st_size));
    if (guard_ < 0) {
        // Unguarded, a file cut short would end the program: not read at all.
        ::munmap(at, size_t(info.st_size));
        return;
    }
    data_ = static_cast<const uchar *>(at);
    size_ = qint64(info.st_size);
    identity_ = {qint64(info.st_size), Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim), info.st_nlink};
}

KeptFile::~KeptFile()
{
    if (guard_ >= 0)
        Unguard(guard_);
    if (data_ != nullptr)
        ::munmap(const_cast<uchar *>(data_), size_t(size_));
    if (fd_ >= 0)
        ::close(fd_);
}

bool KeptFile::changed() const
{
    if (data_ == nullptr || changed_)
        return changed_;
    struct stat now = {};
    if (guarded[guard_].faulted.load(std::memory_order_acquire) || ::fstat(fd_, &now) != 0) {
        changed_ = true;
        return true;
    }
    const Identity seen = {qint64(now.st_size), Nanoseconds(now.st_mtim), Nanoseconds(now.st_ctim),
                           now.st_nlink};
    if (seen.size != identity_.size || seen.modified != identity_.modified ||
        (seen.statusChanged != identity_.statusChanged && seen.links == identity_.links)) {
        changed_ = true;
        return true;
    }
    // Renamed over or linked: the same bytes under another count of names.
    identity_ = seen;
    return false;
}

void KeptFile::release() const
{
    LetGoOfMappedPages(data_, size_t(size_));
}
