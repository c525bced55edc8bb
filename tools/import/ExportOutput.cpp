#include "tools/import/ExportOutput.h"

#include "common/Errors.h"

#include <QRandomGenerator>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray RandomSuffix()
{
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix(".");
    for (int i = 0; i < 6; ++i)
        suffix += kChars[QRandomGenerator::global()->bounded(int(sizeof kChars) - 1)];
    return suffix;
}

} // namespace

ExportOutput::ExportOutput(SystemPath path, std::FILE *standardOutput)
    : path_(std::move(path)), standardOutput_(standardOutput)
{
}

ExportOutput::~ExportOutput()
{
    file_.close();
    if (!pending_.isEmpty())
        ::unlink(pending_.bytes().constData());
}

bool ExportOutput::isStandardOutput() const
{
    return path_.bytes() == "-";
}

void ExportOutput::fail(int error)
{
    throw EKwirdelError(QStringLiteral("Cannot write the export: %1").arg(SystemReason(error)));
}

void ExportOutput::openReplacement(const SystemPath &target)
{
    const std::optional<struct stat> existing = StatusOf(target);
    for (int attempt = 0; attempt < 100 && !fd_.valid(); ++attempt) {
        const SystemPath candidate = SystemPath::FromBytes(target.bytes() + RandomSuffix());
        fd_ = OpenFile(candidate, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd_.valid())
            pending_ = candidate;
        else if (errno != EEXIST)
            break;
    }
    if (!fd_.valid())
        throw EKwirdelError(QStringLiteral("Cannot write %1: %2").arg(path_.shown(), SystemReason(errno)));
    // The file it replaces keeps its permission bits; a new one has the umask's.
    if (existing && ::fchmod(fd_.get(), existing->st_mode & 07777) != 0)
        throw EKwirdelError(QStringLiteral("Cannot write %1: %2").arg(path_.shown(), SystemReason(errno)));
    target_ = target;
}

void ExportOutput::open()
{
    int fd = -1;
    if (isStandardOutput()) {
        // Whatever the stream holds goes first, and its failure is the export's.
        if (std::fflush(standardOutput_) != 0)
            fail(errno);
        fd = ::fileno(standardOutput_);
        if (fd < 0)
            throw EKwirdelError(QStringLiteral("Cannot write to the standard output."));
    } else {
        if (path_.isEmpty())
            throw EKwirdelError(QStringLiteral("Cannot write the export: the output file has no name."));
        const std::optional<struct stat> status = StatusOf(path_);
        if (status && !S_ISREG(status->st_mode)) {
            // A device or a pipe cannot be replaced: it is written where it is.
            fd_ = OpenFile(path_, O_WRONLY | O_NOCTTY);
            if (!fd_.valid())
                throw EKwirdelError(
                    QStringLiteral("Cannot write %1: %2").arg(path_.shown(), SystemReason(errno)));
        } else {
            // Through a link the file it leads to is replaced, and the link stays.
            const SystemPath real = status ? RealPath(path_) : SystemPath();
            openReplacement(real.isEmpty() ? path_ : real);
        }
        fd = fd_.get();
    }
    if (!file_.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        throw EKwirdelError(QStringLiteral("Cannot write %1: %2").arg(path_.shown(), file_.errorString()));
}

void ExportOutput::commit()
{
    file_.close();
    if (isStandardOutput()) {
        // A copy is closed to hear what the file system kept back until a close (NFS tells of a
        // full disk only then); the standard output itself stays open.
        FileDescriptor copy(::fcntl(::fileno(standardOutput_), F_DUPFD_CLOEXEC, 0));
        if (!copy.valid())
            fail(errno);
        if (const int error = copy.close())
            fail(error);
        return;
    }
    if (!target_.isEmpty() && ::fsync(fd_.get()) != 0)
        fail(errno);
    if (const int error = fd_.close())
        fail(error);
    if (target_.isEmpty())
        return;
    if (::rename(pending_.bytes().constData(), target_.bytes().constData()) != 0)
        fail(errno);
    pending_ = SystemPath();
}
