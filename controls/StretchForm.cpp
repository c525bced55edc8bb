/*
 * Lets a window with a background picture grow while most of the drawing keeps its scale.
 * StretchPieces cuts the picture at chosen one-pixel lines and pairs each source rectangle with
 * its target; TStretchPicture draws these pairs. TStretchForm records a control's designed
 * geometry in follow(), and when its event filter sees the form resize, arrange() works out the
 * new geometry from it. The picture and the size grip are followers like the other controls, so
 * one path moves them all.
 */
#include "controls/StretchForm.h"

#include "controls/Art.h"

#include <QEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QWidget>

#include <cmath>

namespace {

// Splits [0, length) at the stretch lines, each drawn `extra / lines` wider (the remainder to
// the first ones): pairs of source span and target span.
QList<std::pair<std::pair<int, int>, std::pair<int, int>>> Spans(int length, QList<int> lines, int extra)
{
    // Sorted, distinct and in range, since the walk below only moves forward and the number of
    // lines divides the extra room.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    lines.removeIf([length](int line) { return line < 0 || line >= length; });
    QList<std::pair<std::pair<int, int>, std::pair<int, int>>> spans;
    if (extra <= 0 || lines.isEmpty()) {
        spans.append({{0, length}, {0, length}});
        return spans;
    }
    int from = 0;
    int to = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int line = lines.at(i);
        if (line > from) {
            spans.append({{from, line - from}, {to, line - from}});
            to += line - from;
        }
        const int grown = 1 + int(extra / lines.size()) + (i < extra % lines.size() ? 1 : 0);
        spans.append({{line, 1}, {to, grown}});
        to += grown;
        from = line + 1;
    }
    if (from < length)
        spans.append({{from, length - from}, {to, length - from}});
    return spans;
}

} // namespace

QList<std::pair<QRect, QRect>> StretchPieces(const QSize &design, const QSize &size, int stretchRow,
                                             const QList<TStretchBand> &bands)
{
    const int extraWidth = std::max(0, size.width() - design.width());
    const int extraHeight = std::max(0, size.height() - design.height());
    QList<std::pair<QRect, QRect>> pieces;
    for (qsizetype b = 0; b < bands.size(); ++b) {
        const int top = std::max(0, bands.at(b).top);
        // A band ends where the next one starts, so bands must be listed from the top down; one
        // left with no rows is skipped.
        const int bottom =
            b + 1 < bands.size() ? std::min(bands.at(b + 1).top, design.height()) : design.height();
        if (bottom <= top)
            continue;
        // The rows of this band, and where they go: only the stretch row grows.
        QList<int> rows;
        if (stretchRow >= top && stretchRow < bottom)
            rows.append(stretchRow - top);
        // Bands wholly below the stretch row move down by all the extra height. With stretch row
        // 60, a band from 50 to 79 and 30 extra rows, row 60 covers 60 to 90 and the next band
        // starts at 110.
        const int shift = stretchRow < top ? extraHeight : 0;
        for (const auto &[sy, ty] : Spans(bottom - top, rows, extraHeight)) {
            for (const auto &[sx, tx] : Spans(design.width(), bands.at(b).columns, extraWidth)) {
                pieces.append({QRect(sx.first, top + sy.first, sx.second, sy.second),
                               QRect(tx.first, top + shift + ty.first, tx.second, ty.second)});
            }
        }
    }
    return pieces;
}

TStretchPicture::TStretchPicture(const QPixmap &picture, int stretchRow, const QList<TStretchBand> &bands,
                                 QWidget *parent)
    : QLabel(parent), picture_(picture), stretchRow_(stretchRow), bands_(bands)
{
    setPixmap(picture);
}

void TStretchPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal ratio = picture_.devicePixelRatio();
    // The pieces are worked out in logical units and the source is scaled back to the picture's
    // own pixels: a 400-pixel picture at ratio 2 is 200 units wide.
    const QSize design = (QSizeF(picture_.size()) / ratio).toSize();
    for (const auto &[source, target] : StretchPieces(design, size(), stretchRow_, bands_)) {
        const QRectF from(source.x() * ratio, source.y() * ratio, source.width() * ratio,
                          source.height() * ratio);
        p.drawPixmap(QRectF(target), picture_, from);
    }
}

TStretchForm::TStretchForm(QWidget *form, const QString &picture, const QSize &design, int stretchRow,
                           const QList<TStretchBand> &bands)
    : QObject(form), form_(form), design_(design)
{
    form->setMinimumSize(design);
    // Lifts a fixed size set earlier, which would keep the form from growing.
    form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    form->resize(design);
    background_ = new TStretchPicture(ArtPixmap(picture), stretchRow, bands, form);
    background_->setGeometry(0, 0, design.width(), design.height());
    follow(background_, {0, 0, 1, 1});
    grip_ = new QSizeGrip(form);
    grip_->setObjectName(QStringLiteral("sizeGrip"));
    const QSize gripSize = grip_->sizeHint().expandedTo(QSize(16, 16));
    grip_->setGeometry(design.width() - gripSize.width(), design.height() - gripSize.height(),
                       gripSize.width(), gripSize.height());
    follow(grip_, {1, 1, 0, 0});
    form->installEventFilter(this);
}

// Call it while the form has its designed size: arrange() adds the whole extra room to the
// geometry stored here, so one taken from an enlarged form would get it twice.
void TStretchForm::follow(QWidget *control, const TFollow &how)
{
    followers_.append({control, control->geometry(), how});
    arrange();
}

void TStretchForm::arrange()
{
    const int extraWidth = std::max(0, form_->width() - design_.width());
    const int extraHeight = std::max(0, form_->height() - design_.height());
    const auto part = [](int extra, qreal fraction) { return int(std::lround(extra * fraction)); };
    for (const Follower &f : std::as_const(followers_)) {
        if (!f.control)
            continue;
        // Counted from the designed geometry, not the present one, so rounding does not build up
        // over many resizes; a fraction of 0.5 with 15 extra pixels adds 8.
        f.control->setGeometry(f.designed.x() + part(extraWidth, f.how.left),
                               f.designed.y() + part(extraHeight, f.how.top),
                               f.designed.width() + part(extraWidth, f.how.width),
                               f.designed.height() + part(extraHeight, f.how.height));
    }
    // The grip is still null while the constructor adds the background; later this lifts it above
    // controls created after it.
    if (grip_)
        grip_->raise();
}

bool TStretchForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == form_ && event->type() == QEvent::Resize)
        arrange();
    return QObject::eventFilter(watched, event);
}
