#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

// A one-line progress bar on a terminal. It appears only when the work takes more than a
// moment and redraws a few times a second at most.
class ProgressBar {
public:
    ProgressBar(QString label, bool enabled, std::FILE *stream = stderr);
    ~ProgressBar();
    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;

    void update(qint64 done, qint64 total);
    void finish(); // clears the line when one was drawn

    // The text of the bar, without the carriage return; width counts the bar's cells.
    static QString render(const QString &label, qint64 done, qint64 total, int width = 30);

private:
    QString label_;
    bool enabled_;
    std::FILE *stream_;
    QElapsedTimer started_;
    qint64 lastDraw_ = -1;
    bool drawn_ = false;
};

// True when the stream is a terminal.
bool IsTerminal(std::FILE *stream);
