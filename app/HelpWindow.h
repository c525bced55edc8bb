#pragma once

#include <QString>

class QTextBrowser;
class QWidget;

// The help page in the program's own viewer: one window with a Close button, brought to the
// front when it is open already, showing the page as it is (its links to other sites go to the desktop's
// handler). It needs no browser or launcher, and shows the page whatever the desktop can open. A page that is
// missing or cannot be read gets an error box naming the file and no window. Returns the page's
// browser in the window, or null when there is no page.
QTextBrowser *ShowHelpPage(QWidget *owner, const QString &file);
