/*
 * Opens a zip held in memory and unpacks the single file in it, with libzip doing the reading. The
 * constructor wraps the bytes in a libzip source and opens the archive on it. onlyFile then picks
 * the one entry that counts, checks its stated size and reads it whole. Failures in either step
 * leave as EKwirdelError, and the handles are freed by their owners on the way out.
 */
#include "tools/import/ZipArchive.h"

#include "common/Errors.h"

#include <zip.h>

#include <utility>

namespace {

struct SourceFree {
    void operator()(zip_source_t *source) const noexcept { zip_source_free(source); }
};

struct FileClose {
    void operator()(zip_file_t *file) const noexcept { zip_fclose(file); }
};

// libzip's error, freed once its message is taken.
class ZipError {
public:
    ZipError() { zip_error_init(&error_); }
    ~ZipError() { zip_error_fini(&error_); }
    ZipError(const ZipError &) = delete;
    ZipError &operator=(const ZipError &) = delete;
    zip_error_t *get() { return &error_; }
    QString message() { return QString::fromLocal8Bit(zip_error_strerror(&error_)); }

private:
    zip_error_t error_;
};

} // namespace

void ZipArchive::Discard::operator()(zip *archive) const noexcept
{
    zip_discard(archive);
}

ZipArchive::ZipArchive(QByteArray bytes) : bytes_(std::move(bytes))
{
    ZipError error;
    // The 0 tells libzip not to free the buffer, and it doesn't copy it either, so bytes_ must
    // stay unchanged while the archive is open. It is declared before archive_ and so destroyed
    // after it.
    std::unique_ptr<zip_source_t, SourceFree> source(
        zip_source_buffer_create(bytes_.constData(), zip_uint64_t(bytes_.size()), 0, error.get()));
    if (!source)
        throw EKwirdelError(error.message());
    archive_.reset(zip_open_from_source(source.get(), ZIP_RDONLY, error.get()));
    if (!archive_)
        throw EKwirdelError(error.message());
    // The archive owns its source from now on.
    static_cast<void>(source.release());
}

ZipArchive::~ZipArchive() = default;

bool ZipArchive::LooksLikeZip(QByteArrayView start)
{
    // An archive without entries starts with a different signature and gives false here.
    return start.startsWith("PK\x03\x04");
}

QByteArray ZipArchive::onlyFile(qint64 maxSize) const
{
    const zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
    zip_int64_t only = -1;
    int files = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(archive_.get(), zip_uint64_t(i), 0);
        const QByteArrayView n(name ? name : "");
        // Folders, and the resource forks some archivers add beside each file.
        if (n.endsWith('/') || n.startsWith("__MACOSX/"))
            continue;
        // With entries "a/", "a/x.xd" and "__MACOSX/a/._x.xd", files ends at 1 and only at 1, the
        // index of "a/x.xd".
        ++files;
        only = i;
    }
    if (files != 1)
        throw EKwirdelError(QStringLiteral("the archive holds %1 files, not one").arg(files));
    zip_stat_t status;
    zip_stat_init(&status);
    if (zip_stat_index(archive_.get(), zip_uint64_t(only), 0, &status) != 0)
        throw EKwirdelError(QString::fromLocal8Bit(zip_strerror(archive_.get())));
    // Checked before the buffer is allocated, so a huge stated size costs no memory. An entry that
    // states no size is refused too.
    if ((status.valid & ZIP_STAT_SIZE) == 0 || status.size > zip_uint64_t(maxSize))
        throw EKwirdelError(QStringLiteral("its file is larger than %1 bytes").arg(maxSize));
    const std::unique_ptr<zip_file_t, FileClose> file(zip_fopen_index(archive_.get(), zip_uint64_t(only), 0));
    if (!file)
        throw EKwirdelError(QString::fromLocal8Bit(zip_strerror(archive_.get())));
    QByteArray data(qsizetype(status.size), Qt::Uninitialized);
    qsizetype got = 0;
    // One zip_fread may return fewer bytes than asked for.
    while (got < data.size()) {
        const zip_int64_t n = zip_fread(file.get(), data.data() + got, zip_uint64_t(data.size() - got));
        if (n < 0)
            throw EKwirdelError(QString::fromLocal8Bit(zip_file_strerror(file.get())));
        if (n == 0)
            break;
        got += qsizetype(n);
    }
    if (got != data.size())
        throw EKwirdelError(
            QStringLiteral("its file ends after %1 of its %2 bytes").arg(got).arg(data.size()));
    return data;
}
