#pragma once

#include "common/Errors.h"
#include "common/ExtendedPattern.h"
#include "common/Matchers.h"
#include "store/FilterHint.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QVariantList>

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

// Makes a word table with every index at `path`, holding `rows` ({QVariant(), word, clue} each), and
// leaves `table` open on it.
inline void MakeWordTable(TTableDBF &table, const QString &path, const QList<QVariantList> &rows)
{
    table.setTableName(path);
    table.fieldDefs() = WordTable::Fields();
    table.indexDefs() = {WordTable::Indexes().first()};
    table.createTable();
    AddSecondaryIndexes(table);
    table.open();
    table.appendRecords(rows);
    table.flushBuffers();
}

// A table's records as "word|clue", in the order of adding.
inline QStringList TableRecords(const QString &path)
{
    TTableDBF t;
    t.setTableName(path);
    t.open();
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.fieldAsString(QStringLiteral("Word")) + u'|' +
                   t.fieldAsString(QStringLiteral("Description"));
    return out;
}

// A record of a word list: its word, clue and score (empty: none).
struct ListRecord {
    QString word;
    QString clue;
    QString score;
};

// A word table at path holding the records in order, every index, and a Score field when scored,
// as word lists have.
inline void MakeListTable(const QString &path, const QList<ListRecord> &records, bool scored)
{
    TTableDBF table;
    table.setTableName(path);
    table.fieldDefs() = scored ? WordTable::ListFields() : WordTable::Fields();
    table.indexDefs() = {WordTable::Indexes().first()};
    table.createTable();
    AddSecondaryIndexes(table);
    table.open();
    QList<QVariantList> rows;
    for (const ListRecord &r : records) {
        QVariantList row{QVariant(), r.word, r.clue};
        if (scored)
            row << (r.score.isEmpty() ? QVariant() : QVariant(r.score.toInt()));
        rows << row;
    }
    table.appendRecords(rows);
    table.flushBuffers();
    table.close();
}

// The search window's promises, written out: for a pattern its length and its fixed characters
// among the first four; for clue words their signature and detail bits; for an extended pattern its
// letters; for an anagram its letter key.
inline FilterHint PatternHintFor(int field, const QString &pattern)
{
    HeadCheck head{field, TTableDBF::HeadOf(pattern), 0};
    for (int i = 0; i < 4; ++i) {
        const quint32 byte = 0xFFu << (8 * i);
        if ((head.head & byte) == quint32(u'*') << (8 * i))
            head.head &= ~byte;
        else if (head.head & byte)
            head.mask |= byte;
    }
    return {{LengthCheck{field, pattern.size()}, head}};
}

inline FilterHint ClueHintFor(int field, const QString &query)
{
    const ClueMatcher clue(query, true);
    return {{ClueBitsCheck{field, clue.requiredSignature(), clue.requiredDetail()}}};
}

inline FilterHint LettersHintFor(int field, const QString &pattern)
{
    const ExtendedPatternMatcher extended(pattern, false);
    const QString head = extended.fixedHead();
    const QString tail = extended.fixedTail();
    return {{LettersCheck{field, extended.minLetters(), extended.maxLetters(),
                          head.isEmpty() ? char16_t(0) : head[0].unicode(),
                          tail.isEmpty() ? char16_t(0) : tail.back().unicode()}}};
}

inline FilterHint AnagramHintFor(int field, const QString &letters)
{
    return {{AnagramCheck{field, AnagramMatcher(letters).requiredKey()}}};
}
