#include "app/HelpWindow.h"

#include "app/Application.h"
#include "common/Errors.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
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
        // A window of its own, gone with its owner or when closed. Its Close button (and Escape)
        // closes it where no window manager gives it a title bar.
        auto *window = new QWidget(owner, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QStringLiteral("Kwirdel - help"));
        viewer = new QTextBrowser(window);
        viewer->setOpenExternalLinks(true);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
        QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QWidget::close);
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
        QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
        auto *layout = new QVBoxLayout(window);
        layout->addWidget(viewer);
        layout->addWidget(buttons);
        window->setGeometry(ViewerGeometry(owner));
    }
    viewer->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    QWidget *window = viewer->window();
    window->show();
    window->raise();
    window->activateWindow();
    return viewer;
}
