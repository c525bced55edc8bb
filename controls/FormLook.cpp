/*
 * Shared look and key handling for borderless windows: fixed fonts and colours, a picture laid
 * over a window of fixed size, and a test for the answer keys.
 */
#include "controls/FormLook.h"

#include "controls/Art.h"

#include <QKeyEvent>
#include <QLabel>
#include <QSize>
#include <QWidget>

QFont ArialPixels(int pixels, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QColor InputColor()
{
    return QColor(255, 255, 144);
}

QLabel *AddBackground(QWidget *form, const QString &picture, const QSize &size)
{
    form->setFixedSize(size);
    auto *image = new QLabel(form);
    image->setGeometry(0, 0, size.width(), size.height());
    image->setPixmap(ArtPixmap(picture));
    return image;
}

// On true the caller must skip the base class's handling; on false the event is untouched and can
// be passed on.
bool SwallowAnswerKeys(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return true;
    default:
        return false;
    }
}
