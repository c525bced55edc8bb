#include "app/HelpWindow.h"

#include "app/Application.h"
#include "common/Errors.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

namespace {

QPointer<QTextBrowser> viewer;

// The size the page reads well at, within the screen's available area.
QRect ViewerGeometry(const QWidget *owner)
{
    const QScreen *screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    QRect frame(0, 0, std::min(800, area.width()), std::min(720, area.height()));
    frame.moveCenter(area.center());
    return frame;
}

} // namespace

QTextBrowser *ShowHelpPage(QWidget *owner, const QString &file)
{
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable()) {
        ShowException(EKwirdelError(QStringLiteral("The help page is missing: %1").arg(file)));
        return nullptr;
    }
    if (!viewer) {
        // A window of its own, gone with its owner.
        viewer = new QTextBrowser(owner);
        viewer->setWindowFlag(Qt::Window);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->setOpenExternalLinks(true);
        viewer->setWindowTitle(QStringLiteral("Kwirdel - help"));
        viewer->setGeometry(ViewerGeometry(owner));
    }
    viewer->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}
