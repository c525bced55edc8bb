#pragma once

#include <QByteArray>

// An import makes millions of small texts. Where each fresh four-kilobyte page of the heap costs
// a page fault, those faults take a fifth of the run; the C library can back the heap with large
// pages instead, but reads that choice only from its environment at the program's start.
namespace HeapPages {

// The C library's settings (GLIBC_TUNABLES, null when unset) with the heap on large pages;
// empty when current already says whether it is, which then stays as it is.
QByteArray TunablesWithLargePages(const char *current);

// Starts this program again from the beginning, same process and arguments, with its heap on
// large pages; returns where that is settled already or cannot be done, and the run goes on as
// it is.
void RestartOnLargePages(char **argv);

} // namespace HeapPages
