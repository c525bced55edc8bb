// A second process for the table tests: appends until killed, or holds the table open.
#include "store/TTableDBF.h"

#include <QCoreApplication>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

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

QString clueOf(int n)
{
    return QStringLiteral("clue %1 ").arg(n).repeated(4).left(80);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        say(QStringLiteral("usage: table_child append|hold|try|append-one <table> <number>"));
        return 2;
    }
    const QString mode = args.at(1);
    TTableDBF table;
    table.setTableName(args.at(2));
    try {
        if (mode == QLatin1String("append")) {
            table.open();
            for (int n = args.at(3).toInt();; ++n) {
                table.appendRecord({QVariant(), wordOf(n), clueOf(n)});
                say(QStringLiteral("posted %1").arg(n));
            }
        } else if (mode == QLatin1String("hold") || mode == QLatin1String("try")) {
            table.setExclusive(args.at(3) == QLatin1String("1"));
            table.open();
            say(QStringLiteral("open"));
            if (mode == QLatin1String("hold")) {
                std::string line;
                std::getline(std::cin, line);
            }
        } else if (mode == QLatin1String("write-lock")) {
            // Another program holding the write lock of the database itself.
            sqlite3 *db = nullptr;
            sqlite3_open_v2(QFile::encodeName(args.at(2)).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            const bool locked = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            say(locked ? QStringLiteral("open")
                       : QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db)));
            std::string line;
            std::getline(std::cin, line);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        } else if (mode == QLatin1String("append-one")) {
            table.open();
            table.appendRecord({QVariant(), args.at(3), QStringLiteral("from another process")});
            table.flushBuffers();
            say(QStringLiteral("done"));
        }
    } catch (const EDatabaseError &e) {
        say(QStringLiteral("error: ") + e.message());
        return 1;
    }
    return 0;
}
