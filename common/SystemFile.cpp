/*
 * Makes the system's file calls behind plain functions and two move-only owners, Descriptor and
 * Mapping. Refusals are thrown as ESystemError holding errno, or told by the return value, as in
 * StatusOf, Remove and CreateUnnamed. A file from CreateUnnamed is written through its descriptor
 * and then linked into a folder by nameAs. Moving an owner leaves the source empty, so that its
 * destructor releases nothing twice.
 */
#include "common/SystemFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace SystemFile {

namespace {

QByteArray NameOf(const QString &name)
{
    return QFile::encodeName(name);
}

qint64 Nanoseconds(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

Status StatusFrom(const struct stat &st)
{
    // Filled by position: Status must keep its fields in this order, as swapping two of the qint64
    // ones would still compile.
    return {S_ISREG(st.st_mode),     int(st.st_mode & 0777),  qint64(st.st_size),
            Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim), qint64(st.st_nlink)};
}

Descriptor Open(const QString &name, int flags, mode_t mode = 0)
{
    const QByteArray bytes = NameOf(name);
    int fd = -1;
    do {
        fd = ::open(bytes.constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw ESystemError(errno);
    return Descriptor(fd);
}

// Wrap the system call itself: errno is then read before the temporaries of the same expression,
// such as encoded names, are destroyed and could change it.
void Check(int result)
{
    if (result != 0)
        throw ESystemError(errno);
}

} // namespace

QString Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

std::optional<Status> StatusOf(const QString &name)
{
    struct stat st {};
    if (name.isEmpty() || ::stat(NameOf(name).constData(), &st) != 0)
        return std::nullopt;
    return StatusFrom(st);
}

std::optional<Status> LinkStatusOf(const QString &name)
{
    struct stat st {};
    if (name.isEmpty() || ::lstat(NameOf(name).constData(), &st) != 0)
        return std::nullopt;
    return StatusFrom(st);
}

bool MayWrite(const QString &name)
{
    return ::access(NameOf(name).constData(), W_OK) == 0;
}

void Rename(const QString &from, const QString &to)
{
    Check(::rename(NameOf(from).constData(), NameOf(to).constData()));
}

bool Remove(const QString &name) noexcept
{
    try {
        return ::unlink(NameOf(name).constData()) == 0;
    } catch (...) { // the name's encoding ran out of memory
        return false;
    }
}

size_t PageSize()
{
    return size_t(::sysconf(_SC_PAGESIZE));
}

Descriptor::~Descriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

Descriptor::Descriptor(Descriptor &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    // Moving onto itself would close the descriptor and then keep its number.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Descriptor Descriptor::OpenToRead(const QString &name)
{
    return Open(name, O_RDONLY | O_NONBLOCK);
}

Descriptor Descriptor::OpenToRewrite(const QString &name)
{
    // The old contents are gone once this returns, even if nothing is written. O_NOFOLLOW looks at
    // the last part of the name alone: links among its folders are followed.
    return Open(name, O_WRONLY | O_TRUNC | O_NOFOLLOW);
}

Descriptor Descriptor::CreateNew(const QString &name)
{
    return Open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
}

Descriptor Descriptor::CreateUnnamed(const QString &folder)
{
#ifdef O_TMPFILE
    // A file the system names only once it is complete: one cut short leaves nothing behind.
    const int fd = ::open(NameOf(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // A refusal is not thrown here: fd is -1 then, and valid() is false.
    return Descriptor(fd);
#else
    (void)folder;
    return Descriptor();
#endif
}

Status Descriptor::status() const
{
    struct stat st {};
    Check(::fstat(fd_, &st));
    return StatusFrom(st);
}

void Descriptor::setPermissions(int bits) const
{
    Check(::fchmod(fd_, mode_t(bits)));
}

void Descriptor::sync() const
{
    Check(::fsync(fd_));
}

void Descriptor::nameAs(const QString &name) const
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
    // The /proc entry is a link to the open file; without AT_SYMLINK_FOLLOW linkat would try to
    // link that entry itself.
    Check(::linkat(AT_FDCWD, self.constData(), AT_FDCWD, NameOf(name).constData(), AT_SYMLINK_FOLLOW));
}

int Descriptor::release() noexcept
{
    return std::exchange(fd_, -1);
}

int Descriptor::close()
{
    if (fd_ < 0)
        return 0;
    // Closed whatever it reports: a retry could close a descriptor opened meanwhile.
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0 || errno == EINTR ? 0 : errno;
}

// bytes must not be 0, which mmap refuses. The mapping outlives the closing of the descriptor;
// touching a page wholly past the file's end raises SIGBUS.
Mapping::Mapping(const Descriptor &file, size_t bytes)
{
    int flags = MAP_SHARED;
#ifdef MAP_POPULATE
    flags |= MAP_POPULATE;
#endif
    void *at = ::mmap(nullptr, bytes, PROT_READ, flags, file.get(), 0);
    if (at == MAP_FAILED)
        throw ESystemError(errno);
    data_ = static_cast<const uchar *>(at);
    size_ = bytes;
}

Mapping::~Mapping()
{
    if (data_ != nullptr)
        ::munmap(const_cast<uchar *>(data_), size_);
}

Mapping::Mapping(Mapping &&other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

Mapping &Mapping::operator=(Mapping &&other) noexcept
{
    if (this != &other) {
        if (data_ != nullptr)
            ::munmap(const_cast<uchar *>(data_), size_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

// MAP_FIXED replaces whatever is mapped at from, which must lie on a page boundary, or the call
// fails. The length is rounded up: with 4096-byte pages, 5000 bytes replace two pages.
bool PutZeroPages(const void *from, size_t bytes) noexcept
{
    const auto at = reinterpret_cast<long>(from);
    const long made =
        ::syscall(SYS_mmap, at, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    return made == at;
}

} // namespace SystemFile
