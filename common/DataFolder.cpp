/*
 * Decides where the program's table and files live by probing the program folder, and finds files
 * shipped with it. DecideDataFolder gathers three facts from the disk and hands them to
 * ChooseDataFolder, which holds the choice itself and touches no file. Paths are built by plain
 * concatenation after WithSlash.
 */
#include "common/DataFolder.h"

#include "common/WordFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString WithSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

} // namespace

TDataFolderKind ChooseDataFolder(bool programFolderWritable, bool programFolderHasTable, bool installedLayout)
{
    // An existing table outranks the installed layout: a writable folder with a table gives
    // Program even beside ../share/kwirdel.
    if (programFolderHasTable)
        return programFolderWritable ? TDataFolderKind::Program : TDataFolderKind::ProgramReadOnly;
    return programFolderWritable && !installedLayout ? TDataFolderKind::Program : TDataFolderKind::User;
}

bool IsInstalledLayout(const QString &programDir)
{
    return QFileInfo(WithSlash(programDir) + QStringLiteral("../share/kwirdel")).isDir();
}

bool FolderIsWritable(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isWritable())
        return false;
    constexpr QFile::Permissions anyWriter = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return (info.permissions() & anyWriter) != 0;
}

TDataFolder DecideDataFolder(const QString &programDir, const QString &userDataDir)
{
    const QString program = WithSlash(programDir);
    const TDataFolderKind kind = ChooseDataFolder(
        FolderIsWritable(program), QFileInfo::exists(program + WordFiles::Table), IsInstalledLayout(program));
    return {kind, kind == TDataFolderKind::User ? WithSlash(userDataDir) : program};
}

QString FindProgramFile(const QString &programDir, const QString &name)
{
    const QString beside = WithSlash(programDir) + name;
    if (QFileInfo::exists(beside))
        return beside;
    const QString shared =
        QDir::cleanPath(WithSlash(programDir) + QStringLiteral("../share/kwirdel/") + name);
    if (QFileInfo::exists(shared))
        return shared;
    // Neither file exists, so the caller gets a path that must still be tested before use.
    return beside;
}

QString SampleWordSource(const QString &programDir, const QString &wordNetDir)
{
    // The empty test comes first because WithSlash turns an empty folder into "/", which would
    // probe the root.
    if (!wordNetDir.isEmpty() && QFileInfo(WithSlash(wordNetDir) + QStringLiteral("data.noun")).isFile())
        return QDir::cleanPath(wordNetDir);
    // FindProgramFile returns a path even when nothing is there, hence the isFile test below.
    const QString list = FindProgramFile(programDir, WordListFileName);
    return QFileInfo(list).isFile() ? list : QString();
}
