/*
 * Settles the data folder at start-up and, when that is the user's own folder, fills it with a
 * sample word table. PrepareDataFolder sets the folder first, then looks for a table and a word
 * source, and hands both paths to BuildSampleTable. That runs the importer as a child process
 * under a local event loop, so the progress window stays alive and can cancel it. BuildSampleTable
 * reports failure by throwing, and PrepareDataFolder turns this into an error box.
 */
#include "app/SampleTable.h"

#include "app/Application.h"
#include "common/DataFolder.h"
#include "common/Errors.h"
#include "common/TextUtils.h"
#include "store/WordTable.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>

namespace {

// Exit statuses of the import that leave a complete table: done, and done with bad lines skipped.
constexpr int ImportDone = 0;
constexpr int ImportDoneSkipped = 2;

const QString WordNetDir = QStringLiteral("/usr/share/wordnet");

} // namespace

bool BuildSampleTable(const QString &importer, const QString &source, const QString &table, QWidget *parent)
{
    if (QFileInfo::exists(table))
        return true;
    if (!QFileInfo(importer).isExecutable())
        throw EKwirdelError(
            QStringLiteral("The sample word table cannot be made: %1 is missing").arg(importer));

    // Standard output is thrown away and standard error kept apart, because its text becomes the
    // reason in the failure message below.
    QProcess import;
    import.setProgram(importer);
    // The import's preset makes the same sample as the run script.
    import.setArguments({QStringLiteral("--sample"), QStringLiteral("--quiet"), table, source});
    import.setProcessChannelMode(QProcess::SeparateChannels);
    import.setStandardOutputFile(QProcess::nullDevice());

    // Minimum and maximum are both 0, which gives a busy bar without a percentage.
    QProgressDialog progress(QStringLiteral("Making the sample word table from %1...").arg(source),
                             QStringLiteral("Cancel"), 0, 0, parent);
    progress.setWindowTitle(QStringLiteral("Kwirdel"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);

    QEventLoop loop;
    bool stopped = false;
    QObject::connect(&import, &QProcess::finished, &loop, &QEventLoop::quit);
    // A process that fails to start emits no finished(), so this error has to end the loop itself.
    // Other errors are left to finished().
    QObject::connect(&import, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    const QMetaObject::Connection stop =
        QObject::connect(&progress, &QProgressDialog::canceled, &import, [&import, &stopped] {
            // The import adds nothing when stopped and makes a new table only once it is complete.
            stopped = true;
            import.terminate();
        });
    import.start();
    progress.show();
    // A start that has failed already has called quit() before the loop ran, where it has no
    // effect; entering exec() then would wait forever.
    if (import.state() != QProcess::NotRunning || import.error() != QProcess::FailedToStart)
        loop.exec();
    // Closing the window reports a cancel too; the import is over by now.
    QObject::disconnect(stop);
    progress.close();

    if (import.error() == QProcess::FailedToStart)
        throw EKwirdelError(
            QStringLiteral("The sample word table cannot be made: %1 does not start").arg(importer));
    // After a cancel the exit status is not judged: the import may have completed the table before
    // the signal reached it, so the file itself decides.
    if (stopped)
        return QFileInfo::exists(table);
    const bool done = import.exitStatus() == QProcess::NormalExit &&
                      (import.exitCode() == ImportDone || import.exitCode() == ImportDoneSkipped);
    if (!done) {
        const QString why = QString::fromUtf8(import.readAllStandardError()).trimmed();
        throw EKwirdelError(QStringLiteral("The sample word table was not made from %1: %2")
                                .arg(source, why.isEmpty() ? QStringLiteral("the import failed") : why));
    }
    return QFileInfo::exists(table);
}

void PrepareDataFolder()
{
    PrepareDataFolder(ExecutableDir(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                      WordNetDir);
}

void PrepareDataFolder(const QString &programDir, const QString &userDataDir, const QString &wordNetDir)
{
    const TDataFolder folder = DecideDataFolder(programDir, userDataDir);
    SetAppDir(folder.dir);
    // Only the user's folder gets a sample table; with any other kind the work ends once AppDir()
    // is set.
    if (folder.kind != TDataFolderKind::User)
        return;
    try {
        if (!QDir().mkpath(folder.dir))
            throw EKwirdelError(QStringLiteral("The data folder %1 cannot be made").arg(folder.dir));
        // The two parts are joined as they stand, with no separator added here.
        const QString table = folder.dir + WordTable::FileName;
        if (QFileInfo::exists(table))
            return;
        const QString source = SampleWordSource(programDir, wordNetDir);
        // Having no word source is not an error: the program starts without a table and shows no
        // box.
        if (source.isEmpty())
            return;
        // The importer is looked for beside the program. "/opt/k" and "/opt/k/" both lead to
        // "/opt/k/kwirdel-import".
        QString importer = programDir;
        if (!importer.endsWith(QLatin1Char('/')))
            importer += QLatin1Char('/');
        BuildSampleTable(importer + QStringLiteral("kwirdel-import"), source, table);
    } catch (const std::exception &error) {
        ShowException(error);
    }
}
