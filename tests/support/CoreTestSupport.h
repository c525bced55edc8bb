#pragma once

#include "common/Errors.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

// The message of the EDatabaseError that f raises, or "<no error>".
inline QString ErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EDatabaseError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Makes a folder readable by everyone and writable by its owner only when on; a folder's
// permission bits are what the program goes by, for the superuser too.
inline void SetWritable(const QString &dir, bool on)
{
    QFile::Permissions p = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                           QFile::ReadOther | QFile::ExeOther;
    if (on)
        p |= QFile::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(dir, p));
}
