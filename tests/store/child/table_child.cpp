// A second process for the table tests: appends until killed, holds the table open, changes one
// record, makes one change when told, reads a table it may not write, or works at random on a
// table shared with others.
#include "store/TTableDBF.h"

#include <QCoreApplication>
#include <QFile>

#include <sqlite3.h>

#include <QRandomGenerator>

#include <cstdio>
#include <iostream>
#include <string>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Flushed line by line: output to a pipe is held back in a buffer otherwise, and a child that is
// killed would lose lines the parent counts on.
void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The record numbered n: its two texts tell each other apart, so a torn record shows.
QString wordOf(int n)
{
    return QStringLiteral("W%1").arg(n);
}

// For n = 7 this is "clue 7 " four times, 28 characters, so a text made of parts of two records
// does not match any number.
QString clueOf(int n)
{
    return QStringLiteral("clue %1 ").arg(n).repeated(4).left(80);
}

// With no index name the search goes by record number. It stops at the nearest record, which need
// not be the one asked for, so the number is compared; the end of the table is tested first, as
// there is no record to read there.
bool goTo(TTableDBF &table, qint64 id)
{
    table.setIndexName(QString());
    table.findNearest(QString::number(id));
    return !table.eof() && table.fieldAsString(QStringLiteral("Counter")).toLongLong() == id;
}

// Random appends (one and many), edits, deletes and searches; every change is said only once
// its commit returned. The parent checks the table against what was said.
void soak(TTableDBF &table, quint32 seed, int steps)
{
    // The same seed gives the same series of random numbers, though what the other processes do in
    // between still varies.
    QRandomGenerator rng(seed);
    table.open();
    for (int step = 0; step < steps; ++step) {
        // Seed and step make the word, such as "p3s12" for seed 3 and step 12, so children sharing
        // a table need different seeds for their words to stay apart.
        const QString tag = QStringLiteral("p%1s%2").arg(seed).arg(step);
        try {
            // Of six equally likely values two append one record, one appends many, two edit or
            // delete, and one searches.
            switch (rng.bounded(6)) {
            case 0:
            case 1:
                // The empty first value leaves the number to the table. After the append the new
                // record is the current one, so its number can be read back for the report.
                table.appendRecord({QVariant(), tag, QStringLiteral("one ") + tag});
                say(QStringLiteral("append %1 %2").arg(table.fieldAsString(QStringLiteral("Counter")), tag));
                break;
            case 2: {
                QList<QVariantList> rows;
                // The upper bound is excluded, so there are 2 to 39 rows.
                const int n = int(rng.bounded(2, 40));
                for (int i = 0; i < n; ++i)
                    rows.append({QVariant(), tag + QStringLiteral("m%1").arg(i), QStringLiteral("many")});
                // If the last number is 57 and n is 5, the parent can take the rows to be 53 to
                // 57.
                table.appendRecords(rows);
                // Numbers of one commit are consecutive and end with the last one's.
                say(QStringLiteral("many %1 %2 %3")
                        .arg(table.fieldAsString(QStringLiteral("Counter")))
                        .arg(n)
                        .arg(tag));
                break;
            }
            case 3:
            case 4: {
                // Counted after the last re-read: another child may have emptied the table.
                table.setIndexName(QString());
                table.refresh();
                if (table.recordCount() == 0)
                    break;
                // Positions count from 0 here, so the random value runs from 0 to one less than
                // the count.
                table.setRecNo(int(rng.bounded(table.recordCount())));
                // Read before the change, because after a delete the record is gone and its number
                // could no longer be reported.
                const QString id = table.fieldAsString(QStringLiteral("Counter"));
                if (rng.bounded(2) == 0) {
                    table.edit();
                    table.setFieldAsString(QStringLiteral("Word"), tag + QStringLiteral("e"));
                    table.post();
                    // The closing "e" in the pattern matches the one added to the word, so the
                    // parent is told the exact text stored.
                    say(QStringLiteral("edit %1 %2e").arg(id, tag));
                } else {
                    table.deleteRecord();
                    say(QStringLiteral("delete %1").arg(id));
                }
                break;
            }
            default:
                // Searching changes nothing and so reports nothing; it exercises reading by index
                // while other processes write.
                table.setIndexName(QStringLiteral("byWord"));
                table.findNearest(QStringLiteral("P"));
                table.refresh();
                break;
            }
        } catch (const EDatabaseError &e) {
            // A refused change (busy, or the record changed meanwhile) is no acknowledgement.
            say(QStringLiteral("refused ") + e.message());
        }
    }
    // Outside the loop's try block: a database error here, or in the open above, goes to the
    // handler in main, and "finished" is not said.
    table.flushBuffers();
    say(QStringLiteral("finished"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's name, the mode, the table and one value are required in every mode, even where
    // the value is not used. The modes edit and soak read a fifth entry as well.
    if (args.size() < 4) {
        say(QStringLiteral("usage: table_child "
                           "append|hold|try|write-lock|append-one|edit|change|soak|read-only <table> ..."));
        return 2;
    }
    const QString mode = args.at(1);
    TTableDBF table;
    table.setTableName(args.at(2));
    try {
        if (mode == QLatin1String("append")) {
            table.open();
            // Ends only when the process is killed or an append throws. The starting number comes
            // from the caller, so a later child can go on where an earlier one stopped.
            for (int n = args.at(3).toInt();; ++n) {
                table.appendRecord({QVariant(), wordOf(n), clueOf(n)});
                // Said after the append returned, so a killed child may have stored one record
                // more than it reported, but it never reports one it had not yet posted.
                say(QStringLiteral("posted %1").arg(n));
            }
        } else if (mode == QLatin1String("hold") || mode == QLatin1String("try")) {
            // Whether the table is shared or exclusive has to be settled before it is opened.
            table.setExclusive(args.at(3) == QLatin1String("1"));
            table.open();
            say(QStringLiteral("open"));
            if (mode == QLatin1String("hold")) {
                std::string line;
                // Keeps the table open until the parent sends a line or closes the pipe; "try"
                // skips this and closes the table at once by leaving.
                std::getline(std::cin, line);
            }
        } else if (mode == QLatin1String("write-lock")) {
            // Another program holding the write lock of the database itself.
            sqlite3 *db = nullptr;
            // Goes to SQLite directly, past the table class. Without the create flag a missing
            // file is an error, not a new empty database.
            sqlite3_open_v2(QFile::encodeName(args.at(2)).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            // IMMEDIATE takes the write lock at once, where a plain BEGIN would take it only at
            // the first write.
            const bool locked = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            say(locked ? QStringLiteral("open")
                       : QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db)));
            std::string line;
            std::getline(std::cin, line);
            // Nothing was changed in this transaction, so rolling back just gives up the lock.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        } else if (mode == QLatin1String("edit")) {
            table.open();
            // A missing record ends the child with code 1 before anything is edited.
            if (!goTo(table, args.at(3).toLongLong())) {
                say(QStringLiteral("no such record"));
                return 1;
            }
            table.edit();
            table.setFieldAsString(QStringLiteral("Word"), args.at(4));
            table.post();
            say(QStringLiteral("done"));
        } else if (mode == QLatin1String("soak")) {
            soak(table, args.at(3).toUInt(), args.at(4).toInt());
        } else if (mode == QLatin1String("read-only")) {
#ifdef Q_OS_UNIX
            // As a user who may not write the folder, which the superuser always may.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                // The group is changed first, since after setuid the process no longer has the
                // right to do it. Code 3 lets the parent tell this apart from a database error,
                // which gives 1.
                say(QStringLiteral("cannot drop rights"));
                return 3;
            }
#endif
            table.setIndexName(QStringLiteral("byWord"));
            table.open();
            table.findNearest(args.at(3));
            say(QStringLiteral("found ") + table.fieldAsString(QStringLiteral("Word")));
            say(QStringLiteral("count %1").arg(table.recordCount()));
            // The append and the edit are caught separately, so a refused append does not keep the
            // edit from being tried and both messages reach the parent.
            try {
                table.appendRecord({QVariant(), QStringLiteral("NEW"), QString()});
                say(QStringLiteral("appended"));
            } catch (const EDatabaseError &e) {
                say(QStringLiteral("append: ") + e.message());
            }
            try {
                table.edit();
                table.setFieldAsString(QStringLiteral("Word"), QStringLiteral("CHANGED"));
                table.post();
                say(QStringLiteral("edited"));
            } catch (const EDatabaseError &e) {
                say(QStringLiteral("edit: ") + e.message());
            }
        } else if (mode == QLatin1String("change")) {
            // One change, made when the parent says so: protecting needs the table for itself.
            const QString what = args.at(3);
            table.setExclusive(what == QLatin1String("protect"));
            table.open();
            // Edit and delete work on the current record, so they act on the first one.
            table.first();
            // From here the parent can act while the table is open in this process; the change is
            // made only after its line arrives.
            say(QStringLiteral("open"));
            std::string line;
            std::getline(std::cin, line);
            const QList<QVariantList> rows = {{QVariant(), QStringLiteral("ONE"), QString()},
                                              {QVariant(), QStringLiteral("TWO"), QString()}};
            if (what == QLatin1String("append")) {
                table.appendRecord(rows.front());
            } else if (what == QLatin1String("append-many")) {
                table.appendRecords(rows);
            } else if (what == QLatin1String("append-chosen")) {
                // The function answers with one flag for each row handed to it; all are true here,
                // so this path can be compared with the plain append of the same two rows.
                table.appendRecords(rows, [](const QList<QStringList> &chosen, const auto &) {
                    return std::vector<bool>(size_t(chosen.size()), true);
                });
            } else if (what == QLatin1String("edit")) {
                table.edit();
                table.setFieldAsString(QStringLiteral("Word"), QStringLiteral("CHANGED"));
                table.post();
            } else if (what == QLatin1String("delete")) {
                table.deleteRecord();
            } else if (what == QLatin1String("protect")) {
                table.protectWithPassword(QStringLiteral("secret"));
            } else if (what == QLatin1String("pack")) {
                table.pack();
            } else {
                // An unknown change is noticed only after the parent's line has been read, and
                // ends with code 2 like wrong usage.
                say(QStringLiteral("no such change"));
                return 2;
            }
            // Reached only if the change did not throw; otherwise the handler below says "error: "
            // with the message.
            say(QStringLiteral("done"));
        } else if (mode == QLatin1String("append-one")) {
            table.open();
            table.appendRecord({QVariant(), args.at(3), QStringLiteral("from another process")});
            // Comes before "done", so the parent hears of the record only after the flush has
            // returned.
            table.flushBuffers();
            say(QStringLiteral("done"));
        }
    } catch (const EDatabaseError &e) {
        // Covers errors that a mode does not catch itself, a refused open among them, and turns
        // them into one line of output and exit code 1.
        say(QStringLiteral("error: ") + e.message());
        return 1;
    }
    return 0;
}
