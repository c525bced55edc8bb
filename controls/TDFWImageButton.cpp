/*
 * A button drawn wholly from two pictures, the upper one also giving its size. Hint and shortcut
 * may be set in either order, as each setter rebuilds the tooltip from both.
 */
#include "controls/TDFWImageButton.h"

#include "controls/Art.h"
#include "controls/Hints.h"

#include <QPainter>

TDFWImageButton::TDFWImageButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void TDFWImageButton::setPictures(const QPixmap &up, const QPixmap &down)
{
    up_ = up;
    down_ = down;
    if (!up_.isNull())
        resize(up_.deviceIndependentSize().toSize());
    update();
}

void TDFWImageButton::loadFaces(const QString &base)
{
    setPictures(ArtPixmap(base + QStringLiteral("_up.png")), ArtPixmap(base + QStringLiteral("_down.png")));
}

void TDFWImageButton::setHint(const QString &hint)
{
    hint_ = hint;
    updateToolTip();
}

void TDFWImageButton::setHintShortcut(const QKeySequence &shortcut)
{
    shortcut_ = shortcut;
    updateToolTip();
}

void TDFWImageButton::updateToolTip()
{
    setToolTip(HintText(hint_, shortcut_));
}

QSize TDFWImageButton::sizeHint() const
{
    // In logical units: a 150 by 50 picture at pixel ratio 2 gives 75 by 25.
    return up_.isNull() ? QSize(75, 25) : up_.deviceIndependentSize().toSize();
}

void TDFWImageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Without a pressed picture the normal one stays; the face is scaled to the button's present
    // size.
    const QPixmap &face = isDown() && !down_.isNull() ? down_ : up_;
    if (!face.isNull())
        painter.drawPixmap(rect(), face);
}
