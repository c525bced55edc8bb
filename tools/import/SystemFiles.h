#pragma once

#include "common/SystemFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

#include <sys/stat.h>

// Files named as the system names them. A name is bytes, which need not be UTF-8 (a list saved
// on an older system, a folder named in Latin-1); Qt's file classes take names as text and
// decode such bytes lossily, so the tool opens the files the command line names by their bytes.

class SystemPath {
public:
    SystemPath() = default;
    // A name given as text: its bytes are the ones the system gets for it.
    SystemPath(const QString &name); // NOLINT(google-explicit-constructor): every text name is one
    static SystemPath FromBytes(const QByteArray &bytes);

    const QByteArray &bytes() const { return bytes_; }
    bool isEmpty() const { return bytes_.isEmpty(); }
    // True when Qt's classes, given text(), reach the same file.
    bool isText() const;
    // The name as text: exact when isText(), else the name with U+FFFD for each byte that is
    // not UTF-8.
    QString text() const;
    // The name for messages: the text, with each byte that is not UTF-8, and each control
    // character, as \xHH.
    QString shown() const;
    // The last part of the name, and the same shown.
    QByteArray fileName() const;
    QString shownFileName() const;
    // The file name in this folder.
    SystemPath child(QByteArrayView name) const;
    // The folder the name is in ("." for a bare name).
    SystemPath folder() const;

    friend bool operator==(const SystemPath &a, const SystemPath &b) { return a.bytes_ == b.bytes_; }

private:
    QByteArray bytes_;
};

// The status of the file a name leads to, links followed (lstat: the name itself); nothing when
// there is none, errno telling why.
std::optional<struct stat> StatusOf(const SystemPath &path);
std::optional<struct stat> LinkStatusOf(const SystemPath &path);

// The name with every link, "." and ".." resolved, absolute; empty when it leads nowhere.
SystemPath RealPath(const SystemPath &path);

// The system's message for an error number.
QString SystemReason(int error);

// A file descriptor, closed by its owner.
using FileDescriptor = SystemFile::Descriptor;

// Opens the file by its bytes, close-on-exec; an invalid descriptor when it cannot be opened,
// errno telling why.
FileDescriptor OpenFile(const SystemPath &path, int flags, mode_t mode = 0);
