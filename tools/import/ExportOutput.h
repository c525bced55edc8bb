#pragma once

#include "tools/import/SystemFiles.h"

#include <QFile>

#include <cstdio>

// Where an export goes: the standard output ("-"), a device or pipe written where it is, or a
// file that appears complete or not at all: written under a name of its own beside its place
// and renamed over it at commit(). Nothing is buffered on the way, so that every write reports
// its own failure; commit() asks for the failures the system tells only at the end.
class ExportOutput {
public:
    ExportOutput(SystemPath path, std::FILE *standardOutput);
    // A file not committed is removed.
    ~ExportOutput();
    ExportOutput(const ExportOutput &) = delete;
    ExportOutput &operator=(const ExportOutput &) = delete;

    bool isStandardOutput() const;
    // Throws EKwirdelError naming the output when it cannot be written.
    void open();
    // What the records are written to, once open.
    QIODevice &device() { return file_; }
    // Throws EKwirdelError("Cannot write the export: <the system's reason>").
    void commit();

private:
    [[noreturn]] static void fail(int error);
    void openReplacement(const SystemPath &target);

    SystemPath path_;
    std::FILE *standardOutput_;
    FileDescriptor fd_;
    QFile file_;
    SystemPath target_;  // the file the output replaces, empty when written in place
    SystemPath pending_; // the new file until it is renamed over target_
};
