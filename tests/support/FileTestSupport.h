#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>

// Small file helpers of the tests that check what lies in a folder: links, modes, contents.
namespace FileTest {

// The file's bytes; empty when it cannot be read.
inline QByteArray Read(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void Write(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The permission bits of the file itself (a link's own, not its target's); 07777 when it is missing.
inline mode_t ModeOf(const QString &name)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(name).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(07777);
}

} // namespace FileTest
