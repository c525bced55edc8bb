/*
 * Draws a bar over itself on one terminal line. Timing counts from construction, and finish or the
 * destructor wipes the line, which has to happen before other text goes to that terminal.
 */
#include "tools/import/ProgressBar.h"

#include <unistd.h>

#include <algorithm>

namespace {
constexpr qint64 kQuietStartMs = 500; // shorter runs show no bar at all
constexpr qint64 kRedrawMs = 100;
} // namespace

bool IsTerminal(std::FILE *stream)
{
    return isatty(fileno(stream)) != 0;
}

ProgressBar::ProgressBar(QString label, bool enabled, std::FILE *stream)
    : label_(std::move(label)), enabled_(enabled), stream_(stream)
{
    started_.start();
}

ProgressBar::~ProgressBar()
{
    finish();
}

QString ProgressBar::render(const QString &label, qint64 done, qint64 total, int width)
{
    // A total of zero counts as complete. Both results round down: 1 of 4 fills 7 of 30 cells and
    // shows 25%.
    const double fraction = total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 1.0;
    const int filled = int(fraction * width);
    return QStringLiteral("%1 [%2%3] %4%")
        .arg(label, QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char('.')))
        .arg(int(fraction * 100), 3);
}

void ProgressBar::update(qint64 done, qint64 total)
{
    if (!enabled_)
        return;
    const qint64 now = started_.elapsed();
    // Reaching the total skips the redraw gap, so the last state is shown, but not the starting
    // delay.
    if (now < kQuietStartMs || (lastDraw_ >= 0 && now - lastDraw_ < kRedrawMs && done < total))
        return;
    lastDraw_ = now;
    drawn_ = true;
    std::fprintf(stream_, "\r%s", render(label_, done, total).toLocal8Bit().constData());
    std::fflush(stream_);
}

void ProgressBar::finish()
{
    // Makes a second call, such as the destructor's, do nothing.
    if (!drawn_)
        return;
    drawn_ = false;
    std::fprintf(stream_, "\r\033[K");
    std::fflush(stream_);
}
