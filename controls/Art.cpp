#include "controls/Art.h"

#include <QFile>

static void initArtResources()
{
    // The art lives in a static library: its resources must be registered by hand.
    Q_INIT_RESOURCE(art);
}

QPixmap ArtPixmap(const QString &name)
{
    static const bool registered = (initArtResources(), true);
    (void)registered;
    return QPixmap(QStringLiteral(":/art/") + name);
}
