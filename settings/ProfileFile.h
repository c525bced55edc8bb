#pragma once

#include <QList>
#include <QString>

#include <functional>

// A profile (INI) file read whole and written back whole: sections in brackets and key=value
// lines. Names match without regard to case; values are kept as written (commas, parentheses),
// keys stay in the order they were first written and lines of other sections are kept.
class TProfileFile {
public:
    // A missing or unreadable file reads as empty.
    explicit TProfileFile(const QString &fileName);

    const QString &fileName() const { return fileName_; }
    bool hasKey(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    void writeString(const QString &section, const QString &key, const QString &value);
    void eraseSection(const QString &section);
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Writes a new file renamed over the old one: a link in its place is replaced, never written
    // through, and the file takes the permission bits of the word table beside it. A plain file in
    // a folder that takes no new files is written in place. EWriteError "Unable to write to
    // <file>" when the file cannot be written.
    void save() const;

    // Reads the file afresh, lets change edit it and writes it back, all under a lock that other
    // processes saving the same file wait for, so that the keys they saved in the meantime
    // survive. A lock that cannot be had (a folder that takes no new files, a holder that hangs)
    // does not stop the save. Throws what save() throws.
    static void Update(const QString &fileName, const std::function<void(TProfileFile &)> &change);

private:
    struct Entry {
        QString key; // empty for a line that is no key (kept as it was)
        QString value;
        QString raw;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };
    Section *find(const QString &name);
    const Section *find(const QString &name) const;

    QString fileName_;
    QList<Entry> preamble_; // lines before the first section
    QList<Section> sections_;
};
