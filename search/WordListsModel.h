#pragma once

#include "settings/WordListSettings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One row of the word lists' window: the user's own table first, then the lists in priority order.
struct WordListRow {
    QString name;
    QString file;    // as stored: relative to the data folder when inside it
    QString records; // the number of records, or "cannot be opened"
    QString why;     // why the table cannot be opened; empty when it can
    bool own = false;
    bool on = true;
    int minScore = 0;
};

// The word lists as the user arranges them: each change is saved to the stored settings at once,
// then told by changed(). The own table stays on top, always searched; a list's table is opened
// only to count its records, and closed again.
class TWordListsModel : public QObject {
    Q_OBJECT
public:
    // dataFolder holds the own table and the lists folder; settingsFile keeps the lists.
    TWordListsModel(QString dataFolder, QString ownTable, QString settingsFile, QObject *parent = nullptr);

    static inline const QString OwnName = QStringLiteral("My table");
    static inline const QString CannotBeOpened = QStringLiteral("cannot be opened");

    // Reads the lists from the settings and counts every table's records afresh.
    void reload();

    int rowCount() const { return int(entries_.size()) + 1; }
    // Row 0 is the own table.
    WordListRow row(int row) const;
    QList<WordList> lists() const;

    // What a row allows: every change is a list's, and a list moves among the lists only.
    bool isList(int row) const { return row >= 1 && row < rowCount(); }
    bool canMoveUp(int row) const { return isList(row) && row > 1; }
    bool canMoveDown(int row) const { return isList(row) && row < rowCount() - 1; }

    // Removing deletes the list's table only when it lies in the data folder's lists folder: a
    // table the user keeps elsewhere is theirs.
    bool deletesTable(int row) const;
    QString removeQuestion(int row) const;

    // Each of these saves the lists and emits changed(), or throws and changes nothing: a row that
    // is no list or a blank name is refused, and a settings file that cannot be written throws
    // EWriteError. Remove deletes the table's files once the settings are saved; a file that cannot
    // be deleted throws, naming it, with the list already gone from the settings.
    void remove(int row);
    void moveUp(int row);
    void moveDown(int row);
    void rename(int row, const QString &name);
    void setOn(int row, bool on);
    void setMinScore(int row, int score);

    // Fills a new table of the lists folder through fill, which imports into the path it is given
    // and tells whether the table holds records; the new list goes last, on, with every record,
    // named after its file. A table fill leaves empty, a cancel (EAbort) and a failure leave no
    // file behind, nor the lists folder when this made it; the last two are thrown on.
    std::optional<WordList> add(const QStringList &inputs, const std::function<bool(const QString &)> &fill);
    // The table a list made from inputs whose first is firstInput goes into: in the lists folder,
    // named from the input's base name made safe for a file name, and unique.
    QString newListTable(const QString &firstInput) const;

signals:
    void changed();

private:
    struct Entry {
        WordList list;
        QString records;
        QString why;
    };
    Entry counted(const WordList &list) const;
    QString tablePath(const WordList &list) const;
    // The own table, by name or through a link.
    bool isOwnTable(const QString &table) const;
    const Entry &entry(int row, const char *change) const;
    void save(const QList<Entry> &entries);
    void swap(int row, int other);

    QString dataFolder_;
    QString ownTable_;
    QString settingsFile_;
    Entry own_;
    QList<Entry> entries_;
};
