#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>

#include <QWidget>

// A window's placement as a record of signed 32-bit integers: how it is shown and where it goes
// when it is normal, in screen coordinates with exclusive right and bottom edges.
struct WindowPlacement {
    static constexpr std::int32_t RecordLength = 44;
    static constexpr std::int32_t RestoreToMaximized = 2; // flag: a minimized window comes back maximized
    static constexpr std::int32_t ShowNormal = 1;
    static constexpr std::int32_t ShowMinimized = 2;
    static constexpr std::int32_t ShowMaximized = 3;

    std::int32_t length = RecordLength;
    std::int32_t flags = 0;
    std::int32_t showCmd = ShowNormal;
    std::int32_t minX = 0, minY = 0;
    std::int32_t maxX = 0, maxY = 0;
    std::int32_t normLeft = 0, normTop = 0, normRight = 0, normBottom = 0;

    bool operator==(const WindowPlacement &) const = default;
};

// The placement of a window as it stands. Qt keeps no icon or maximized position of its own, so
// both are reported as -1, -1 ("not set"). Fails for a window that is gone.
bool GetWindowPlacement(const QWidget *window, WindowPlacement &placement);
// Moves and sizes the window to the normal rectangle (a fixed-size window keeps its size) and
// gives it the state of the show command: 2, 6 and 7 minimized, 3 maximized, any other normal.
void SetWindowPlacement(QWidget *window, const WindowPlacement &placement);

// An integer of a settings file: decimal, or hexadecimal after "0x"; anything else (or nothing)
// gives the default.
std::int32_t ReadProfileInt(const QString &value, std::int32_t defaultValue);
// The settings file beside a program file: its path with the extension replaced by ".ini".
QString PlacementFileFor(const QString &programFile);

// Saves a window's placement to a settings file when it closes and restores it when it is shown.
class TMyPlacement : public QObject {
    Q_OBJECT
public:
    // The section defaults to the owner's object name, taken now.
    explicit TMyPlacement(QWidget *owner);

    // Empty means the program's file name with ".ini" in AppDir(); computed once, then kept.
    QString IniFileName;
    QString Section;
    // The part of the window the user drags it by, in its own coordinates; empty means the top
    // strip. A restored window always lands with this band on a screen.
    QRect CaptionBand;

    // Writes the ten keys of the placement. EAbort when the placement cannot be got (nothing is
    // written), EWriteError when the file cannot be written.
    virtual void SavePlacement();
    // Applies the stored placement when its normal left is less than its right, moved the least
    // needed to bring the caption band onto a screen. A value beyond any screen's coordinates or
    // an unknown show command reads as its default.
    virtual void RestorePlacement();

    // The keys in the order they are written.
    static const char *const Keys[10];

protected:
    QWidget *owner() const { return owner_; }

private:
    void settleFileName();

    QPointer<QWidget> owner_;
};
