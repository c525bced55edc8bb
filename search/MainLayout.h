#pragma once

#include <QRect>
#include <QString>

class QAbstractItemModel;
class QComboBox;
class QFrame;
class QLabel;
class QObject;
class QTableView;
class QWidget;
class TCharLed;
class TDFWImageButton;

// The main window's controls as its pixel layout gives them: each made on `parent` at its place,
// in its font and colours.

QFrame *MakeInputFrame(QWidget *parent, int left);
QLabel *MakeCaption(QWidget *parent, const QString &text, const QRect &geometry);
// An editable input with a history list, typing limited to `maxLength`; its keys go through
// `keys` first (the window's completion and upper-casing).
QComboBox *MakeHistoryInput(QWidget *parent, const QRect &geometry, int maxLength, QObject *keys);
TCharLed *MakeLengthDigit(QWidget *parent, int left);
// The result grid over `model`: rows of fixed height, titles that sort, a tooltip for a cell
// whose text does not fit.
QTableView *MakeResultGrid(QWidget *parent, QAbstractItemModel *model);
TDFWImageButton *MakeButton(QWidget *parent, const QString &faces, const QString &hint, int left);
// The count of the rows shown, on the right of the band below the buttons.
QLabel *MakeFoundLabel(QWidget *parent);
// The active mode's syntax in one line, on the left of that band; hidden at first.
QLabel *MakeModeHint(QWidget *parent);
