#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

// What a table is made of, as its callers describe it: the fields, the indexes and the passwords
// the session knows. Shared by the cursor, the shared file and the word table.

// The files that belong to a table <base>.db besides itself: the engine's logs, the index files
// and the kept search data. Whoever copies, replaces or refuses a table's files takes them all.
inline constexpr const char *TableSideSuffixes[] = {".db-wal", ".db-shm", ".db-journal",
                                                    ".px",     ".xg0",    ".xsg"};

enum class TTableType { ttDefault, ttParadox, ttDBase, ttASCII };
QString TableTypeName(TTableType type); // "PARADOX", "DBASE", ...

enum class TFieldType { ftString, ftInteger, ftCurrency, ftDate, ftMemo, ftAutoInc };

struct TFieldDef {
    QString name;
    TFieldType type = TFieldType::ftString;
    int size = 0; // characters, for ftString
    bool required = false;
};

// Compared and filtered as numbers.
inline bool IsNumeric(TFieldType type)
{
    return type == TFieldType::ftInteger || type == TFieldType::ftAutoInc || type == TFieldType::ftCurrency;
}

// The texts of one stored record by field position, the key field's empty; valid during the call.
using TRecordVisitor = std::function<void(const QList<QStringView> &texts)>;
// Chooses, inside the commit that appends them, which new rows go in: visitStored calls its
// argument with every record the file holds at that moment, and rows are the new rows as their
// fields store them. Returns a flag per row, true for one that goes in.
using TAppendChoice = std::function<std::vector<bool>(
    const QList<QStringList> &rows, const std::function<void(const TRecordVisitor &)> &visitStored)>;

enum TIndexOption { ixPrimary = 1, ixCaseInsensitive = 2 };

struct TIndexDef {
    QString name;   // "" for the primary index
    QString fields; // field names joined by ";"
    int options = 0;
};

// Whether two definitions name the same index of a table: both the primary one, or secondary ones
// of the same name in any case; one takes the other's place.
bool SameIndex(const TIndexDef &a, const TIndexDef &b);

// The default session: the passwords it knows open protected tables.
class TSession {
public:
    static TSession &Default();
    void AddPassword(const QString &password);
    void RemoveAllPasswords();
    const QStringList &passwords() const { return passwords_; }

private:
    QStringList passwords_;
};
