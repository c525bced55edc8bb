/*
 * Names the table types, decides when two index definitions mean the same index, and keeps the one
 * password list the whole process shares.
 */
#include "store/TableDefs.h"

QString TableTypeName(TTableType type)
{
    switch (type) {
    case TTableType::ttParadox:
        return QStringLiteral("PARADOX");
    case TTableType::ttDBase:
        return QStringLiteral("DBASE");
    case TTableType::ttASCII:
        return QStringLiteral("ASCII");
    case TTableType::ttDefault:
        break;
    }
    return QStringLiteral("DEFAULT");
}

bool SameIndex(const TIndexDef &a, const TIndexDef &b)
{
    // Names count only when both are secondary; a primary and a secondary index differ even under
    // equal names.
    if ((a.options & ixPrimary) || (b.options & ixPrimary))
        return (a.options & ixPrimary) && (b.options & ixPrimary);
    return a.name.compare(b.name, Qt::CaseInsensitive) == 0;
}

TSession &TSession::Default()
{
    static TSession session;
    return session;
}

void TSession::AddPassword(const QString &password)
{
    // The match is case-sensitive, so "Key" and "key" stay two entries.
    if (!passwords_.contains(password))
        passwords_.append(password);
}

void TSession::RemoveAllPasswords()
{
    passwords_.clear();
}
