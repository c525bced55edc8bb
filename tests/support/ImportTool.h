#pragma once

// The real import tool run as a user runs it, for the tests of its command line; the test's
// target names the tool in KWIRDEL_IMPORT_EXE.
#include "support/CoreTestSupport.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#ifndef KWIRDEL_IMPORT_EXE
#error "the test's target names the import tool in KWIRDEL_IMPORT_EXE"
#endif

struct Outcome {
    int exitCode = -1; // -1: ended by a signal
    QString out;
    QString err;
};

inline Outcome Exec(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(KWIRDEL_IMPORT_EXE), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
