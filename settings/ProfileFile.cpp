/*
 * Keeps a settings file in memory as ordered lines, looks keys up in them and writes them all
 * back. The constructor sorts the lines into a preamble and sections, each entry holding its raw
 * line beside the parsed key and value. Edits touch only memory until save() builds the text from
 * the raw lines. Update joins the steps under a lock: read, change, save. Where a section or key
 * occurs twice, reads and writes use the first one.
 */
#include "settings/ProfileFile.h"

#include "common/Errors.h"
#include "common/FileReplacement.h"
#include "common/WordFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace {

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TProfileFile::TProfileFile(const QString &fileName) : fileName_(fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    QList<Entry> *target = &preamble_;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // save() ends each line with CR LF, so a CR left in the raw line would be doubled.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'))) {
            const QString name = trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1).trimmed();
            sections_.append(Section{name, {}});
            // Taken again after each append, which may move the sections in memory and leave an
            // older pointer dangling.
            target = &sections_.last().entries;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // "Count = 3" gives the key "Count" and the value "3", while raw keeps the blanks.
        // Comments, lines without "=" and lines starting with it go below, with an empty key.
        // Blank lines are dropped.
        if (eq > 0 && !trimmed.startsWith(QLatin1Char(';')))
            target->append(Entry{line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), line});
        else if (!trimmed.isEmpty())
            target->append(Entry{QString(), QString(), line});
    }
}

TProfileFile::Section *TProfileFile::find(const QString &name)
{
    for (Section &s : sections_)
        if (SameName(s.name, name))
            return &s;
    return nullptr;
}

const TProfileFile::Section *TProfileFile::find(const QString &name) const
{
    for (const Section &s : sections_)
        if (SameName(s.name, name))
            return &s;
    return nullptr;
}

bool TProfileFile::hasKey(const QString &section, const QString &key) const
{
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            if (!e.key.isEmpty() && SameName(e.key, key))
                return true;
    return false;
}

QString TProfileFile::readString(const QString &section, const QString &key,
                                 const QString &defaultValue) const
{
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            if (!e.key.isEmpty() && SameName(e.key, key))
                return e.value;
    return defaultValue;
}

void TProfileFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Section *s = find(section);
    if (!s) {
        sections_.append(Section{section, {}});
        s = &sections_.last();
    }
    const QString raw = key + QLatin1Char('=') + value;
    for (Entry &e : s->entries) {
        if (!e.key.isEmpty() && SameName(e.key, key)) {
            // The raw line is replaced as well, since it is the only part save() writes.
            e = Entry{key, value, raw};
            return;
        }
    }
    s->entries.append(Entry{key, value, raw});
}

void TProfileFile::eraseSection(const QString &section)
{
    // Removes each section of that name, so that no duplicate further down takes its place. A
    // later writeString starts the section anew at the end of the file.
    sections_.removeIf([&](const Section &s) { return SameName(s.name, section); });
}

QStringList TProfileFile::sections() const
{
    QStringList names;
    for (const Section &s : sections_)
        names.append(s.name);
    return names;
}

QStringList TProfileFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            if (!e.key.isEmpty())
                names.append(e.key);
    return names;
}

void TProfileFile::save() const
{
    QString text;
    const QLatin1String eol("\r\n");
    for (const Entry &e : preamble_)
        text += e.raw + eol;
    for (qsizetype i = 0; i < sections_.size(); ++i) {
        // Puts one blank line before each section, except at the very top of the file.
        if (i > 0 || !preamble_.isEmpty())
            text += eol;
        text += QLatin1Char('[') + sections_.at(i).name + QLatin1Char(']') + eol;
        for (const Entry &e : sections_.at(i).entries)
            text += e.raw + eol;
    }
    // The settings show what was searched for: the file takes the permission bits of the word
    // table beside it. A link in its place is replaced, never written through.
    FileReplacement file(fileName_, QFileInfo(fileName_).absoluteDir().filePath(WordFiles::Table));
    // A writable file in a folder that takes no new files is still written, in place.
    file.setInPlaceFallback(true);
    const QByteArray bytes = text.toUtf8();
    // The first step that fails skips the rest and throws.
    if (!file.open() || !file.write(bytes.constData(), bytes.size()) || !file.commit())
        throw EWriteError(QStringLiteral("Unable to write to ") + fileName_);
}

void TProfileFile::Update(const QString &fileName, const std::function<void(TProfileFile &)> &change)
{
    QLockFile lock(fileName + QStringLiteral(".lock"));
    // A save takes milliseconds: a lock older than this was left by a process that hangs.
    lock.setStaleLockTime(10000);
    // Waits up to 5 seconds, then goes on with or without the lock. When held, it is released on
    // return or when an exception leaves this function.
    lock.tryLock(5000);
    // Read only after the wait: a copy read earlier would lack what the previous holder saved, and
    // saving it would undo that. If change throws, nothing is written.
    TProfileFile file(fileName);
    change(file);
    file.save();
}
