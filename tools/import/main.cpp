#include "tools/import/ImportCommand.h"

#include <QCoreApplication>

#include <csignal>

namespace {
std::atomic<bool> gCancel{false};
std::atomic<bool> gCommitting{false};

extern "C" void OnSignal(int signal)
{
    // Inside the one commit of an append, ending the process at once is the quick way to add
    // nothing: the table rolls the unfinished commit back when it is next opened.
    if (gCommitting.load()) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    gCancel.store(true);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Before the commit a stop request ends the run cleanly, with nothing added.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnSignal);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return RunImportCommand(args, stdout, stderr, &gCancel, [](bool on) { gCommitting.store(on); });
}
