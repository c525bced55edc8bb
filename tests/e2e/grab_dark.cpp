// Counts the dark pixels of a rectangle of an X window, so a script can tell text from an empty
// area. Usage: grab_dark <window id> <x> <y> <width> <height>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: grab_dark <window id> <x> <y> <width> <height>\n");
        return 2;
    }
    const WId window = WId(QByteArray(argv[1]).toULongLong(nullptr, 0));
    const int x = atoi(argv[2]), y = atoi(argv[3]), w = atoi(argv[4]), h = atoi(argv[5]);
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(window, x, y, w, h).toImage();
    if (image.isNull() || image.width() != w || image.height() != h) {
        std::fprintf(stderr, "grab_dark: cannot grab the window\n");
        return 1;
    }
    long dark = 0;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            dark += qGray(image.pixel(col, row)) < 96;
    std::printf("%ld\n", dark);
    return 0;
}
