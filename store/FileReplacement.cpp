/*
 * Writes new content to a temporary file and renames it over the old one, so that the path leads
 * to either the old file or the complete new one. Where the folder takes no new files, the caller
 * can allow writing into the existing file instead. The calls go open, write, commit; without a
 * successful commit the temporary file is removed by fail or the destructor. A non-empty temp_
 * means that a name on disk is ours to delete.
 */
#include "store/FileReplacement.h"

#include "common/DataFolder.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QString NewName(const QString &path)
{
    // The name stays in the target's folder, because rename works only within one file system. The
    // random number is padded to eight hexadecimal digits.
    return path +
           QStringLiteral(".new-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

} // namespace

// Follows links, unlike the lstat in open, and gives -1 for anything but an existing regular file.
// Only the nine read, write and execute bits are returned.
int PermissionBitsOf(const QString &path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return int(st.st_mode & 0777);
}

FileReplacement::FileReplacement(const QString &path, const QString &modeFrom)
    : path_(path), modeFrom_(modeFrom)
{
}

FileReplacement::~FileReplacement()
{
    file_.close();
    if (!temp_.isEmpty())
        ::unlink(QFile::encodeName(temp_).constData());
}

bool FileReplacement::fail(const QString &why)
{
    error_ = why;
    file_.close();
    if (!temp_.isEmpty()) {
        ::unlink(QFile::encodeName(temp_).constData());
        temp_.clear();
    }
    return false;
}

bool FileReplacement::open()
{
    const QByteArray target = QFile::encodeName(path_);
    struct stat old {};
    // Looks at the link itself, not its target, so a link is not "plain": it lends no permission
    // bits and is not written in place.
    const bool exists = ::lstat(target.constData(), &old) == 0;
    const bool plain = exists && S_ISREG(old.st_mode);
    // The bits come from the modeFrom file first, then from the old file; if both give none, the
    // creation mode stands.
    int mode = PermissionBitsOf(modeFrom_);
    if (mode < 0 && plain)
        mode = int(old.st_mode & 0777);

    int fd = -1;
    // The test of the write bits is needed beside access, which grants a privileged user even a
    // file marked read-only.
    if (!FolderIsWritable(QFileInfo(path_).absolutePath())) {
        // The file alone may be writable: then it is written where it lies, but only itself.
        if (!inPlace_ || !plain || (old.st_mode & 0222) == 0 || ::access(target.constData(), W_OK) != 0)
            return fail(QStringLiteral("its folder cannot be written"));
        // The old content is gone from here on. O_NOFOLLOW makes the call fail if the name has
        // become a link since the lstat.
        fd = ::open(target.constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return fail(SystemError(errno));
        writingInPlace_ = true;
    } else {
#ifdef O_TMPFILE
        // A file without a name until it is complete: one cut short leaves nothing behind.
        fd = ::open(QFile::encodeName(QFileInfo(path_).absolutePath()).constData(),
                    O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        // File systems without this feature make the call fail; fd then stays negative and the
        // loop below takes over.
        unnamed_ = fd >= 0;
#endif
        // Else a name of our own, made here and now: nothing another process put there is opened.
        for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
            temp_ = NewName(path_);
            // O_EXCL refuses a name that exists, and the loop then tries another, up to 16 times.
            fd = ::open(QFile::encodeName(temp_).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) {
                const int err = errno;
                // Cleared before fail, which would otherwise delete a file that this object did
                // not create.
                temp_.clear();
                return fail(SystemError(err));
            }
        }
        if (fd < 0) {
            temp_.clear();
            return fail(SystemError(EEXIST));
        }
        // 0666 less the umask unless the bits come from elsewhere.
        if (mode >= 0 && ::fchmod(fd, mode_t(mode)) != 0) {
            // Saved first, because close may overwrite errno before the message is made.
            const int err = errno;
            ::close(fd);
            return fail(SystemError(err));
        }
    }
    // From here file_ owns the descriptor and closes it; if it does not take it, it must be closed
    // by hand.
    if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file_.errorString());
    }
    return true;
}

bool FileReplacement::write(const void *data, qint64 bytes)
{
    if (file_.isOpen() && file_.write(static_cast<const char *>(data), bytes) == bytes)
        return true;
    // The first error is kept, since it names the cause and later ones tend to follow from it.
    if (error_.isEmpty())
        error_ = file_.isOpen() ? file_.errorString() : QStringLiteral("not open");
    return false;
}

bool FileReplacement::commit()
{
    if (!file_.isOpen())
        return fail(error_.isEmpty() ? QStringLiteral("not open") : error_);
    if (!file_.flush() || file_.error() != QFileDevice::NoError)
        return fail(file_.errorString());
    // The data must be on disk before the rename; otherwise a crash could leave the new name on an
    // incomplete file. The flush above only hands Qt's buffer to the system.
    if (::fsync(file_.handle()) != 0)
        return fail(SystemError(errno));
    if (unnamed_) {
        // Named beside its place only now, for the rename.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(file_.handle());
        int linked = -1;
        for (int attempt = 0; linked != 0 && attempt < 16; ++attempt) {
            temp_ = NewName(path_);
            // Following the link under /proc reaches the open file itself and gives it a name.
            // linkat does not replace an existing name, so a clash shows as EEXIST and is tried
            // again.
            linked = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(temp_).constData(),
                              AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno != EEXIST)
                break;
        }
        if (linked != 0) {
            const int err = errno;
            temp_.clear();
            return fail(SystemError(err));
        }
    }
    file_.close();
    if (writingInPlace_)
        return true;
    // The rename replaces the name itself: a link there goes, its target stays as it was.
    if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(path_).constData()) != 0)
        return fail(SystemError(errno));
    // The temporary name no longer exists after the rename, so the destructor must have nothing
    // left to remove.
    temp_.clear();
    return true;
}
