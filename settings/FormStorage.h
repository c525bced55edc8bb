#pragma once

#include <QAction>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QString>

class QFont;
#include <QTableView>
#include <QWidget>
class TProfileFile;

// Keeps a window's position and state, its grid's font and its grid's column layout in the
// stored-settings file, in a section named after the window's class.
class TFormStorage : public QObject {
    Q_OBJECT
public:
    // className names the section ("TMainForm"); gridName prefixes the grid's keys.
    TFormStorage(QWidget *window, const QString &className, QTableView *grid,
                 const QString &gridName = QStringLiteral("RxDBGrid1"));
    // Saves once more, as "Visible" 1, when it restored since its last save; never throws.
    ~TFormStorage() override;

    // Empty: the program's name with ".INI" in the user's configuration folder.
    QString IniFileName;
    int Version = 0;
    // With no stored position, centre the window on its screen.
    bool CentreWhenNew = false;
    // The part of the window the user drags it by, in its own coordinates; empty means the top
    // strip. A restored window always lands with this band on a screen.
    QRect CaptionBand;

    // The check state of `action` kept under `key` in the window's section, as 0 or 1.
    void StoreCheck(const QString &key, QAction *action);

    QString fileName() const;
    // Both show a failure in the standard error box and return.
    void RestoreFormPlacement();
    void SaveFormPlacement();
    // The same, throwing the failure.
    void Restore();
    void Save(bool destroying = false);

    // "%d,%d,%d,%d" read back: four integers separated by blanks or commas.
    static bool ParseFour(const QString &text, int values[4]);
    static QString FontStyleText(const QFont &font);
    static QString ScreenSizeSuffix(const QWidget *window);
    static int PixelsPerInch(const QWidget *window);

private:
    void write(TProfileFile &file, bool destroying);
    void restorePosition(const TProfileFile &file);
    void restoreColumns(const TProfileFile &file);
    void restoreFont(const TProfileFile &file);
    QString columnSection() const;

    QPointer<QWidget> window_;
    QPointer<QTableView> grid_;
    QString className_;
    QString gridName_;
    bool restoredUnsaved_ = false;
    QList<QPair<QString, QPointer<QAction>>> checks_;
};
