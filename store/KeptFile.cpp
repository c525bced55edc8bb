#include "store/KeptFile.h"

#include "store/LargePages.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

#include <signal.h>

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
        if (!SystemFile::PutZeroPages(reinterpret_cast<const void *>(from), to - from))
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
    const auto page = std::uintptr_t(SystemFile::PageSize());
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

// Whether the file still holds the bytes it held when it was `seen`: a rename over it or a link to
// it moves its change time on with its number of names, and changes nothing.
bool SameBytes(const SystemFile::Status &now, const SystemFile::Status &seen)
{
    return now.size == seen.size && now.modified == seen.modified &&
           (now.statusChanged == seen.statusChanged || now.links != seen.links);
}

} // namespace

KeptFile::KeptFile(const QString &name, qint64 least)
{
    try {
        // Only a plain file: a pipe or a device (or a link to one) would hold the start-up, so the
        // opening itself never waits, and anything else is left alone.
        SystemFile::Descriptor file = SystemFile::Descriptor::OpenToRead(name);
        const SystemFile::Status info = file.status();
        if (!info.regular || info.size < least || info.size == 0)
            return;
        SystemFile::Mapping mapping(file, size_t(info.size));
        const int guard = Guard(mapping.data(), mapping.size());
        if (guard < 0)
            return; // unguarded, a file cut short would end the program: not read at all
        file_ = std::move(file);
        mapping_ = std::move(mapping);
        guard_ = guard;
        identity_ = info;
    } catch (const ESystemError &) {
        // No such file, or none that can be mapped: the values are computed from the texts.
    }
}

KeptFile::~KeptFile()
{
    if (guard_ >= 0)
        Unguard(guard_);
}

bool KeptFile::changed() const
{
    if (mapping_.data() == nullptr || changed_)
        return changed_;
    if (!guarded[guard_].faulted.load(std::memory_order_acquire)) {
        try {
            const SystemFile::Status now = file_.status();
            if (SameBytes(now, identity_)) {
                identity_ = now;
                return false;
            }
        } catch (const ESystemError &) {
            // A file that cannot be looked at any more is taken as changed.
        }
    }
    changed_ = true;
    return true;
}

void KeptFile::release() const
{
    LetGoOfMappedPages(mapping_.data(), mapping_.size());
}
