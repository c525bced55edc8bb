// Paints every window background (JPEG) and button face (PNG, up and pressed) of the program,
// and the resource list that compiles them in. Run: kwirdel-art <output folder>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cstdio>

namespace {

const QColor PanelTop(0x2F, 0xA0, 0x44);
const QColor PanelBottom(0x14, 0x6B, 0x28);
const QColor Light(0xA8, 0xF0, 0xA8);
const QColor Dark(0x06, 0x30, 0x10);
const QColor Yellow(0xFF, 0xE8, 0x30);
const QColor SlotFill(0x0C, 0x3C, 0x16);

QFont arial(int pixels, bool bold = true, bool italic = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// A bevel of the given width inside r: light top/left and dark bottom/right when raised.
void bevel(QPainter &p, const QRect &r, int width, bool raised, QColor light = Light, QColor dark = Dark)
{
    if (!raised)
        std::swap(light, dark);
    for (int i = 0; i < width; ++i) {
        const QRect b = r.adjusted(i, i, -i - 1, -i - 1);
        const int fade = 100 + i * 25; // softer towards the inside
        p.setPen(light.darker(fade));
        p.drawLine(b.topLeft(), b.topRight() - QPoint(1, 0));
        p.drawLine(b.topLeft(), b.bottomLeft() - QPoint(0, 1));
        p.setPen(dark.lighter(fade));
        p.drawLine(b.bottomLeft(), b.bottomRight());
        p.drawLine(b.topRight(), b.bottomRight());
    }
}

// The green panel that fills a whole window, with a fine texture and a bevelled rim.
void panel(QPainter &p, const QSize &size)
{
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, PanelTop);
    fill.setColorAt(1, PanelBottom);
    p.fillRect(QRect(QPoint(0, 0), size), fill);
    // Faint diagonal lines give the surface some grain without drawing attention.
    p.save();
    p.setPen(QColor(255, 255, 255, 10));
    for (int x = -size.height(); x < size.width(); x += 6)
        p.drawLine(x, 0, x + size.height(), size.height());
    p.restore();
    const QRect all(QPoint(0, 0), size);
    p.setPen(Qt::black);
    p.drawRect(all.adjusted(0, 0, -1, -1));
    bevel(p, all.adjusted(1, 1, -1, -1), 4, true);
}

// A sunken slot around r (r is the control's own rectangle): a dark well with a 3-pixel bevel.
void slot(QPainter &p, const QRect &r, const QColor &fill = SlotFill)
{
    const QRect outer = r.adjusted(-4, -4, 4, 4);
    p.fillRect(outer, fill);
    bevel(p, outer, 3, false);
    p.setPen(Qt::black);
    p.drawRect(r.adjusted(-1, -1, 0, 0));
}

// A sunken frame: an engraved line pair around r, the inside slightly darker than the panel.
void sunkenFrame(QPainter &p, const QRect &r)
{
    p.fillRect(r.adjusted(2, 2, -2, -2), QColor(0, 0, 0, 40));
    bevel(p, r, 2, false);
}

void raisedFrame(QPainter &p, const QRect &r)
{
    p.fillRect(r.adjusted(2, 2, -2, -2), QColor(255, 255, 255, 22));
    bevel(p, r, 2, true);
}

// Text with a dark drop shadow, for titles on the green panel.
void shadowText(QPainter &p, const QRect &r, int flags, const QString &text, const QFont &font,
                const QColor &color = Yellow)
{
    p.setFont(font);
    p.setPen(QColor(0, 0, 0, 150));
    p.drawText(r.translated(2, 2), flags, text);
    p.setPen(color);
    p.drawText(r, flags, text);
}

// The program's title centred in a band at the top of a window, between two engraved rules.
void titleBand(QPainter &p, int width, int bandHeight, int pixels)
{
    const QRect band(0, 0, width, bandHeight);
    shadowText(p, band.adjusted(0, 4, 0, 0), Qt::AlignCenter, QStringLiteral("Kwirdel"), arial(pixels));
    const QFontMetrics metrics(arial(pixels));
    const int textWidth = metrics.horizontalAdvance(QStringLiteral("Kwirdel"));
    const int y = bandHeight / 2 + 3;
    const int gap = textWidth / 2 + 18;
    for (int side : {-1, 1}) {
        const int from = width / 2 + side * gap;
        const int to = side < 0 ? 40 : width - 40;
        p.setPen(Dark);
        p.drawLine(from, y, to, y);
        p.setPen(Light.darker(130));
        p.drawLine(from, y + 1, to, y + 1);
    }
}

bool save(const QImage &image, const QString &folder, const QString &name, QStringList &written)
{
    const QString path = folder + QLatin1Char('/') + name;
    const bool jpeg = name.endsWith(QLatin1String(".jpg"));
    if (!image.save(path, jpeg ? "JPEG" : "PNG", jpeg ? 94 : -1)) {
        std::fprintf(stderr, "kwirdel-art: cannot write %s\n", qPrintable(path));
        return false;
    }
    written << name;
    return true;
}

QImage canvas(int w, int h, bool alpha)
{
    QImage image(w, h, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(alpha ? Qt::transparent : Qt::black);
    return image;
}

// One button face: a rounded green cushion with the word; pressed is darker and sunk by a pixel.
QImage buttonFace(int w, int h, const QString &word, bool pressed)
{
    QImage image = canvas(w, h, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = qMin(w, h) / 4.0;
    const QRectF outer(0.5, 0.5, w - 1.0, h - 1.0);

    QPainterPath shape;
    shape.addRoundedRect(outer, radius, radius);
    p.fillPath(shape, Qt::black);

    const QRectF body = outer.adjusted(2, 2, -2, -2);
    QPainterPath face;
    face.addRoundedRect(body, radius - 2, radius - 2);
    QLinearGradient fill(0, body.top(), 0, body.bottom());
    if (pressed) {
        fill.setColorAt(0, QColor(0x0E, 0x50, 0x1C));
        fill.setColorAt(1, QColor(0x2A, 0x90, 0x3C));
    } else {
        fill.setColorAt(0, QColor(0x6C, 0xD8, 0x6C));
        fill.setColorAt(0.48, QColor(0x2E, 0xA6, 0x40));
        fill.setColorAt(0.52, QColor(0x20, 0x8E, 0x34));
        fill.setColorAt(1, QColor(0x12, 0x62, 0x22));
    }
    p.fillPath(face, fill);

    // Rim: light on the top edge when up, on the bottom edge when pressed.
    QLinearGradient rim(0, body.top(), 0, body.bottom());
    rim.setColorAt(0, pressed ? QColor(0, 0, 0, 160) : QColor(255, 255, 255, 170));
    rim.setColorAt(1, pressed ? QColor(255, 255, 255, 90) : QColor(0, 0, 0, 140));
    p.setPen(QPen(QBrush(rim), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(face);

    int pixels = h * 2 / 5 + 2;
    QFont font = arial(pixels);
    while (QFontMetrics(font).horizontalAdvance(word) > w - 18 && pixels > 8)
        font = arial(--pixels);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    const QRect text = QRect(0, 0, w, h).translated(pressed ? 1 : 0, pressed ? 1 : 0);
    shadowText(p, text, Qt::AlignCenter, word, font, pressed ? QColor(0xFF, 0xF6, 0xA0) : Yellow);
    return image;
}

QImage mainBackground()
{
    QImage image = canvas(802, 545, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    panel(p, image.size());
    titleBand(p, 802, 60, 38);
    raisedFrame(p, QRect(46, 64, 351, 31));
    raisedFrame(p, QRect(404, 64, 351, 31));
    // One well holds each input with its two length digits.
    sunkenFrame(p, QRect(46, 104, 351, 64));
    sunkenFrame(p, QRect(404, 104, 351, 64));
    slot(p, QRect(62, 119, 267, 34), QColor(0xFF, 0xFF, 0x90));
    slot(p, QRect(420, 119, 269, 34), QColor(0xFF, 0xFF, 0x90));
    slot(p, QRect(337, 116, 40, 40), Qt::black);
    slot(p, QRect(697, 116, 40, 40), Qt::black);
    sunkenFrame(p, QRect(44, 186, 713, 234));
    slot(p, QRect(56, 200, 689, 209), QColor(0xFF, 0xFF, 0x90));
    sunkenFrame(p, QRect(38, 418, 727, 70));
    // The left side: the main window shows its count of found records on the right.
    shadowText(p, QRect(44, 496, 520, 40), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("word: * is any one letter  \u2022  clue: whole words, + for beginnings"),
               arial(14, false), QColor(0xD8, 0xF4, 0xC8));
    return image;
}

QImage editorBackground()
{
    QImage image = canvas(801, 544, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    panel(p, image.size());
    titleBand(p, 801, 52, 34);
    slot(p, QRect(18, 56, 113, 105), Qt::black);
    slot(p, QRect(18, 178, 112, 36), Qt::black);
    sunkenFrame(p, QRect(9, 320, 132, 183));
    sunkenFrame(p, QRect(142, 50, 649, 446));
    shadowText(p, QRect(18, 506, 300, 34), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Editor"),
               arial(28, true, true));
    return image;
}

QImage recordBackground()
{
    QImage image = canvas(605, 208, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    panel(p, image.size());
    slot(p, QRect(19, 56, 566, 37), QColor(0xFF, 0xFF, 0x90));
    slot(p, QRect(19, 113, 566, 37), QColor(0xFF, 0xFF, 0x90));
    return image;
}

QImage questionBackground()
{
    QImage image = canvas(293, 114, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    panel(p, image.size());
    // A light plate behind the question keeps the black text easy to read.
    const QRect plate(8, 12, 277, 44);
    QLinearGradient light(0, plate.top(), 0, plate.bottom());
    light.setColorAt(0, QColor(0xA8, 0xE8, 0x9C));
    light.setColorAt(1, QColor(0x7C, 0xCC, 0x74));
    p.fillRect(plate, light);
    bevel(p, plate, 2, true);
    return image;
}

QImage aboutBackground()
{
    QImage image = canvas(529, 246, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    panel(p, image.size());
    const QRect banner(6, 6, 517, 38);
    QLinearGradient band(0, banner.top(), 0, banner.bottom());
    band.setColorAt(0, QColor(0x0F, 0x5A, 0x20));
    band.setColorAt(1, QColor(0x0A, 0x40, 0x16));
    p.fillRect(banner, band);
    bevel(p, banner, 2, false);
    shadowText(p, banner, Qt::AlignCenter, QStringLiteral("About"), arial(26, true, true));
    sunkenFrame(p, QRect(44, 50, 441, 156));
    return image;
}

// The program's icon for the desktop: a corner of a crossword grid on the green panel with a
// yellow K, drawn on a 256-unit square and scaled, so every size is sharp.
QImage programIcon(int size)
{
    QImage image = canvas(size, size, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / 256.0, size / 256.0);

    const QRectF plate(8, 8, 240, 240);
    QLinearGradient fill(0, 8, 0, 248);
    fill.setColorAt(0, PanelTop);
    fill.setColorAt(1, PanelBottom);
    p.setPen(QPen(Dark, 6));
    p.setBrush(fill);
    p.drawRoundedRect(plate, 44, 44);
    p.setPen(QPen(Light, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(plate.adjusted(8, 8, -8, -8), 36, 36);

    // Three by three cells, two of them blocked, as in a crossword.
    const qreal cell = 52;
    const QPointF origin(50, 50);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const bool blocked = (row == 0 && col == 2) || (row == 2 && col == 0);
            const QRectF r(origin.x() + col * cell, origin.y() + row * cell, cell, cell);
            p.setPen(QPen(Dark, 5));
            p.setBrush(blocked ? QColor(Dark) : QColor(Qt::white));
            p.drawRect(r);
        }
    }

    QPainterPath k;
    k.addText(0, 0, arial(150), QStringLiteral("K"));
    const QRectF box = k.boundingRect();
    k.translate(232 - box.right(), 236 - box.bottom());
    p.setPen(QPen(Dark, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(k);
    p.setPen(Qt::NoPen);
    p.setBrush(Yellow);
    p.drawPath(k);
    return image;
}

struct Face {
    const char *window;
    int width, height;
    QStringList words;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kwirdel-art <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "kwirdel-art: cannot create %s\n", argv[1]);
        return 1;
    }

    QStringList written;
    bool ok = save(mainBackground(), folder, QStringLiteral("main.jpg"), written) &&
              save(editorBackground(), folder, QStringLiteral("editor.jpg"), written) &&
              save(recordBackground(), folder, QStringLiteral("record.jpg"), written) &&
              save(questionBackground(), folder, QStringLiteral("question.jpg"), written) &&
              save(aboutBackground(), folder, QStringLiteral("about.jpg"), written);

    const Face faces[] = {
        {"main", 138, 58, {"SEARCH", "EDITOR", "HELP", "ABOUT", "CLOSE"}},
        {"editor", 120, 45, {"ADD", "EDIT", "DELETE", "EXIT"}},
        {"record", 115, 43, {"SAVE", "CANCEL"}},
        {"question", 117, 43, {"YES", "NO"}},
    };
    for (const Face &face : faces) {
        for (const QString &word : face.words) {
            const QString base = QStringLiteral("%1_%2").arg(QLatin1String(face.window), word.toLower());
            ok = ok &&
                 save(buttonFace(face.width, face.height, word, false), folder, base + "_up.png", written);
            ok = ok &&
                 save(buttonFace(face.width, face.height, word, true), folder, base + "_down.png", written);
        }
    }
    // The desktop icons are installed, not compiled in.
    QStringList icons;
    for (const int size : {48, 128, 256})
        ok = ok && save(programIcon(size), folder, QStringLiteral("icon_%1.png").arg(size), icons);
    if (!ok)
        return 1;

    QFile qrc(folder + QStringLiteral("/art.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "kwirdel-art: cannot write art.qrc\n");
        return 1;
    }
    QTextStream out(&qrc);
    out << "<RCC>\n  <qresource prefix=\"/art\">\n";
    for (const QString &name : written)
        out << "    <file>" << name << "</file>\n";
    out << "  </qresource>\n</RCC>\n";
    return 0;
}
