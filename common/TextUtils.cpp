#include "common/TextUtils.h"

#include <QCoreApplication>

QString AppDir()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

void PumpMessages()
{
    QCoreApplication::processEvents();
}
