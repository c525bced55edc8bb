#pragma once

#include <QFile>
#include <QString>
#include <QThread>

// Whether the process `pid` has a handler of its own for `signal` (Linux: the SigCgt mask of
// /proc/<pid>/status). A signal sent before that ends the process by its default action, which
// says nothing about how the program treats it.
inline bool CatchesSignal(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1u;
    }
    return false;
}

// Waits up to `timeoutMs` for CatchesSignal; a loaded machine may start a sanitized program slowly.
inline bool WaitUntilCaught(qint64 pid, int signal, int timeoutMs = 30000)
{
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        if (CatchesSignal(pid, signal))
            return true;
        QThread::msleep(5);
    }
    return false;
}
