#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QLineEdit;
class QMenu;
class QWidget;

// The Edit submenu of a window's popup menu: Copy (Ctrl+C), Paste (Ctrl+V), a separator and
// Cut (Ctrl+X), acting on the focused line edit (an editable combo box's edit included) and
// disabled otherwise; Copy and Cut need a selection, Paste needs text on the clipboard.
class ClipboardActions : public QObject {
    Q_OBJECT
public:
    explicit ClipboardActions(QWidget *window);
    QMenu *addEditMenu(QMenu *popup); // adds "&Edit" with the three entries; returns it
    void updateEnabled();             // called when the popup opens
    QAction *copyAction() const;
    QAction *pasteAction() const;
    QAction *cutAction() const;
    // The line edit the actions act on now, or null.
    QLineEdit *target() const;

private:
    QWidget *window_;
    QAction *copy_;
    QAction *paste_;
    QAction *cut_;
};

// The flat style of the popup menus: Tahoma 14 px, system colours, a 24-pixel icon column.
void ApplyFlatMenuStyle(QMenu *menu);
