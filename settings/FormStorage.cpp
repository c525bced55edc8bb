/*
 * Saves and restores a window's placement, checkable actions, grid columns and grid font through a
 * profile file. Restore reads the file once and hands it to one helper for each part; write puts
 * the same parts back inside a single file update. A stored value that is missing or out of range
 * generally gives way to what the window or grid currently has. The restoredUnsaved_ flag links
 * both directions: Restore sets it, write clears it, and the destructor saves if it is still set.
 * Actions must be registered with StoreCheck before Restore for their state to come back.
 */
#include "settings/FormStorage.h"

#include "app/Application.h"
#include "controls/GridFont.h"
#include "settings/PLACEMNT2.h"
#include "settings/ProfileFile.h"
#include "settings/WindowReach.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

const QString KeyVersion = QStringLiteral("FormVersion");
const QString KeyFlags = QStringLiteral("Flags");
const QString KeyShowCmd = QStringLiteral("ShowCmd");
const QString KeyPixels = QStringLiteral("PixelsPerInch");
const QString KeyMinMax = QStringLiteral("MinMaxPos");
const QString KeyNorm = QStringLiteral("NormPos");
const QString KeyVisible = QStringLiteral("Visible");

QString FourText(int a, int b, int c, int d)
{
    return QStringLiteral("%1,%2,%3,%4").arg(a).arg(b).arg(c).arg(d);
}

// Colours are stored as red + green * 256 + blue * 65536.
int ColorValue(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// The inverse of ColorValue: 16711680 is 255 * 65536, which gives pure blue.
QColor ValueColor(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// A font set in points reports a pixel size of -1, so QFontInfo supplies the resolved one.
int FontPixels(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

// What a stored value may be; anything beyond reads as if it were missing.
constexpr int MaxFontPixels = 400;
constexpr int MaxFontPoints = 300;
constexpr int MaxColumnWidth = 10000;
constexpr int MaxColorValue = 0xFFFFFF;

// Both bounds are allowed. An outlying value is replaced by the default, not clamped to the
// nearest bound.
int InRange(int value, int low, int high, int defaultValue)
{
    return value >= low && value <= high ? value : defaultValue;
}

} // namespace

TFormStorage::TFormStorage(QWidget *window, const QString &className, QTableView *grid,
                           const QString &gridName)
    : window_(window), grid_(grid), className_(className), gridName_(gridName)
{
}

TFormStorage::~TFormStorage()
{
    if (!restoredUnsaved_)
        return;
    // An exception leaving a destructor would end the program, so a failed last save is dropped.
    try {
        Save(true);
    } catch (...) {
        // nothing can be shown while the window goes away
    }
}

QString TFormStorage::fileName() const
{
    if (!IniFileName.isEmpty())
        return IniFileName;
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    // The configuration folder may not exist yet on a first run.
    QDir().mkpath(dir);
    // The last extension is replaced: "words.exe" gives "words.INI". Testing for dot > 0 keeps a
    // name whose only dot comes first from being cut to nothing.
    return dir + QLatin1Char('/') + (dot > 0 ? name.left(dot) : name) + QStringLiteral(".INI");
}

bool TFormStorage::ParseFour(const QString &text, int values[4])
{
    static const QRegularExpression separators(QStringLiteral("[ ,]+"));
    // Runs of separators count as one, so "10, 20,30 40" gives four numbers, but "10,,20,30" only
    // three and fails.
    const QStringList parts = text.trimmed().split(separators, Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return false;
    // A bad number stops the loop with the earlier values already written, so callers must check
    // the result before using the array.
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

// A font with no style gives "[]", which restoreFont reads back as all four styles off.
QString TFormStorage::FontStyleText(const QFont &font)
{
    QStringList members;
    if (font.bold())
        members << QStringLiteral("fsBold");
    if (font.italic())
        members << QStringLiteral("fsItalic");
    if (font.underline())
        members << QStringLiteral("fsUnderline");
    if (font.strikeOut())
        members << QStringLiteral("fsStrikeOut");
    return QLatin1Char('[') + members.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Gives for example "(1920x1080)", added to a position key so that each screen size keeps its own
// placement. Without a screen the invalid QSize yields "(-1x-1)".
QString TFormStorage::ScreenSizeSuffix(const QWidget *window)
{
    const QScreen *screen = window ? window->screen() : nullptr;
    const QSize size = screen ? screen->geometry().size() : QSize();
    return QStringLiteral("(%1x%2)").arg(size.width()).arg(size.height());
}

// Rounded to a whole number because restorePosition compares it for equality with the stored one;
// 96 stands in when there is no screen.
int TFormStorage::PixelsPerInch(const QWidget *window)
{
    const QScreen *screen = window ? window->screen() : nullptr;
    return screen ? int(std::lround(screen->logicalDotsPerInch())) : 96;
}

// "TMainForm" with "RxDBGrid1" gives "TMainFormRxDBGrid1". Keeping the columns in their own
// section lets write erase them without touching the window's keys.
QString TFormStorage::columnSection() const
{
    return className_ + gridName_;
}

void TFormStorage::RestoreFormPlacement()
{
    try {
        Restore();
    } catch (const std::exception &error) {
        ShowException(error);
    }
}

void TFormStorage::SaveFormPlacement()
{
    try {
        Save();
    } catch (const std::exception &error) {
        ShowException(error);
    }
}

// The list holds a guarded pointer, so an action deleted later is skipped by both Restore and
// write.
void TFormStorage::StoreCheck(const QString &key, QAction *action)
{
    checks_.append({key, action});
}

void TFormStorage::Restore()
{
    const TProfileFile file(fileName());
    // Set before the version test, so settings that are too old still lead to a save at
    // destruction. If opening the file throws, the flag is left as it was.
    restoredUnsaved_ = true;
    // Raising Version discards older layouts: with Version 2, a stored 1 restores nothing, not
    // even the centring. A missing version counts as 0.
    if (ReadProfileInt(file.readString(className_, KeyVersion), 0) < Version)
        return;
    restorePosition(file);
    restoreColumns(file);
    restoreFont(file);
    // An action without a stored key keeps its present state; a stored value other than 1 unchecks
    // it.
    for (const auto &[key, action] : checks_) {
        if (action && file.hasKey(className_, key))
            action->setChecked(ReadProfileInt(file.readString(className_, key), 0) == 1);
    }
}

void TFormStorage::restorePosition(const TProfileFile &file)
{
    if (!window_)
        return;
    const QString suffix = ScreenSizeSuffix(window_);
    // The key for the current screen size wins, for example "NormPos(1920x1080)"; the plain key
    // serves a size that has not been saved yet.
    const auto readFour = [&](const QString &key, int values[4]) {
        const QString sized = key + suffix;
        return ParseFour(file.readString(className_, file.hasKey(className_, sized) ? sized : key), values);
    };
    ReadProfileInt(file.readString(className_, KeyFlags), 0);
    int minMax[4] = {};
    int norm[4] = {};
    readFour(KeyMinMax, minMax);
    // The order matters: the coordinates are examined only once all four have been parsed.
    const bool haveNorm =
        readFour(KeyNorm, norm) && std::all_of(norm, norm + 4, [](int v) { return SaneCoordinate(v); });
    // Stored coordinates are used only at the pixel density they were saved at: a position saved
    // at 96 is ignored on a screen of 144.
    const bool samePixels =
        file.hasKey(className_, KeyPixels) &&
        ReadProfileInt(file.readString(className_, KeyPixels), 0) == PixelsPerInch(window_);
    bool placed = false;
    // A fixed border keeps the window's own size: the stored corner is all that counts.
    if (haveNorm && samePixels && norm[0] < norm[2]) {
        const QRect frame(QPoint(norm[0], norm[1]), window_->frameGeometry().size());
        const QRect band = CaptionBand.isEmpty() ? DefaultCaptionBand(frame.size()) : CaptionBand;
        // The corner may belong to a screen that is now gone or smaller, so the position is
        // corrected against the screens present now.
        window_->move(ReachablePosition(frame, band, AvailableScreenAreas()));
        placed = true;
    }
    if (!placed && CentreWhenNew) {
        if (const QScreen *screen = window_->screen()) {
            QRect frame = window_->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window_->move(frame.topLeft());
        }
    }
    // A window larger than the area it opens on shows its top-left part there.
    {
        // Read afresh, since either branch above may have moved the window. This step also runs
        // when neither did.
        const QRect frame = window_->frameGeometry();
        const QPoint fitting = FittingPosition(frame, AreaHolding(frame, AvailableScreenAreas()));
        if (fitting != frame.topLeft())
            window_->move(fitting);
    }

    // Only these two bits are replaced; other state flags of the window are kept. The state comes
    // after the moves, so the normal position is already set when the window is minimized or
    // maximized.
    Qt::WindowStates state = window_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    switch (ReadProfileInt(file.readString(className_, KeyShowCmd), 0)) {
    case 2:
    case 6:
    case 7:
        state |= Qt::WindowMinimized;
        break;
    case 3:
        state |= Qt::WindowMaximized;
        break;
    default: // 1, 5, 9 and anything else: normal
        break;
    }
    if (window_->windowState() != state)
        window_->setWindowState(state);
}

void TFormStorage::restoreColumns(const TProfileFile &file)
{
    if (!grid_ || !grid_->model())
        return;
    QHeaderView *header = grid_->horizontalHeader();
    const QAbstractItemModel *model = grid_->model();
    const int count = model->columnCount();
    QList<std::pair<int, int>> order; // stored position, column
    for (int column = 0; column < count; ++column) {
        // Columns are matched by their header caption, not by number, so a changed caption starts
        // without a stored layout.
        const QString key =
            gridName_ + QLatin1Char('.') + model->headerData(column, Qt::Horizontal).toString();
        int position = header->visualIndex(column);
        int width = header->sectionSize(column);
        const QStringList parts = file.readString(columnSection(), key).split(QLatin1Char(','));
        // Anything but "position,width" leaves the column with its current place and width.
        if (parts.size() == 2) {
            position = ReadProfileInt(parts.at(0), position);
            width = InRange(ReadProfileInt(parts.at(1), width), 1, MaxColumnWidth, width);
        }
        // A hidden section reports size 0, and such a width is not applied.
        if (width > 0)
            header->resizeSection(column, width);
        order.append({position, column});
    }
    // Only the relative order counts, so gaps such as 0, 5, 9 become 0, 1, 2. Equal positions keep
    // the model's column order.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // Places are filled from the left, so a section moves only leftwards and the places already
    // filled stay put. With A, B, C shown and B, C, A wanted, the first move gives B, A, C and the
    // second B, C, A.
    for (int visual = 0; visual < order.size(); ++visual) {
        const int from = header->visualIndex(order.at(visual).second);
        if (from != visual)
            header->moveSection(from, visual);
    }
}

void TFormStorage::restoreFont(const TProfileFile &file)
{
    if (!grid_)
        return;
    const QString prefix = gridName_ + QStringLiteral("_Font");
    const auto key = [&](const char *name) { return prefix + QLatin1String(name); };
    QFont font = grid_->font();
    const int ppi = PixelsPerInch(grid_);
    const int pixels = FontPixels(font);
    // The character set has no meaning here: it is read for completeness and left alone.
    ReadProfileInt(file.readString(className_, key("Charset")), 1);
    // The present colour is the default both for a missing entry and for one beyond the limit.
    const int currentColor = ColorValue(grid_->palette().color(QPalette::Text));
    const int color = InRange(ReadProfileInt(file.readString(className_, key("Color")), currentColor), 0,
                              MaxColorValue, currentColor);
    // Height is kept as negative pixels, as write stores it; the sign is dropped when it is
    // applied.
    const int height = InRange(ReadProfileInt(file.readString(className_, key("Height")), -pixels),
                               -MaxFontPixels, MaxFontPixels, -pixels);
    const QString name = file.readString(className_, key("Name"), font.family());
    const QString pitch = file.readString(className_, key("Pitch"), QStringLiteral("fpDefault"));
    // Pixels to points: 16 pixels at 96 per inch give 16 * 72 / 96 = 12.
    const int currentSize = int(std::lround(pixels * 72.0 / ppi));
    // An absurd size gives 0, which leaves the font's size alone.
    const int size =
        InRange(ReadProfileInt(file.readString(className_, key("Size")), currentSize), 1, MaxFontPoints, 0);
    const QString style = file.readString(className_, key("Style"), FontStyleText(font));

    if (!name.isEmpty())
        font.setFamily(name);
    // Height takes precedence over Size. A missing height falls back to the current pixels, so the
    // point size is used only when the height is 0.
    if (height != 0)
        font.setPixelSize(std::abs(height));
    else if (size > 0)
        font.setPointSize(size);
    // Any other text, "fpDefault" included, leaves the pitch as it is.
    if (pitch == QLatin1String("fpFixed"))
        font.setFixedPitch(true);
    else if (pitch == QLatin1String("fpVariable"))
        font.setFixedPitch(false);
    // "[fsBold,fsItalic]" becomes the two names fsBold and fsItalic; blanks around a name are
    // trimmed when it is compared.
    const QString members = style.trimmed().remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const QStringList set = members.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const auto has = [&](const char *member) {
        return std::any_of(set.begin(), set.end(),
                           [&](const QString &m) { return m.trimmed() == QLatin1String(member); });
    };
    // All four styles are assigned, so a style absent from the stored set is switched off even if
    // the grid's font had it.
    font.setBold(has("fsBold"));
    font.setItalic(has("fsItalic"));
    font.setUnderline(has("fsUnderline"));
    font.setStrikeOut(has("fsStrikeOut"));

    SetGridFont(grid_, font);
    // A copy of the grid's palette is changed in the text colour alone, so its other colours
    // remain.
    QPalette palette = grid_->palette();
    palette.setColor(QPalette::Text, ValueColor(color));
    grid_->setPalette(palette);
}

void TFormStorage::Save(bool destroying)
{
    TProfileFile::Update(fileName(), [&](TProfileFile &file) { write(file, destroying); });
}

void TFormStorage::write(TProfileFile &file, bool destroying)
{
    file.writeString(className_, KeyVersion, QString::number(Version));
    WindowPlacement placement;
    // When the placement cannot be obtained, the position keys already in the file are left
    // unchanged.
    if (window_ && GetWindowPlacement(window_, placement)) {
        const QString suffix = ScreenSizeSuffix(window_);
        const QString minMax = FourText(placement.minX, placement.minY, placement.maxX, placement.maxY);
        const QString norm =
            FourText(placement.normLeft, placement.normTop, placement.normRight, placement.normBottom);
        file.writeString(className_, KeyFlags, QString::number(placement.flags));
        file.writeString(className_, KeyShowCmd, QString::number(placement.showCmd));
        file.writeString(className_, KeyPixels, QString::number(PixelsPerInch(window_)));
        // Each position is written twice: under the current screen size, and under the plain key
        // that readFour falls back to on other sizes.
        file.writeString(className_, KeyMinMax + suffix, minMax);
        file.writeString(className_, KeyMinMax, minMax);
        file.writeString(className_, KeyNorm + suffix, norm);
        file.writeString(className_, KeyNorm, norm);
    }
    file.writeString(className_, KeyVisible, destroying ? QStringLiteral("1") : QStringLiteral("0"));
    for (const auto &[key, action] : checks_) {
        // A deleted action leaves its stored value as it was.
        if (action)
            file.writeString(className_, key,
                             action->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }

    if (grid_ && grid_->model()) {
        // Erasing first removes the entries of columns that no longer exist or have a new caption.
        file.eraseSection(columnSection());
        const QHeaderView *header = grid_->horizontalHeader();
        const QAbstractItemModel *model = grid_->model();
        for (int column = 0; column < model->columnCount(); ++column) {
            const QString key =
                gridName_ + QLatin1Char('.') + model->headerData(column, Qt::Horizontal).toString();
            // Writes for example "2,120": third place from the left, 120 pixels wide, the two
            // parts restoreColumns expects.
            file.writeString(
                columnSection(), key,
                QStringLiteral("%1,%2").arg(header->visualIndex(column)).arg(header->sectionSize(column)));
        }
    }
    // Independent of the model: a grid without one still saves its font, while its column section
    // is left alone.
    if (grid_) {
        const QFont font = grid_->font();
        const int pixels = FontPixels(font);
        const QString prefix = gridName_ + QStringLiteral("_Font");
        file.writeString(className_, prefix + QStringLiteral("Charset"), QStringLiteral("1"));
        file.writeString(className_, prefix + QStringLiteral("Color"),
                         QString::number(ColorValue(grid_->palette().color(QPalette::Text))));
        file.writeString(className_, prefix + QStringLiteral("Height"), QString::number(-pixels));
        file.writeString(className_, prefix + QStringLiteral("Name"), font.family());
        // A pitch that is not fixed is written as "fpDefault", which leaves the pitch untouched on
        // reading.
        file.writeString(className_, prefix + QStringLiteral("Pitch"),
                         font.fixedPitch() ? QStringLiteral("fpFixed") : QStringLiteral("fpDefault"));
        file.writeString(className_, prefix + QStringLiteral("Size"),
                         QString::number(std::lround(pixels * 72.0 / PixelsPerInch(grid_))));
        file.writeString(className_, prefix + QStringLiteral("Style"), FontStyleText(font));
    }
    // Cleared as the last step, so an exception in the writes above leaves the destructor's save
    // still due.
    restoredUnsaved_ = false;
}
