#include "tools/import/HeapPages.h"
#include "tools/import/ImportCommand.h"
#include "tools/import/StopRequests.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    // Before anything is set up: the run starts afresh.
    HeapPages::RestartOnLargePages(argv);
    // First, so that a request however early ends the run as the help says.
    StopRequests::Install();
    QCoreApplication app(argc, argv);
    // The bytes themselves: Qt's decoded arguments lose a file name that is not UTF-8.
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i)
        args << QByteArray(argv[i]);
    return RunImportCommand(args, stdout, stderr, StopRequests::Flag());
}
