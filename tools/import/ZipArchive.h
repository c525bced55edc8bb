#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

struct zip; // libzip's archive

// A zip archive read from bytes in memory, through libzip; closed by its owner.
class ZipArchive {
public:
    // Throws EKwirdelError with libzip's reason when the bytes are no archive it can read.
    explicit ZipArchive(QByteArray bytes);
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;
    ~ZipArchive();

    // True when the bytes start as a zip archive's first member does.
    static bool LooksLikeZip(QByteArrayView start);

    // The bytes of the archive's one file (folders aside); throws EKwirdelError with the reason
    // when it holds none or several, or one larger than maxSize, or one that cannot be read.
    QByteArray onlyFile(qint64 maxSize) const;

private:
    struct Discard {
        void operator()(zip *archive) const noexcept;
    };
    QByteArray bytes_; // what the archive reads, kept while it is open
    std::unique_ptr<zip, Discard> archive_;
};
