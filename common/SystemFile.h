#pragma once

#include "common/Errors.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>

// The few file calls of the system that the side files need, each behind an owner that closes or
// unmaps what it holds, so that nothing else holds a raw descriptor or mapping. Names are texts,
// given to the system in the encoding Qt's file classes use.
namespace SystemFile {

// The system's message for an error number.
QString Reason(int error);

// What the system tells of a file.
struct Status {
    bool regular = false; // a plain file: no folder, link, pipe or device
    int permissions = 0;  // the 0777 bits
    qint64 size = 0;
    qint64 modified = 0;      // nanoseconds
    qint64 statusChanged = 0; // nanoseconds
    qint64 links = 0;
    bool operator==(const Status &) const = default;
};

// The status of the file a name leads to, links followed; nothing when there is none or it cannot
// be looked at.
std::optional<Status> StatusOf(const QString &name);
// The same of the name itself: a link is a link here, whatever it points to.
std::optional<Status> LinkStatusOf(const QString &name);
// Whether this process may write the file the name leads to.
bool MayWrite(const QString &name);
// Puts the file named `from` in the place of `to` in one step; whatever was named `to` goes (a link,
// not what it points to). Throws ESystemError.
void Rename(const QString &from, const QString &to);
// Removes the name; false when it cannot. Never throws, for clean-up.
bool Remove(const QString &name) noexcept;

// The size of a page of memory, the unit of a mapping.
size_t PageSize();

// An open file descriptor, closed by its owner.
class Descriptor {
public:
    Descriptor() = default;
    // Takes over a descriptor the system gave.
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor &&other) noexcept;
    Descriptor &operator=(Descriptor &&other) noexcept;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    // An existing file, to read; a pipe or a device opens without waiting for a writer. Throws
    // ESystemError.
    static Descriptor OpenToRead(const QString &name);
    // An existing file, emptied, to write; a link in its place is refused. Throws ESystemError.
    static Descriptor OpenToRewrite(const QString &name);
    // A new file of that name, to write, with the bits 0666 less the umask; a name that exists, a
    // link to nothing included, is refused. Throws ESystemError.
    static Descriptor CreateNew(const QString &name);
    // A new file without a name in the folder, to write, where the system makes such files (see
    // nameAs); else an empty object.
    static Descriptor CreateUnnamed(const QString &folder);

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Each throws ESystemError.
    Status status() const;
    void setPermissions(int bits) const;
    // The bytes written reach the disk before it returns.
    void sync() const;
    // Gives a file made by CreateUnnamed the name; one that exists is refused.
    void nameAs(const QString &name) const;

    // The descriptor, no longer closed by this object.
    int release() noexcept;
    // Closes it now; 0, or the error number the close reported (a file system may tell a failed
    // write only then).
    int close();

private:
    int fd_ = -1;
};

// The first bytes of a file, read where they lie: read-only and shared with the file, so that a
// write by anyone shows in it and the system may take its pages back and read them again.
class Mapping {
public:
    Mapping() = default;
    // Read in whole at once where the system can. Throws ESystemError.
    Mapping(const Descriptor &file, size_t bytes);
    ~Mapping();
    Mapping(Mapping &&other) noexcept;
    Mapping &operator=(Mapping &&other) noexcept;
    Mapping(const Mapping &) = delete;
    Mapping &operator=(const Mapping &) = delete;

    const uchar *data() const { return data_; }
    size_t size() const { return size_; }

private:
    const uchar *data_ = nullptr;
    size_t size_ = 0;
};

// Puts zero pages, private to this process, in place of the whole pages of [from, from + bytes),
// from a page boundary on; false when the system refused. Safe in a signal handler: it makes the
// system call itself, as the library's call may be wrapped by a checker that is not.
bool PutZeroPages(const void *from, size_t bytes) noexcept;

} // namespace SystemFile

// A file call the system refused: its error number, and the system's message as the text.
class ESystemError : public EKwirdelError {
public:
    explicit ESystemError(int error) : EKwirdelError(SystemFile::Reason(error)), error_(error) {}
    int error() const { return error_; }

private:
    int error_;
};
