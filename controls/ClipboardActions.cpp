/*
 * Gives a window copy, paste and cut actions that work on whichever line edit has its focus. The
 * actions start disabled, and updateEnabled sets their state each time a popup passed to
 * addEditMenu is about to open. Both it and the triggered handlers ask target() afresh, so no
 * pointer to an edit is kept that could outlive the widget.
 */
#include "controls/ClipboardActions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QWidget>

namespace {

QAction *makeAction(QObject *owner, const QString &text, const QKeySequence &key, const QString &hint)
{
    auto *action = new QAction(text, owner);
    action->setShortcut(key);
    // The shortcut answers only while the focus is in a widget the action was added to, or in a
    // child of it.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // "short|long": the short part is the hint, the long one the status text.
    action->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
    action->setStatusTip(hint.section(QLatin1Char('|'), 1));
    // A disabled action does not answer its shortcut either.
    action->setEnabled(false);
    return action;
}

bool clipboardHasText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // A clipboard can offer a text format whose text is empty, so hasText() alone is not enough to
    // allow pasting.
    return data && data->hasText() && !data->text().isEmpty();
}

} // namespace

ClipboardActions::ClipboardActions(QWidget *window)
    : QObject(window), window_(window),
      copy_(makeAction(this, tr("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C),
                       QStringLiteral("Copy|Copies the selection and puts it on the Clipboard"))),
      paste_(makeAction(this, tr("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
                        QStringLiteral("Paste|Inserts Clipboard contents"))),
      cut_(makeAction(this, tr("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X),
                      QStringLiteral("Cut|Cuts the selection and puts it on the Clipboard")))
{
    connect(copy_, &QAction::triggered, this, [this] {
        if (QLineEdit *edit = target())
            edit->copy();
    });
    connect(paste_, &QAction::triggered, this, [this] {
        if (QLineEdit *edit = target())
            edit->paste();
    });
    connect(cut_, &QAction::triggered, this, [this] {
        if (QLineEdit *edit = target())
            edit->cut();
    });
}

QLineEdit *ClipboardActions::target() const
{
    // The window's own focus child: an open popup menu does not change it.
    QWidget *focus = window_->focusWidget();
    if (!focus)
        return nullptr;
    if (auto *edit = qobject_cast<QLineEdit *>(focus))
        return edit;
    // An editable combo box is the focus proxy of its inner edit, so the focus widget is the combo
    // and the edit has to be fetched from it. One that is not editable has no text to act on.
    if (auto *combo = qobject_cast<QComboBox *>(focus))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    return nullptr;
}

QMenu *ClipboardActions::addEditMenu(QMenu *popup)
{
    QMenu *edit = popup->addMenu(tr("&Edit"));
    edit->addAction(copy_);
    edit->addAction(paste_);
    edit->addSeparator();
    edit->addAction(cut_);
    // Tied to the outer popup, not the submenu, so the states are settled before the Edit entry
    // can be opened. Several popups may be given; they share the same three actions.
    connect(popup, &QMenu::aboutToShow, this, &ClipboardActions::updateEnabled);
    return edit;
}

void ClipboardActions::updateEnabled()
{
    QLineEdit *edit = target();
    const bool selection = edit && edit->hasSelectedText();
    // Copying needs a selection in plain sight: with any echo mode but Normal, such as a password
    // field, the hidden text must not reach the clipboard. Cut follows the same rule and also
    // needs an edit that can be changed.
    copy_->setEnabled(selection && edit->echoMode() == QLineEdit::Normal);
    cut_->setEnabled(selection && !edit->isReadOnly() && edit->echoMode() == QLineEdit::Normal);
    // Pasting needs no selection and reveals nothing, so the echo mode does not matter here.
    paste_->setEnabled(edit && !edit->isReadOnly() && clipboardHasText());
}

QAction *ClipboardActions::copyAction() const
{
    return copy_;
}

QAction *ClipboardActions::pasteAction() const
{
    return paste_;
}

QAction *ClipboardActions::cutAction() const
{
    return cut_;
}

void ApplyFlatMenuStyle(QMenu *menu)
{
    // Colours come from palette roles, so the menu follows the palette in force. The left padding
    // of 30 pixels keeps the text clear of the icon and indicator, which end at 4 + 16 = 20.
    menu->setStyleSheet(QStringLiteral(
        "QMenu { font-family: Tahoma; font-size: 14px; background-color: palette(base);"
        " color: palette(text); border: 1px solid palette(mid); padding: 1px; }"
        "QMenu::item { padding: 4px 24px 4px 30px; background-color: transparent; }"
        "QMenu::item:selected { background-color: palette(highlight); color: palette(highlighted-text); }"
        "QMenu::item:disabled { color: palette(mid); }"
        "QMenu::icon { left: 4px; width: 16px; }"
        "QMenu::indicator { left: 4px; width: 16px; height: 16px; }"
        "QMenu::separator { height: 1px; background: palette(mid); margin: 3px 2px 3px 28px; }"
        "QMenu::right-arrow { right: 6px; }"));
}
