#pragma once

#include "common/SystemFile.h"

#include <QFile>
#include <QString>

// A file written whole: into a new file beside it that is renamed over it once complete. Whatever
// lies in its place is replaced, never written through: a symbolic link there gives way to the new
// file, and the file it points to keeps its bytes. A write that fails leaves the old file as it was
// and nothing new beside it.
class FileReplacement {
public:
    // The new file takes the permission bits of `modeFrom` when that names a file, else those of
    // the plain file it replaces, else those any new file gets.
    explicit FileReplacement(const QString &path, const QString &modeFrom = QString());
    ~FileReplacement(); // a new file not committed is removed
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // In a folder that takes no new files, write a plain file in place when its own permission bits
    // allow it (never a link).
    void setInPlaceFallback(bool on) { inPlace_ = on; }

    // false, with errorString(), when no file can be written there; a folder whose permission bits
    // forbid writing takes no new file from the superuser either.
    bool open();
    QIODevice &device() { return file_; }
    bool write(const void *data, qint64 bytes);
    // Writes out, syncs and puts the new file in place; false when any step failed.
    bool commit();
    const QString &errorString() const { return error_; }

private:
    bool fail(const QString &why);

    QString path_;
    QString modeFrom_;
    QString temp_; // the new file beside, while it is not in place
    SystemFile::Descriptor fd_;
    QFile file_; // writes through fd_
    bool inPlace_ = false;
    bool writingInPlace_ = false;
    bool unnamed_ = false; // made without a name, given temp_ at commit
    QString error_;
};

// The permission bits of a file (through a link), -1 when there is no such file.
int PermissionBitsOf(const QString &path);
