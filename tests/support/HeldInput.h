#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A pipe named in a folder: an import that reads it waits until the test lets it go on.
class HeldInput {
public:
    explicit HeldInput(QString path) : path_(std::move(path))
    {
        EXPECT_EQ(mkfifo(QFile::encodeName(path_).constData(), 0600), 0) << std::strerror(errno);
    }
    ~HeldInput()
    {
        if (fd_ >= 0)
            close(fd_);
        QFile::remove(path_);
    }
    HeldInput(const HeldInput &) = delete;
    HeldInput &operator=(const HeldInput &) = delete;

    // Waits until the import has opened the pipe for reading; false when it never did.
    bool opened()
    {
        const QDeadlineTimer deadline(5000);
        while ((fd_ = open(QFile::encodeName(path_).constData(), O_WRONLY | O_NONBLOCK)) < 0 &&
               errno == ENXIO && !deadline.hasExpired())
            QThread::msleep(5);
        return fd_ >= 0;
    }

    // Writes the text and ends the input.
    bool release(const QByteArray &text)
    {
        const bool written = fd_ >= 0 && write(fd_, text.constData(), size_t(text.size())) == text.size();
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
        return written;
    }

private:
    QString path_;
    int fd_ = -1;
};
