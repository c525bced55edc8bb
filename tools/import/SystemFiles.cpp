/*
 * Carries a file name as one byte array and hands those bytes unchanged to stat, lstat, realpath
 * and open. Text comes in through QFile::encodeName and goes out through text() or, for messages,
 * shown(). Splitting and joining names works on the bytes alone, without asking the file system.
 */
#include "tools/import/SystemFiles.h"

#include "tools/import/Utf8.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

SystemPath::SystemPath(const QString &name) : bytes_(QFile::encodeName(name)) {}

SystemPath SystemPath::FromBytes(const QByteArray &bytes)
{
    SystemPath path;
    path.bytes_ = bytes;
    return path;
}

bool SystemPath::isText() const
{
    // Bytes that decoding had to replace do not encode back to themselves, so the round trip finds
    // them.
    return QFile::encodeName(QFile::decodeName(bytes_)) == bytes_;
}

QString SystemPath::text() const
{
    return QFile::decodeName(bytes_);
}

QString SystemPath::shown() const
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes_.constData());
    const qsizetype n = bytes_.size();
    QString out;
    out.reserve(n);
    for (qsizetype i = 0; i < n;) {
        const int length = Utf8SequenceLength(p + i, n - i);
        if (length == 0 || p[i] < 0x20 || p[i] == 0x7F) {
            // Padded to two digits: a line feed becomes \x0A, not \xA.
            out += QLatin1String("\\x") + QString::number(p[i], 16).toUpper().rightJustified(2, u'0');
            ++i;
        } else {
            out += QString::fromUtf8(bytes_.constData() + i, length);
            i += length;
        }
    }
    return out;
}

QByteArray SystemPath::fileName() const
{
    // Without a slash lastIndexOf gives -1, so the whole name is kept; a name ending in a slash
    // gives an empty one.
    return bytes_.mid(bytes_.lastIndexOf('/') + 1);
}

QString SystemPath::shownFileName() const
{
    return FromBytes(fileName()).shown();
}

SystemPath SystemPath::child(QByteArrayView name) const
{
    QByteArray bytes = bytes_;
    // An empty folder adds no slash, which would turn a relative name into one at the root.
    if (!bytes.isEmpty() && !bytes.endsWith('/'))
        bytes += '/';
    bytes += name;
    return FromBytes(bytes);
}

SystemPath SystemPath::folder() const
{
    const qsizetype slash = bytes_.lastIndexOf('/');
    if (slash < 0)
        return FromBytes(".");
    // "/a" gives "/", since cutting at slash 0 would leave nothing.
    return FromBytes(slash == 0 ? QByteArray("/") : bytes_.first(slash));
}

SystemPath RealPath(const SystemPath &path)
{
    // Given a null buffer, realpath allocates the result, which must go back through free.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.bytes().constData(), nullptr),
                                                           &std::free);
    return real ? SystemPath::FromBytes(QByteArray(real.get())) : SystemPath();
}

std::optional<struct stat> StatusOf(const SystemPath &path)
{
    struct stat st {};
    if (::stat(path.bytes().constData(), &st) != 0)
        return std::nullopt;
    return st;
}

std::optional<struct stat> LinkStatusOf(const SystemPath &path)
{
    struct stat st {};
    if (::lstat(path.bytes().constData(), &st) != 0)
        return std::nullopt;
    return st;
}

QString SystemReason(int error)
{
    return SystemFile::Reason(error);
}

FileDescriptor OpenFile(const SystemPath &path, int flags, mode_t mode)
{
    int fd = -1;
    // A signal can interrupt a slow open; only that failure is retried.
    do {
        fd = ::open(path.bytes().constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return FileDescriptor(fd);
}
