#include "tools/import/ImportCommand.h"

#include <QCoreApplication>

#include <csignal>

namespace {
std::atomic<bool> gCancel{false};

extern "C" void OnSignal(int)
{
    gCancel.store(true);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A stop request lets the import take back what it wrote instead of leaving half of it.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnSignal);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return RunImportCommand(args, stdout, stderr, &gCancel);
}
