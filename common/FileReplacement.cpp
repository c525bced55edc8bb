/*
 * Writes a file's new contents through a descriptor and puts them under the target path at the
 * end. The calls run open, then write or device, then commit; the destructor drops what was not
 * committed. Normally the bytes go to a separate file in the target's folder, which commit renames
 * over the path; with the fallback on, a folder that takes no new files has the target rewritten
 * directly. A non-empty temp_ means a file of ours exists beside the target and must be removed on
 * failure.
 */
#include "common/FileReplacement.h"

#include "common/DataFolder.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

using SystemFile::Descriptor;

namespace {

// Stays in the target's folder, so the later rename does not cross file systems. The number is
// padded to eight hex digits: 255 gives ".new-000000ff".
QString NewName(const QString &path)
{
    return path +
           QStringLiteral(".new-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

} // namespace

int PermissionBitsOf(const QString &path)
{
    const std::optional<SystemFile::Status> status = SystemFile::StatusOf(path);
    // A directory or other non-regular file also gives -1, which open() takes as no bits to copy.
    return status && status->regular ? status->permissions : -1;
}

FileReplacement::FileReplacement(const QString &path, const QString &modeFrom)
    : path_(path), modeFrom_(modeFrom)
{
}

FileReplacement::~FileReplacement()
{
    file_.close();
    if (!temp_.isEmpty())
        SystemFile::Remove(temp_);
}

bool FileReplacement::fail(const QString &why)
{
    error_ = why;
    file_.close();
    fd_ = Descriptor();
    if (!temp_.isEmpty()) {
        SystemFile::Remove(temp_);
        temp_.clear();
    }
    return false;
}

bool FileReplacement::open()
{
    try {
        // Looks at the name itself, not through a link, so a link is never plain: its target lends
        // no permission bits and is not written in place.
        const std::optional<SystemFile::Status> old = SystemFile::LinkStatusOf(path_);
        const bool plain = old && old->regular;
        int mode = PermissionBitsOf(modeFrom_);
        if (mode < 0 && plain)
            mode = old->permissions;

        if (!FolderIsWritable(QFileInfo(path_).absolutePath())) {
            // The file alone may be writable: then it is written where it lies, but only itself.
            if (!inPlace_ || !plain || (old->permissions & 0222) == 0 || !SystemFile::MayWrite(path_))
                return fail(QStringLiteral("its folder cannot be written"));
            fd_ = Descriptor::OpenToRewrite(path_);
            writingInPlace_ = true;
        } else {
            fd_ = Descriptor::CreateUnnamed(QFileInfo(path_).absolutePath());
            unnamed_ = fd_.valid();
            // Else a name of our own, made here and now: nothing another process put there is opened.
            for (int attempt = 0; !fd_.valid(); ++attempt) {
                temp_ = NewName(path_);
                try {
                    fd_ = Descriptor::CreateNew(temp_);
                } catch (const ESystemError &e) {
                    temp_.clear(); // not ours to remove
                    // Only a name already taken is tried again, with a new random number, 16
                    // attempts at most.
                    if (e.error() != EEXIST || attempt == 15)
                        throw;
                }
            }
            // 0666 less the umask unless the bits come from elsewhere.
            if (mode >= 0)
                fd_.setPermissions(mode);
        }
    } catch (const ESystemError &e) {
        return fail(e.message());
    }
    // fd_ keeps ownership of the descriptor, as commit() still syncs and names it after closing
    // file_.
    if (!file_.open(fd_.get(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return fail(file_.errorString());
    return true;
}

bool FileReplacement::write(const void *data, qint64 bytes)
{
    if (file_.isOpen() && file_.write(static_cast<const char *>(data), bytes) == bytes)
        return true;
    // Keeps the first error, which is usually the cause of later ones.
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
    file_.close();
    try {
        // Synced before the rename, so the target's name does not come to stand for data not yet
        // written out.
        fd_.sync();
        if (unnamed_) {
            // Named beside its place only now, for the rename.
            for (int attempt = 0; temp_.isEmpty(); ++attempt) {
                temp_ = NewName(path_);
                try {
                    fd_.nameAs(temp_);
                } catch (const ESystemError &e) {
                    temp_.clear();
                    if (e.error() != EEXIST || attempt == 15)
                        throw;
                }
            }
        }
        fd_ = Descriptor();
        if (writingInPlace_)
            return true;
        // The rename replaces the name itself: a link there goes, its target stays as it was.
        SystemFile::Rename(temp_, path_);
    } catch (const ESystemError &e) {
        return fail(e.message());
    }
    // The name is gone after the rename; cleared so the destructor removes nothing.
    temp_.clear();
    return true;
}
