#pragma once

#include <QLabel>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>

class QSizeGrip;

// A horizontal band of a background picture, from its top row down to the next band's top, and
// the columns of the band that take the window's extra width (shared out evenly). Each column
// must cross only what looks the same along a row, as the inside of a frame does.
struct TStretchBand {
    int top = 0;
    QList<int> columns;
};

// Where the pixels of a picture drawn at its designed size go when it is drawn larger: the
// picture is cut at the stretch row and at the bands' columns, and those one-pixel lines are
// drawn as wide (or as tall) as the extra room. Each pair is a source rectangle of the picture
// and the rectangle it is drawn to. A size smaller than the picture draws it as it is.
QList<std::pair<QRect, QRect>> StretchPieces(const QSize &design, const QSize &size, int stretchRow,
                                             const QList<TStretchBand> &bands);

// How a control follows the window's extra room: fractions of the extra width and height added
// to its designed left, top, width and height.
struct TFollow {
    qreal left = 0;
    qreal top = 0;
    qreal width = 0;
    qreal height = 0;
};

// The background picture of a window that the user can make larger: drawn in stretched pieces.
class TStretchPicture : public QLabel {
    Q_OBJECT
public:
    TStretchPicture(const QPixmap &picture, int stretchRow, const QList<TStretchBand> &bands,
                    QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap picture_;
    int stretchRow_;
    QList<TStretchBand> bands_;
};

// Makes a borderless window larger with a size grip in its lower right corner, never smaller than
// its designed size: the background picture stretches and the controls follow as they were told.
class TStretchForm : public QObject {
    Q_OBJECT
public:
    // Lays the picture (an art name, see Art.h) over the whole form at its designed size. Call it
    // before creating the other controls: the picture lies beneath them all.
    TStretchForm(QWidget *form, const QString &picture, const QSize &design, int stretchRow,
                 const QList<TStretchBand> &bands);

    QLabel *background() const { return background_; }
    QSizeGrip *grip() const { return grip_; }
    QSize designSize() const { return design_; }
    // The control's geometry now is its designed one; from now on it follows the extra room.
    void follow(QWidget *control, const TFollow &how);
    // Puts every control where the form's present size wants it (done at every resize).
    void arrange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Follower {
        QPointer<QWidget> control;
        QRect designed;
        TFollow how;
    };
    QWidget *form_;
    QSize design_;
    TStretchPicture *background_ = nullptr;
    QSizeGrip *grip_ = nullptr;
    QList<Follower> followers_;
};
