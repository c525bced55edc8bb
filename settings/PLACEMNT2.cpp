/*
 * Carries a widget's state and normal rectangle to ten integer keys in one section of a settings
 * file and back. Saving goes from the widget through GetWindowPlacement into a WindowPlacement and
 * then into the file by way of TProfileFile::Update. Restoring filters each stored value through
 * ReadProfileInt and SaneField, fits the rectangle onto the present screens and hands the result
 * to SetWindowPlacement. Both directions pair Keys with Fields by index, so the two lists must
 * stay in step.
 */
#include "settings/PLACEMNT2.h"

#include "common/Errors.h"
#include "common/TextUtils.h"
#include "settings/ProfileFile.h"
#include "settings/WindowReach.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

#include <limits>

// The index is shared with Fields and SaneField, which gives 0 and 1 rules of their own.
// Reordering one list alone would store values under the wrong keys.
const char *const TMyPlacement::Keys[10] = {"PlaceFlags",    "PlaceShowCmd", "PlaceMinPosX",  "PlaceMinPosY",
                                            "PlaceMaxPosX",  "PlaceMaxPosY", "PlaceNormPosL", "PlaceNormPosT",
                                            "PlaceNormPosR", "PlaceNormPosB"};

namespace {

// The record's fields in the order of the keys.
std::int32_t *Fields(WindowPlacement &p, int i)
{
    // Built anew on each call because it holds addresses inside p, so the returned pointer is good
    // only as long as p. The index must be 0 to 9; it is not checked here. The length field has no
    // key and no place in this list.
    std::int32_t *const fields[10] = {&p.flags, &p.showCmd,  &p.minX,    &p.minY,      &p.maxX,
                                      &p.maxY,  &p.normLeft, &p.normTop, &p.normRight, &p.normBottom};
    return fields[i];
}

// The show commands the system knows, 0 (hide) to 11 (force minimize).
constexpr std::int32_t LastShowCommand = 11;

bool SaneField(int i, std::int32_t value)
{
    if (i == 0)
        return true; // flags: only known bits are looked at
    // A show command of 12 or -1 is refused here, and RestorePlacement then takes the default.
    if (i == 1)
        return value >= 0 && value <= LastShowCommand;
    return SaneCoordinate(value);
}

} // namespace

// Fills a local record first, so a failed call leaves the caller's placement untouched.
bool GetWindowPlacement(const QWidget *window, WindowPlacement &placement)
{
    if (!window)
        return false;
    WindowPlacement p;
    const Qt::WindowStates state = window->windowState();
    // Minimized is tested first because a window can carry both bits. The maximized one then
    // survives as a flag, which SetWindowPlacement turns back into a state.
    if (state & Qt::WindowMinimized) {
        p.showCmd = WindowPlacement::ShowMinimized;
        if (state & Qt::WindowMaximized)
            p.flags |= WindowPlacement::RestoreToMaximized;
    } else if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        // Full screen has no show command of its own here, so it is stored, and later restored, as
        // maximized.
        p.showCmd = WindowPlacement::ShowMaximized;
    }
    p.minX = p.minY = p.maxX = p.maxY = -1;
    // The frame of a window that is not normal is where it will return to.
    QRect normal = window->frameGeometry();
    if (state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
        // This rectangle leaves out the window frame, while the record holds the frame, so the
        // present margins are added. With the frame's left at 100 and the client's at 108 the
        // margin is -8, and a restored left of 208 is stored as 200. Without a valid rectangle the
        // current frame is kept.
        const QRect restored = window->normalGeometry();
        if (restored.isValid()) {
            const QRect frame = window->frameGeometry();
            const QRect client = window->geometry();
            normal = restored.adjusted(frame.left() - client.left(), frame.top() - client.top(),
                                       frame.right() - client.right(), frame.bottom() - client.bottom());
        }
    }
    p.normLeft = normal.x();
    p.normTop = normal.y();
    // QRect::right() is the last pixel inside, so the exclusive edge comes from the width: x 100
    // and width 300 give 400, not 399.
    p.normRight = normal.x() + normal.width();
    p.normBottom = normal.y() + normal.height();
    placement = p;
    return true;
}

void SetWindowPlacement(QWidget *window, const WindowPlacement &placement)
{
    if (!window)
        return;
    // Only these three bits are cleared; others, such as the active one, are carried over into the
    // final state.
    Qt::WindowStates state =
        window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    // Geometry is applied in the normal state so that it becomes the one to return to.
    if (window->windowState() != state)
        window->setWindowState(state);
    window->resize(placement.normRight - placement.normLeft, placement.normBottom - placement.normTop);
    window->move(placement.normLeft, placement.normTop);
    // Commands not listed, 0 among them, leave the window in its normal state; nothing here shows
    // or hides it.
    switch (placement.showCmd) {
    case 2: // minimized
    case 6: // minimized, not active
    case 7: // minimized, keeping the active window
        // Both bits may be set together, so that the window comes back maximized once it is no
        // longer minimized.
        state |= Qt::WindowMinimized;
        if (placement.flags & WindowPlacement::RestoreToMaximized)
            state |= Qt::WindowMaximized;
        break;
    case 3:
        state |= Qt::WindowMaximized;
        break;
    default:
        break;
    }
    if (window->windowState() != state)
        window->setWindowState(state);
}

std::int32_t ReadProfileInt(const QString &value, std::int32_t defaultValue)
{
    // The sign is taken off by hand so that it can precede hexadecimal digits too. A second sign
    // is refused below, since the number parser would accept one itself and read "--5" as 5.
    QStringView text = QStringView(value).trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    if (text.isEmpty() || text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))
        return defaultValue;
    bool ok = false;
    qint64 number = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QStringView digits = text.mid(2);
        if (digits.isEmpty() || digits.front() == QLatin1Char('-') || digits.front() == QLatin1Char('+'))
            return defaultValue;
        // Parsed in 64 bits so that a number too wide for the record is noticed: 0x100000000 gives
        // the default instead of being cut to 0.
        const quint64 bits = digits.toULongLong(&ok, 16);
        if (!ok || bits > 0xFFFFFFFFu)
            return defaultValue;
        // Hexadecimal gives the 32 bits as written: 0xFFFFFFFF is -1.
        number = std::int32_t(std::uint32_t(bits));
    } else {
        number = text.toLongLong(&ok, 10);
        if (!ok)
            return defaultValue;
    }
    // Negated while still 64 bits wide, so "-2147483648" passes: its digits alone exceed the
    // 32-bit maximum. The range is therefore tested only after the sign is applied.
    if (negative)
        number = -number;
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max())
        return defaultValue;
    return std::int32_t(number);
}

QString PlacementFileFor(const QString &programFile)
{
    const QFileInfo info(programFile);
    const QString name = info.fileName();
    // Only the last extension goes: "tool.v2.exe" becomes "tool.v2.ini". A dot in first place is
    // part of the name, so ".tool" becomes ".tool.ini".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    // Cut from the given text itself, so a relative path stays relative: "bin/tool.exe" gives
    // "bin/tool.ini".
    const QString dir = programFile.left(programFile.size() - name.size());
    return dir + base + QStringLiteral(".ini");
}

// The widget is also the parent and deletes this object with itself. owner_ turns null once the
// widget is gone, which the save and restore paths test for.
TMyPlacement::TMyPlacement(QWidget *owner) : QObject(owner), owner_(owner)
{
    if (owner)
        Section = owner->objectName();
}

// Runs at the start of each save or restore, so a caller can set IniFileName at any time before
// the first one.
void TMyPlacement::settleFileName()
{
    if (IniFileName.isEmpty())
        IniFileName =
            PlacementFileFor(AppDir() + QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

void TMyPlacement::SavePlacement()
{
    settleFileName();
    WindowPlacement placement;
    if (!GetWindowPlacement(owner_, placement))
        throw EAbort(QStringLiteral("Unable to retrieve window placement"));
    // All ten keys change within one Update, so they reach the file in a single write, and the
    // lock is held only after the placement is known.
    TProfileFile::Update(IniFileName, [&](TProfileFile &file) {
        for (int i = 0; i < 10; ++i)
            file.writeString(Section, QLatin1String(Keys[i]), QString::number(*Fields(placement, i)));
    });
}

void TMyPlacement::RestorePlacement()
{
    settleFileName();
    const TProfileFile file(IniFileName);
    WindowPlacement placement;
    const WindowPlacement defaults;
    for (int i = 0; i < 10; ++i) {
        // Fields needs a record it may point into, hence the copy of the constant defaults. A
        // missing key reads as empty text and gives the default, as does a number that SaneField
        // refuses.
        WindowPlacement d = defaults;
        const std::int32_t value =
            ReadProfileInt(file.readString(Section, QLatin1String(Keys[i])), *Fields(d, i));
        *Fields(placement, i) = SaneField(i, value) ? value : *Fields(d, i);
    }
    placement.length = WindowPlacement::RecordLength;
    // With no stored record both edges are 0, so a first start leaves the window as it is.
    if (placement.normLeft >= placement.normRight || !owner_)
        return;
    // This QRect constructor takes inclusive corners, hence the -1: edges 100 and 400 give a width
    // of 300.
    const QRect normal(QPoint(placement.normLeft, placement.normTop),
                       QPoint(placement.normRight - 1, placement.normBottom - 1));
    const bool fixedSize = owner_->minimumSize() == owner_->maximumSize();
    // A fixed size wins over the record's; a window that can be resized takes the record's size
    // within its own limits.
    QSize frameSize = fixedSize
                          ? owner_->frameGeometry().size()
                          : normal.size().expandedTo(owner_->minimumSize()).boundedTo(owner_->maximumSize());
    const QList<QRect> areas = AvailableScreenAreas();
    const QRect band = CaptionBand.isEmpty() ? DefaultCaptionBand(frameSize) : CaptionBand;
    // The position is settled before the size, because the area the frame lands on decides how far
    // the frame may shrink.
    const QPoint reachable = ReachablePosition(QRect(normal.topLeft(), frameSize), band, areas);
    const QRect area = AreaHolding(QRect(reachable, frameSize), areas);
    // A size kept on a larger screen shrinks to this one, never below the designed size.
    if (!fixedSize && !area.isEmpty())
        frameSize = frameSize.boundedTo(area.size()).expandedTo(owner_->minimumSize());
    // A fixed or minimum size can still exceed the area after the shrinking, and then the frame
    // goes to the area's top-left corner.
    const QPoint topLeft = FittingPosition(QRect(reachable, frameSize), area);
    // The edges are written back as exclusive ones, since SetWindowPlacement gets the size by
    // subtracting them.
    placement.normLeft = topLeft.x();
    placement.normTop = topLeft.y();
    placement.normRight = topLeft.x() + frameSize.width();
    placement.normBottom = topLeft.y() + frameSize.height();
    SetWindowPlacement(owner_, placement);
}
