#pragma once

#include <QColor>
#include <QFont>

class QKeyEvent;
class QLabel;
class QSize;
class QString;
class QWidget;

// What every borderless window shares in its look and its keys.

// Arial at a pixel size: the windows are laid out in pixels, so their fonts are too.
[[nodiscard]] QFont ArialPixels(int pixels, bool bold = false);
// The pale yellow behind the fields the user types into and the grids of words.
[[nodiscard]] QColor InputColor();
// Fixes form to size and lays the picture (an art name, see Art.h) over the whole of it. Call it
// before creating the other controls: the first child lies beneath them all.
QLabel *AddBackground(QWidget *form, const QString &picture, const QSize &size);
// Takes Enter, Return and Escape and says so: these windows answer only through their buttons,
// where QDialog would take the keys as accept and reject.
bool SwallowAnswerKeys(QKeyEvent *event);
