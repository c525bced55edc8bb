/*
 * Supplies the benchmarks with records and with files built from them. The WordNet sample is read
 * once per process and shared; RepeatedSample and DrawSample copy records out of it, and
 * KeptSampleTable imports such a repetition into a folder that later runs reuse. MakeWhole does
 * the same for data of any kind, building beside the target and renaming. Failures are thrown as
 * runtime errors, so a benchmark does not go on with partial data.
 */
#include "bench/BenchSample.h"

#include "tools/import/WordImport.h"
#include "tools/import/WordNetReader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <stdexcept>

namespace {

QString WordNetDir()
{
    // A variable that is set but empty counts as unset.
    const QByteArray env = qgetenv("KWIRDEL_WORDNET");
    return env.isEmpty() ? QStringLiteral("/usr/share/wordnet") : QString::fromLocal8Bit(env);
}

QString FolderName(qsizetype n)
{
    return QStringLiteral("sample-%1").arg(n);
}

} // namespace

QString BenchDataDir()
{
    const QByteArray env = qgetenv("KWIRDEL_BENCH_DATA");
    return env.isEmpty() ? QStringLiteral(KWIRDEL_BENCH_DATA_DIR) : QString::fromLocal8Bit(env);
}

const std::vector<WordEntry> &SampleRecords()
{
    // The static is initialised on the first call. If the reading throws, it stays uninitialised
    // and the next call reads again.
    static const std::vector<WordEntry> sample = [] {
        std::vector<WordEntry> records;
        ImportTally tally;
        ReadWordNet(WordNetDir(), records, tally);
        if (records.empty())
            throw std::runtime_error("the WordNet sample is empty");
        return records;
    }();
    return sample;
}

std::vector<WordEntry> RepeatedSample(qsizetype n)
{
    const std::vector<WordEntry> &sample = SampleRecords();
    std::vector<WordEntry> records;
    records.reserve(size_t(n));
    // The index wraps around the sample: with 3 records and n = 7 it runs 0, 1, 2, 0, 1, 2, 0.
    while (qsizetype(records.size()) < n)
        records.push_back(sample[records.size() % sample.size()]);
    return records;
}

// A marker written last says the folder is complete.
KeptTable KeptSampleTable(qsizetype n)
{
    // Only n names the folder, so a table kept from one sample is also returned after the sample
    // has changed.
    const QString folder = BenchDataDir() + QLatin1Char('/') + FolderName(n);
    const KeptTable kept{folder + QStringLiteral("/kwirdel.db"), folder + QStringLiteral("/records.txt")};
    const QString done = folder + QStringLiteral("/complete");
    if (QFileInfo::exists(done))
        return kept;
    // Without the marker, whatever is here comes from a build that was cut short, so it goes
    // before the import starts.
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot make the benchmark data folder");
    ImportRecords(kept.table, RepeatedSample(n));
    QSaveFile text(kept.text);
    if (!text.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the text export");
    ExportTable(kept.table, text);
    // QSaveFile writes to a temporary file, and the text gets its real name only on commit.
    if (!text.commit())
        throw std::runtime_error("cannot write the text export");
    // Opening for writing creates the file; it stays empty, as only its existence is checked.
    QFile marker(done);
    if (!marker.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot mark the benchmark data complete");
    return kept;
}

// The lock file stays behind: it belongs to whoever holds the table open.
QString CopyTable(const QString &table, const QString &folder)
{
    const TableFiles files = ResolveTable(table);
    const QDir to(folder);
    for (const QString &file : files.all()) {
        if (!QFileInfo::exists(file) || file.endsWith(QStringLiteral(".lck")))
            continue;
        const QString name = to.filePath(QFileInfo(file).fileName());
        // QFile::copy does not overwrite, so an earlier copy has to be removed first.
        QFile::remove(name);
        if (!QFile::copy(file, name))
            throw std::runtime_error("cannot copy a benchmark table");
    }
    return to.filePath(QFileInfo(files.db).fileName());
}

void MakeWhole(const QString &folder, const std::function<void(const QString &making)> &fill,
               const QByteArray &maker)
{
    const QString stamp = QStringLiteral("/made-by");
    if (QFileInfo::exists(folder)) {
        QFile made(folder + stamp);
        // With no maker, any existing folder will do. With one, a missing or different stamp has
        // the folder made again.
        if (maker.isEmpty() || (made.open(QIODevice::ReadOnly) && made.readAll() == maker))
            return;
    }
    const QString making = folder + QStringLiteral(".making");
    // Leftovers of an interrupted run would otherwise mix with the new files.
    QDir(making).removeRecursively();
    if (!QDir().mkpath(making))
        throw std::runtime_error("cannot make the benchmark data folder");
    fill(making);
    // The stamp is written before the rename, so the folder never appears under its final name
    // without it.
    if (!maker.isEmpty()) {
        QFile made(making + stamp);
        if (!made.open(QIODevice::WriteOnly) || made.write(maker) != maker.size())
            throw std::runtime_error("cannot mark what made the benchmark data");
    }
    // The old folder moved aside first: the new one then takes its name whole.
    if (QFileInfo::exists(folder)) {
        const QString old = folder + QStringLiteral(".old");
        QDir(old).removeRecursively();
        if (!QDir().rename(folder, old))
            throw std::runtime_error("cannot replace the benchmark data");
        // A stop between the two renames leaves no folder under the final name, and the next call
        // makes it again.
        QDir(old).removeRecursively();
    }
    if (!QDir().rename(making, folder))
        throw std::runtime_error("cannot keep the benchmark data");
}

QByteArray ProgramDigest(const QString &program)
{
    QFile file(program);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !digest.addData(&file))
        throw std::runtime_error("cannot read the program that makes the benchmark data");
    return digest.result().toHex();
}

std::vector<WordEntry> DrawSample(qsizetype count, quint32 seed)
{
    const std::vector<WordEntry> &sample = SampleRecords();
    QRandomGenerator rng(seed);
    std::vector<WordEntry> drawn;
    drawn.reserve(size_t(count));
    // Drawn with replacement: a record can come up more than once, and count may exceed the
    // sample's size.
    for (qsizetype i = 0; i < count; ++i)
        drawn.push_back(sample[size_t(rng.bounded(quint64(sample.size())))]);
    return drawn;
}
