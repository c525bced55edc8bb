/*
 * Starts the import executable as a child process and gives a test its exit code and output.
 * RunImport queues the redirections of descriptors 0 to 2 in a SpawnActions, spawns, waits for the
 * child to end, and only then reads the captured files.
 */
#include "ImportRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions &) = delete;
    SpawnActions &operator=(const SpawnActions &) = delete;

    void open(int fd, const QByteArray &path, int flags)
    {
        posix_spawn_file_actions_addopen(&actions_, fd, path.constData(), flags, 0644);
    }
    const posix_spawn_file_actions_t *get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

QString ReadAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives a null string, which compares equal to an empty one.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

ImportRun RunImport(const QList<QByteArray> &args, const QByteArray &standardOutput)
{
    // Removed with its files on return, so both must be read before then.
    const QTemporaryDir streams;
    const QString out = streams.filePath(QStringLiteral("out"));
    const QString err = streams.filePath(QStringLiteral("err"));
    SpawnActions actions;
    actions.open(0, "/dev/null", O_RDONLY);
    actions.open(1, standardOutput.isEmpty() ? QFile::encodeName(out) : standardOutput,
                 O_WRONLY | O_CREAT | O_TRUNC);
    actions.open(2, QFile::encodeName(err), O_WRONLY | O_CREAT | O_TRUNC);
    QList<QByteArray> argv{QByteArray(KWIRDEL_IMPORT_EXE)};
    argv += args;
    // These point into argv's own buffers, so argv must stay unchanged until the spawn. Arguments
    // {"-q", "a.db"} make four entries: the program, the two arguments and the closing null.
    std::vector<char *> pointers;
    for (QByteArray &arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, KWIRDEL_IMPORT_EXE, actions.get(), nullptr, pointers.data(), environ);
    // posix_spawn returns the error number itself, so strerror takes that and not errno.
    if (spawned != 0) {
        ADD_FAILURE() << "cannot run " << KWIRDEL_IMPORT_EXE << ": " << std::strerror(spawned);
        return {};
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ImportRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = standardOutput.isEmpty() ? ReadAll(out) : QString();
    run.err = ReadAll(err);
    return run;
}

void WriteBytes(const QByteArray &path, const QByteArray &bytes)
{
    QFile f(QFile::decodeName(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A failed assertion returns from this function only; the calling test runs on.
    ASSERT_EQ(f.write(bytes), bytes.size());
}
