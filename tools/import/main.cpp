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
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return RunImportCommand(args, stdout, stderr, StopRequests::Flag());
}
