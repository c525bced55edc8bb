#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One run of the real import tool with its arguments passed on as bytes, exactly as a shell
// passes them: QProcess would pass them as text, which loses a file name that is not UTF-8.
struct ImportRun {
    int exitCode = -1; // -1: ended by a signal
    QString out;
    QString err;
};

// standardOutput, when given, is the file the run's standard output goes to, opened as a shell's
// ">" opens it; out is empty then.
ImportRun RunImport(const QList<QByteArray> &args, const QByteArray &standardOutput = {});

// Writes the file whole; a failure fails the test.
void WriteBytes(const QByteArray &path, const QByteArray &bytes);
