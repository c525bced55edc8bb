/*
 * Adds a large-page setting to GLIBC_TUNABLES and runs the program again with it. The second run
 * finds the setting there, gets an empty value back and goes on without another restart.
 */
#include "tools/import/HeapPages.h"

#include <QList>

#include <cstdlib>

#include <unistd.h>

namespace HeapPages {

namespace {
constexpr char Setting[] = "glibc.malloc.hugetlb";
}

QByteArray TunablesWithLargePages(const char *current)
{
    const QByteArray now(current ? current : "");
    for (const QByteArray &item : now.split(':')) {
        if (item.startsWith(QByteArray(Setting) + '='))
            return {};
    }
    // "a=1" becomes "a=1:glibc.malloc.hugetlb=1".
    return (now.isEmpty() ? QByteArray() : now + ':') + Setting + "=1";
}

void RestartOnLargePages(char **argv)
{
#if defined(__linux__) && defined(__GLIBC__)
    const char *current = std::getenv("GLIBC_TUNABLES");
    // Copied because setenv may invalidate the text getenv points to; later current is only tested
    // for null.
    const QByteArray before(current);
    const QByteArray tunables = TunablesWithLargePages(current);
    if (tunables.isEmpty() || setenv("GLIBC_TUNABLES", tunables.constData(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Still here: the run goes on as it started.
    if (current)
        setenv("GLIBC_TUNABLES", before.constData(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
#else
    (void)argv;
#endif
}

} // namespace HeapPages
