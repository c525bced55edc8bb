/*
 * Turns the word list section of the settings into WordList records and back, and converts list
 * paths between their stored and absolute forms. Reading first collects the list numbers in use,
 * then looks up the keys of each number, so gaps in the numbering do no harm. Writing replaces the
 * section and numbers the lists from 1 again, which closes such gaps.
 */
#include "settings/WordListSettings.h"

#include "settings/PLACEMNT2.h"
#include "settings/ProfileFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

const QString KeyCount = QStringLiteral("Count");
const QString KeyFile = QStringLiteral("File");
const QString KeyName = QStringLiteral("Name");
const QString KeyOn = QStringLiteral("On");
const QString KeyMinScore = QStringLiteral("MinScore");

QString Numbered(const QString &key, int n)
{
    return key + QString::number(n);
}

// The numbers of the FileN keys present, in order, up to the count when there is one. Found from
// the keys rather than counted up to Count, so that a huge Count costs nothing. A key written
// otherwise ("File01") gives a number whose FileN is missing, and so no list.
std::vector<int> ListNumbers(const TProfileFile &file)
{
    // -1 stands for no limit. With Count=2 the keys File1 and File3 give only list 1; with Count=0
    // there are no lists.
    const int count = ReadProfileInt(file.readString(WordListsSection, KeyCount), -1);
    std::vector<int> numbers;
    for (const QString &key : file.keys(WordListsSection)) {
        if (!key.startsWith(KeyFile, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        // "File12" gives 12; a bare "File" or "FileName" is no number and is passed over.
        const int n = key.mid(KeyFile.size()).toInt(&ok);
        if (!ok || n < 1 || (count >= 0 && n > count))
            continue;
        numbers.push_back(n);
    }
    // Keys come in file order, but priority follows the number, so 2 must precede 10. Repeated
    // numbers, as from "File1" and "File01", would otherwise list the same file twice.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

bool Inside(const QString &folder, const QString &path)
{
    // The added slash keeps "/database/a" from counting as inside "/data". Both paths must already
    // be cleaned.
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

QList<WordList> ReadWordLists(const TProfileFile &file)
{
    QList<WordList> lists;
    for (const int n : ListNumbers(file)) {
        WordList list;
        list.file = file.readString(WordListsSection, Numbered(KeyFile, n));
        if (list.file.isEmpty())
            continue;
        list.name = file.readString(WordListsSection, Numbered(KeyName, n));
        // Only the last extension goes: "lists/a.b.dbf" is named "a.b".
        if (list.name.isEmpty())
            list.name = QFileInfo(list.file).completeBaseName();
        list.on = ReadProfileInt(file.readString(WordListsSection, Numbered(KeyOn, n)), 1) != 0;
        // A negative score reads as 0, the value that lets every record through; writing applies
        // the same floor.
        list.minScore =
            std::max(0, ReadProfileInt(file.readString(WordListsSection, Numbered(KeyMinScore, n)), 0));
        lists.append(list);
    }
    return lists;
}

QList<WordList> ReadWordLists(const QString &settingsFile)
{
    return ReadWordLists(TProfileFile(settingsFile));
}

void WriteWordLists(TProfileFile &file, const QList<WordList> &lists)
{
    // Without this, going from three lists to two would leave File3 and its companions in the
    // file.
    file.eraseSection(WordListsSection);
    file.writeString(WordListsSection, KeyCount, QString::number(lists.size()));
    for (int i = 0; i < lists.size(); ++i) {
        const WordList &list = lists.at(i);
        const int n = i + 1;
        file.writeString(WordListsSection, Numbered(KeyFile, n), list.file);
        file.writeString(WordListsSection, Numbered(KeyName, n), list.name);
        file.writeString(WordListsSection, Numbered(KeyOn, n),
                         list.on ? QStringLiteral("1") : QStringLiteral("0"));
        file.writeString(WordListsSection, Numbered(KeyMinScore, n),
                         QString::number(std::max(0, list.minScore)));
    }
}

void SaveWordLists(const QString &settingsFile, const QList<WordList> &lists)
{
    TProfileFile::Update(settingsFile, [&](TProfileFile &file) { WriteWordLists(file, lists); });
}

QString ResolveWordListFile(const QString &dataFolder, const QString &file)
{
    if (QDir::isAbsolutePath(file))
        return QDir::cleanPath(file);
    return QDir::cleanPath(QDir(dataFolder).absoluteFilePath(file));
}

QString StoredWordListFile(const QString &dataFolder, const QString &path)
{
    // A relative path is resolved against the data folder first, so a path already in stored form
    // is accepted too.
    const QString absolute = ResolveWordListFile(dataFolder, path);
    const QString folder = QDir::cleanPath(QDir(dataFolder).absolutePath());
    // With the data folder "/data", "/data/lists/a.dbf" is stored as "lists/a.dbf".
    if (Inside(folder, absolute))
        return QDir(folder).relativeFilePath(absolute);
    // The same folder reached through a link on one side only.
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    // The parent folder is resolved rather than the file, because canonicalFilePath() is empty for
    // a file that does not exist yet. It also keeps the file's own name when the file is itself a
    // link.
    const QString realParent = QFileInfo(QFileInfo(absolute).absolutePath()).canonicalFilePath();
    if (!realParent.isEmpty()) {
        const QString real = realParent + QLatin1Char('/') + QFileInfo(absolute).fileName();
        // A data folder that does not exist gives an empty realFolder, which Inside rejects, so
        // the absolute path is stored.
        if (Inside(realFolder, real))
            return QDir(realFolder).relativeFilePath(real);
    }
    return absolute;
}
