#include "tools/import/WordImport.h"

#include "common/Errors.h"
#include "store/TTableDBF.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const QString kCounter = QStringLiteral("Counter");
const QString kWord = QStringLiteral("Word");
const QString kDescription = QStringLiteral("Description");

void CreateWordTable(TTableDBF &table)
{
    table.fieldDefs() = {
        {kCounter, TFieldType::ftAutoInc, 0, false},
        {kWord, TFieldType::ftString, kWordSize, false},
        {kDescription, TFieldType::ftString, kClueSize, false},
    };
    table.indexDefs() = {{QString(), kCounter, ixPrimary}};
    table.createTable();
}

void AddSecondaryIndexes(TTableDBF &table)
{
    table.addIndex(QStringLiteral("byWord"), kWord, ixCaseInsensitive);
    table.addIndex(QStringLiteral("byDescription"), kDescription, ixCaseInsensitive);
    table.addIndex(QStringLiteral("byWordDescription"), kWord + QLatin1Char(';') + kDescription,
                   ixCaseInsensitive);
}

bool Cancelled(const ImportOptions &options)
{
    return options.cancel && options.cancel->load(std::memory_order_relaxed);
}

// Appends every record to the open table; stops with EAbort when cancelled. `written` counts
// the records that reached the table, so a caller can take them out again.
void AppendAll(TTableDBF &table, const std::vector<WordEntry> &records, const ImportOptions &options,
               qint64 &written)
{
    const qint64 total = static_cast<qint64>(records.size());
    for (const WordEntry &e : records) {
        if (Cancelled(options))
            throw EAbort(QStringLiteral("Import cancelled"));
        table.appendRecord({QVariant(), e.word, e.clue});
        ++written;
        if (options.progress && written % 4096 == 0)
            options.progress(written, total);
    }
    if (options.progress)
        options.progress(written, total);
}

// Takes the last `count` records (by Counter) out again.
void RemoveLast(TTableDBF &table, qint64 count)
{
    table.setFiltered(false);
    table.setIndexName(QString());
    for (qint64 k = 0; k < count && !table.isEmpty(); ++k) {
        table.last();
        table.deleteRecord();
    }
    table.flushBuffers();
}

QString Describe(const QString &path, const EKwirdelError &e)
{
    return QStringLiteral("Cannot use the word table %1: %2").arg(path, e.message());
}

ImportResult CreateNew(const QString &tablePath, const std::vector<WordEntry> &records,
                       const ImportOptions &options)
{
    const QFileInfo target(tablePath);
    const QDir dir = target.absoluteDir();
    if (!dir.exists())
        throw EKwirdelError(QStringLiteral("The folder %1 does not exist.").arg(dir.path()));
    // Built aside under the same file name, then moved in, so that no half-filled table can be
    // taken for a finished one.
    QTemporaryDir work(dir.filePath(QStringLiteral(".kwirdel-import-XXXXXX")));
    if (!work.isValid())
        throw EKwirdelError(
            QStringLiteral("Cannot make a working folder in %1: %2").arg(dir.path(), work.errorString()));
    const QString building = QDir(work.path()).filePath(target.fileName());

    ImportResult result;
    {
        TTableDBF table;
        table.setTableName(building);
        table.setTableType(TTableType::ttParadox);
        CreateWordTable(table);
        table.open();
        AppendAll(table, records, options, result.added);
        table.flushBuffers();
        table.close();
        AddSecondaryIndexes(table);
        // Proves the finished table opens with its indexes before it is moved in.
        table.setIndexName(QStringLiteral("byWordDescription"));
        table.open();
        table.close();
    }
    if (Cancelled(options))
        throw EAbort(QStringLiteral("Import cancelled"));

    QStringList files = QDir(work.path()).entryList(QDir::Files | QDir::Hidden);
    // The table file goes first: should a later move fail, the program rebuilds missing indexes.
    std::stable_partition(files.begin(), files.end(),
                          [&](const QString &f) { return f == target.fileName(); });
    for (const QString &f : files) {
        const QString destination = dir.filePath(f);
        if (QFileInfo::exists(destination)) {
            if (f == target.fileName())
                throw EKwirdelError(
                    QStringLiteral("%1 appeared while it was being built; it was left as it is.")
                        .arg(tablePath));
            // Index files without their table belong to nothing.
            QFile::remove(destination);
        }
        if (!QFile::rename(QDir(work.path()).filePath(f), destination))
            throw EKwirdelError(QStringLiteral("Cannot move %1 into %2.").arg(f, dir.path()));
    }
    result.created = true;
    return result;
}

} // namespace

bool IsWordTable(const TTableDBF &table)
{
    return table.fieldCount() == 3 && table.fieldName(0).compare(kCounter, Qt::CaseInsensitive) == 0 &&
           table.fieldName(1).compare(kWord, Qt::CaseInsensitive) == 0 &&
           table.fieldName(2).compare(kDescription, Qt::CaseInsensitive) == 0;
}

ImportResult ImportRecords(const QString &tablePath, const std::vector<WordEntry> &records,
                           const ImportOptions &options)
{
    const QString path = QFileInfo(tablePath).absoluteFilePath();
    if (!QFileInfo::exists(path))
        return CreateNew(path, records, options);
    if (options.createOnly)
        throw EKwirdelError(QStringLiteral("%1 exists already; it was left as it is.").arg(path));

    TTableDBF table;
    table.setTableName(path);
    table.setTableType(TTableType::ttParadox);
    try {
        table.open();
    } catch (const EKwirdelError &e) {
        throw EKwirdelError(Describe(path, e));
    }
    if (!IsWordTable(table))
        throw EKwirdelError(QStringLiteral("%1 is not a word table: it lacks the fields Counter, Word and "
                                           "Description.")
                                .arg(path));
    ImportResult result;
    try {
        AppendAll(table, records, options, result.added);
        table.flushBuffers();
    } catch (...) {
        try {
            RemoveLast(table, result.added);
        } catch (const EKwirdelError &) {
            // The first failure is the one worth reporting.
        }
        throw;
    }
    table.close();
    return result;
}

QByteArray ExportLine(const QString &word, const QString &clue)
{
    auto field = [](QString text) {
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const bool quote = text.contains(QLatin1Char('\t')) || text.trimmed().startsWith(QLatin1Char('"'));
        if (quote)
            text = QLatin1Char('"') + text.replace(QLatin1String("\""), QLatin1String("\"\"")) +
                   QLatin1Char('"');
        return text.toUtf8();
    };
    return field(word) + '\t' + field(clue);
}

qint64 ExportTable(const QString &tablePath, QIODevice &out, const ProgressFunction &progress)
{
    const QString path = QFileInfo(tablePath).absoluteFilePath();
    if (!QFileInfo::exists(path))
        throw EKwirdelError(QStringLiteral("There is no word table %1.").arg(path));
    TTableDBF table;
    table.setTableName(path);
    table.setTableType(TTableType::ttParadox);
    try {
        table.open();
    } catch (const EKwirdelError &e) {
        throw EKwirdelError(Describe(path, e));
    }
    if (!IsWordTable(table))
        throw EKwirdelError(QStringLiteral("%1 is not a word table: it lacks the fields Counter, Word and "
                                           "Description.")
                                .arg(path));
    table.setFiltered(false);
    table.setIndexName(QString());
    const int word = table.fieldIndex(kWord);
    const int clue = table.fieldIndex(kDescription);
    const int rows = table.recordCount();
    QByteArray chunk;
    for (int row = 0; row < rows; ++row) {
        chunk += ExportLine(table.rowFieldText(row, word), table.rowFieldText(row, clue));
        chunk += '\n';
        if (chunk.size() >= (1 << 16) || row + 1 == rows) {
            if (out.write(chunk) != chunk.size())
                throw EKwirdelError(QStringLiteral("Cannot write the export: %1").arg(out.errorString()));
            chunk.clear();
            if (progress)
                progress(row + 1, rows);
        }
    }
    table.close();
    return rows;
}
