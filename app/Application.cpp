/*
 * Passes event delivery through a try block, so that an exception leaving a handler turns into an
 * error box and the event loop carries on. ShowException drops EAbort and lets ErrorBoxText finish
 * the message.
 */
#include "app/Application.h"

#include "common/Errors.h"
#include "controls/Hints.h"

#include <QMessageBox>

namespace {
const QString AppTitle = QStringLiteral("Kwirdel");
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("kwirdel"));
    setApplicationDisplayName(AppTitle);
    ApplyHintSettings(*this);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ShowException(error);
    } catch (...) {
        ShowException(std::runtime_error("Unknown error"));
    }
    // Reached only after an exception: the event then counts as not handled.
    return false;
}

QString ErrorBoxText(const QString &message)
{
    // "Disk full" becomes "Disk full.", while "Stop!" stays, as "!" sorts below ".". The empty
    // test must come first, since back() needs a character.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void ShowException(const std::exception &error)
{
    if (dynamic_cast<const EAbort *>(&error))
        return;
    QMessageBox box(QMessageBox::Critical, AppTitle, ErrorBoxText(QString::fromUtf8(error.what())),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}
