#include "tools/import/ImportCommand.h"
#include "tools/import/StopRequests.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    StopRequests::Install();
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return RunImportCommand(args, stdout, stderr, StopRequests::Flag());
}
