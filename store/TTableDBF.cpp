/*
 * Gives its callers an ordered, filtered cursor over one word table file and edits the record
 * under it. Names, order and filters are kept in the private state; open() acquires the shared
 * TableFile, and on an open table the order and filter setters, appends, deletes and pack run
 * d->apply, which rebuilds the rows that the cursor and the row reads use. Field reads go through
 * the current slot, which during a filter pass is the candidate record, so a filter event reads it
 * with the same methods. Names, type and exclusive mode can change only on a closed table. A
 * stopped pass throws EQuestionStopped, and the setters that catch it put their previous settings
 * back.
 */
#include "store/TTableDBF.h"

#include "common/Matchers.h"
#include "common/TextUtils.h"
#include "store/CursorState.h"
#include "store/SearchLists.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace {

// An invalid or null value becomes an empty text. Dates are written as ISO text, and a date with a
// time loses its time: 5 March 2024 14:30 gives "2024-03-05".
QString variantText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(Qt::ISODate);
    return value.toString();
}

// The texts of one record's values, as the fields are given them.
QStringList TextsOf(const QVariantList &values)
{
    QStringList texts;
    texts.reserve(values.size());
    for (const QVariant &v : values)
        texts << variantText(v);
    return texts;
}

} // namespace

// CursorState runs the passes and calls back through these overrides, which turn its news into the
// table's signals and its questions into calls of the attached events.
struct TTableDBF::Impl : CursorState {
    TTableDBF *q = nullptr;
    TFilterRecordEvent onFilter;
    TFilterHintEvent onHint;

    void viewChanged() override { emit q->viewChanged(); }
    void currentChanged(int row) override { emit q->currentChanged(row); }
    QString path() const override { return q->filePath(); }
    bool hasRecordFilter() const override { return bool(onFilter); }
    // Calls onFilter without testing it, and an empty std::function throws when called, so
    // hasRecordFilter() must have answered true first.
    void askRecordFilter(bool &accept) override { onFilter(*q, accept); }
    std::optional<FilterHint> askHint() override
    {
        // nullopt says that no hint event is attached, which differs from an event that returned a
        // hint promising nothing.
        if (!onHint)
            return std::nullopt;
        return onHint(*q);
    }
};

TTableDBF::TTableDBF(QObject *parent) : QObject(parent), d(std::make_unique<Impl>())
{
    // The overrides of Impl dereference q, so it is set before anything can run a pass or emit.
    d->q = this;
}

TTableDBF::~TTableDBF()
{
    // Leave quietly: no signals to half-destroyed listeners.
    d->file.reset();
}

void TTableDBF::setTableName(const QString &name)
{
    // filePath() works the path out afresh from the names at each call, so a name changed on an
    // open table would make messages and path() point at a file other than the open one.
    d->requireClosed();
    d->tableName = name;
}

const QString &TTableDBF::tableName() const
{
    return d->tableName;
}

void TTableDBF::setDatabaseName(const QString &name)
{
    d->requireClosed();
    d->databaseName = name;
}

const QString &TTableDBF::databaseName() const
{
    return d->databaseName;
}

void TTableDBF::setTableType(TTableType type)
{
    d->requireClosed();
    d->type = type;
}

TTableType TTableDBF::tableType() const
{
    return d->type;
}

// Tries three places in order: an absolute name stands alone, otherwise the database name is the
// folder, otherwise the current directory as it is at the time of the call. The name "words.DB"
// loses its three last characters and becomes "words.db". Without a table name the path is empty,
// which is why open, addIndex and createTable test the name first.
QString TTableDBF::filePath() const
{
    if (d->tableName.isEmpty())
        return QString();
    QString name = d->tableName;
    // The data file is always "<base>.db", whatever case the name gives its extension.
    if (name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        name = name.chopped(3);
    name += QLatin1String(".db");
    if (QFileInfo(name).isAbsolute())
        return QDir::cleanPath(name);
    if (!d->databaseName.isEmpty())
        return QDir::cleanPath(QDir(d->databaseName).absoluteFilePath(name));
    return QDir::cleanPath(QDir::current().absoluteFilePath(name));
}

// Acquires the file into a local pointer and installs it in d->file only after the index name and
// the filter have been checked, so a failure before that point releases the file again. Does
// nothing on a table already open.
void TTableDBF::open()
{
    if (d->active())
        return;
    if (d->tableName.isEmpty())
        throw EDatabaseError(QStringLiteral("Table name is missing"));
    std::shared_ptr<TableFile> file =
        TableFile::acquire(filePath(), d->exclusive, TSession::Default().passwords());
    const std::shared_ptr<const RecordStore> st = file->store();
    // An index name set while the table was closed was stored unchecked; this is where a wrong one
    // is found.
    RequireIndex(*st, d->indexName);
    // The file's own definitions replace whatever the caller had put in fieldDefs and indexDefs,
    // with the primary index first and the secondary ones after it.
    d->fieldDefs = st->fields();
    d->indexDefs.clear();
    if (st->primary())
        d->indexDefs.append(st->primary()->def);
    for (const IndexOrder &ix : st->secondary())
        d->indexDefs.append(ix.def);
    std::unique_ptr<FilterExpression> expr;
    // A filter set on a closed table is kept only as text, since it is parsed against the table's
    // fields. A bad expression therefore throws here, not in setFilter.
    if (!d->filterText.isEmpty())
        expr = FilterExpression::parse(d->filterText, d->filterFields());
    d->filterExpr = std::move(expr);
    // One buffer for each field; fieldText indexes this vector by field position and relies on its
    // size matching the store's field count.
    d->scratch.assign(size_t(st->fieldCount()), QString());
    d->editing = false;
    d->file = std::move(file);
    try {
        d->apply(false);
    } catch (...) {
        // The file is already installed when the first pass fails or is stopped, so the table is
        // closed again before the error goes on to the caller.
        close();
        throw;
    }
}

// Drops a pending edit without posting it. The result becomes the shared empty one, never null,
// because the cursor methods read it without a test. The signal comes last, so that its listeners
// find the table already closed. The field and index definitions stay, and createTable can use
// them.
void TTableDBF::close()
{
    if (!d->active())
        return;
    d->editing = false;
    d->result = QueryResult::Empty();
    d->row = -1;
    d->eof = true;
    d->store.reset();
    d->file.reset();
    emit viewChanged();
}

void TTableDBF::setActive(bool active)
{
    if (active)
        open();
    else
        close();
}

bool TTableDBF::active() const
{
    return d->active();
}

void TTableDBF::setExclusive(bool exclusive)
{
    d->requireClosed();
    d->exclusive = exclusive;
}

bool TTableDBF::exclusive() const
{
    return d->exclusive;
}

QList<TFieldDef> &TTableDBF::fieldDefs()
{
    return d->fieldDefs;
}

QList<TIndexDef> &TTableDBF::indexDefs()
{
    return d->indexDefs;
}

void TTableDBF::addIndex(const QString &name, const QString &fields, int options)
{
    if (d->active())
        throw EDatabaseError(QStringLiteral("Table must be closed to add an index: %1").arg(filePath()));
    if (d->tableName.isEmpty())
        throw EDatabaseError(QStringLiteral("Table name is missing"));
    // The file is held only for this call and d->file stays unset, so the table remains closed;
    // indexDefs takes in the new index at the next open.
    std::shared_ptr<TableFile> file =
        TableFile::acquire(filePath(), d->exclusive, TSession::Default().passwords());
    file->addIndex(TIndexDef{name, fields, options});
}

void TTableDBF::createTable()
{
    d->requireClosed();
    if (d->tableName.isEmpty())
        throw EDatabaseError(QStringLiteral("Table name is missing"));
    TableFile::create(filePath(), d->fieldDefs, d->indexDefs);
}

// On an open table the name is checked before anything changes. On a closed one it is only stored,
// and open() checks it.
void TTableDBF::setIndexName(const QString &name)
{
    if (d->active()) {
        RequireIndex(*d->file->store(), name);
        const QString before = d->indexName;
        d->indexName = name;
        try {
            d->apply(true);
        } catch (const EQuestionStopped &) {
            d->indexName = before;
            throw;
        }
        return;
    }
    d->indexName = name;
}

const QString &TTableDBF::indexName() const
{
    return d->indexName;
}

// The filter's text and its parsed form change together. On an open table the parse comes first,
// so a bad expression throws before either is touched; an empty expression leaves no parsed
// filter.
void TTableDBF::setFilter(const QString &expression)
{
    if (d->active()) {
        std::unique_ptr<FilterExpression> expr;
        if (!expression.isEmpty())
            expr = FilterExpression::parse(expression, d->filterFields()); // throws: the old one stays
        // After the swap expr holds the old filter, which stays alive until the pass has ended and
        // can be put back if the pass is stopped.
        std::swap(d->filterExpr, expr);
        const QString before = std::exchange(d->filterText, expression);
        try {
            d->apply(true);
        } catch (const EQuestionStopped &) {
            d->filterExpr = std::move(expr);
            d->filterText = before;
            throw;
        }
        return;
    }
    d->filterText = expression;
    // The old parsed form no longer matches the text; open() parses the new one.
    d->filterExpr.reset();
}

const QString &TTableDBF::filter() const
{
    return d->filterText;
}

void TTableDBF::setFiltered(bool filtered)
{
    const bool before = std::exchange(d->filtered, filtered);
    try {
        d->apply(true);
    } catch (const EQuestionStopped &) {
        d->filtered = before;
        throw;
    }
}

bool TTableDBF::filtered() const
{
    return d->filtered;
}

void TTableDBF::setOnFilterRecord(TFilterRecordEvent event)
{
    d->onFilter = std::move(event);
    d->apply(true);
}

void TTableDBF::setOnFilterHint(TFilterHintEvent event)
{
    d->onHint = std::move(event);
}

void TTableDBF::setOnPassPoll(TPassPollEvent event)
{
    d->onPoll = std::move(event);
}

// The index is checked before the first exchange, so a bad name leaves the settings as they were.
// The old values are then moved aside as a group, and a stopped pass restores all five.
void TTableDBF::setQuestion(const QString &indexName, TFilterRecordEvent event, TFilterHintEvent hint)
{
    if (d->active())
        RequireIndex(*d->file->store(), indexName);
    QString indexBefore = std::exchange(d->indexName, indexName);
    TFilterRecordEvent eventBefore = std::exchange(d->onFilter, std::move(event));
    TFilterHintEvent hintBefore = std::exchange(d->onHint, std::move(hint));
    // A question is asked in place of the record filter's events, so one left here would keep the
    // new event from being called.
    auto questionBefore = std::exchange(d->question, nullptr);
    const bool filteredBefore = std::exchange(d->filtered, true);
    try {
        d->apply(true);
    } catch (const EQuestionStopped &) {
        d->indexName = std::move(indexBefore);
        d->onFilter = std::move(eventBefore);
        d->onHint = std::move(hintBefore);
        d->question = std::move(questionBefore);
        d->filtered = filteredBefore;
        throw;
    }
}

// Leaves onFilter and onHint alone, so there is nothing of them to restore when the pass is
// stopped.
void TTableDBF::setQuestion(const QString &indexName, std::shared_ptr<const RecordQuestion> question)
{
    if (d->active())
        RequireIndex(*d->file->store(), indexName);
    QString indexBefore = std::exchange(d->indexName, indexName);
    auto questionBefore = std::exchange(d->question, std::move(question));
    const bool filteredBefore = std::exchange(d->filtered, true);
    try {
        d->apply(true);
    } catch (const EQuestionStopped &) {
        d->indexName = std::move(indexBefore);
        d->question = std::move(questionBefore);
        d->filtered = filteredBefore;
        throw;
    }
}

const std::shared_ptr<const RecordQuestion> &TTableDBF::question() const
{
    return d->question;
}

void TTableDBF::replaceQuestion(std::shared_ptr<const RecordQuestion> question)
{
    // Without a question in force the call is ignored, so it cannot switch a table from its filter
    // events to a question.
    if (d->question)
        d->question = std::move(question);
}

void TTableDBF::showEveryRecord(const QString &indexName)
{
    if (d->active())
        RequireIndex(*d->file->store(), indexName);
    d->indexName = indexName;
    d->question.reset();
    d->filtered = false;
    d->apply(true);
}

bool TTableDBF::hasOnFilterHint() const
{
    return bool(d->onHint);
}

bool TTableDBF::hasOnFilterRecord() const
{
    return bool(d->onFilter);
}

void TTableDBF::first()
{
    d->moveTo(d->result->isEmpty() ? -1 : 0, false);
}

// On the last row the cursor stays and only eof is set: with 3 rows, next() on row 2 leaves
// recNo() at 2. On an empty result the row is -1, and -1 + 1 < 0 is false, so that too sets eof.
void TTableDBF::next()
{
    if (d->row + 1 < d->result->count())
        d->moveTo(d->row + 1, false);
    else
        d->eof = true;
}

void TTableDBF::last()
{
    d->moveTo(d->result->count() - 1, true);
}

bool TTableDBF::eof() const
{
    // An empty result counts as the end whatever the flag says, so a loop that runs until eof
    // never starts on it.
    return d->eof || d->result->isEmpty();
}

bool TTableDBF::isEmpty() const
{
    return d->result->isEmpty();
}

int TTableDBF::recordCount() const
{
    return d->result->count();
}

std::shared_ptr<const QueryResult> TTableDBF::result() const
{
    return d->result;
}

int TTableDBF::recNo() const
{
    return d->row;
}

void TTableDBF::setRecNo(int row)
{
    // std::clamp needs a lower bound not above the upper one, and an empty result would give 0 and
    // -1. With 10 rows, 50 goes to row 9 and -3 to row 0.
    if (d->result->isEmpty())
        return;
    d->moveTo(std::clamp(row, 0, d->result->count() - 1), false);
}

int TTableDBF::fieldCount() const
{
    return int(d->fieldDefs.size());
}

QString TTableDBF::fieldName(int field) const
{
    return field >= 0 && field < d->fieldDefs.size() ? d->fieldDefs.at(field).name : QString();
}

// Takes the first field whose name matches without regard to case.
int TTableDBF::fieldIndex(const QString &name) const
{
    for (int f = 0; f < d->fieldDefs.size(); ++f) {
        if (d->fieldDefs.at(f).name.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    return -1;
}

QString TTableDBF::rowFieldText(int row, int field) const
{
    return d->result->fieldText(row, field);
}

QString TTableDBF::fieldAsString(const QString &name) const
{
    const int f = fieldIndex(name);
    if (f < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return fieldText(f);
}

// Returns a reference, so each path ends in a string owned by the private state: the empty one,
// the edit value, or the field's scratch buffer. A bad field, a closed table or no current record
// gives the empty text, not an error.
const QString &TTableDBF::fieldText(int field) const
{
    if (!d->store || field < 0 || field >= d->store->fieldCount())
        return d->empty;
    // The edit values stand for the current record only. While a pass has a candidate, the filter
    // must read that candidate even if an edit is pending.
    if (d->editing && d->candidate < 0)
        return d->editValues.at(field);
    const qint64 slot = d->currentSlot();
    if (slot < 0)
        return d->empty;
    QString &out = d->scratch[size_t(field)];
    const RecordStore &st = *d->store;
    // The key's text is not taken from the record view but written from the numeric id at each
    // read.
    if (field == st.keyField()) {
        out.setNum(st.ids()[size_t(slot)]);
        return out;
    }
    // Copied into a buffer that keeps its capacity, so reading a record does not allocate.
    const QStringView text = d->view(quint32(slot)).text(field);
    // The view may already lie in this very buffer, and then there is nothing to copy; memcpy must
    // not be given overlapping ranges.
    if (text.data() != out.constData()) {
        out.resize(text.size());
        if (!text.isEmpty())
            std::memcpy(out.data(), text.data(), size_t(text.size()) * sizeof(QChar));
    }
    return out;
}

// Follows the same choice of source as fieldText, as fieldHead and fieldSignature do: the edit
// values outside a pass, otherwise the values kept for the slot.
qsizetype TTableDBF::fieldLength(int field) const
{
    if (!d->store || field < 0 || field >= d->store->fieldCount())
        return 0;
    if (d->editing && d->candidate < 0)
        return fieldText(field).size();
    const qint64 slot = d->currentSlot();
    return slot < 0 ? 0 : d->view(quint32(slot)).length(field);
}

quint32 TTableDBF::fieldHead(int field) const
{
    if (!d->store || field < 0 || field >= d->store->fieldCount())
        return 0;
    if (d->editing && d->candidate < 0)
        return HeadOf(fieldText(field));
    const qint64 slot = d->currentSlot();
    return slot < 0 ? 0 : d->view(quint32(slot)).head(field);
}

QStringView TTableDBF::fieldView(int field) const
{
    if (!d->store || field < 0 || field >= d->store->fieldCount())
        return {};
    // These texts have no stored characters to point at, so the view is of fieldText's string.
    if ((d->editing && d->candidate < 0) || field == d->store->keyField())
        return fieldText(field);
    const qint64 slot = d->currentSlot();
    return slot < 0 ? QStringView() : d->view(quint32(slot)).text(field);
}

quint64 TTableDBF::fieldSignature(int field) const
{
    if (!d->store || field < 0 || field >= d->store->fieldCount())
        return ClueSignature(QStringView());
    if (d->editing && d->candidate < 0)
        return ClueSignature(fieldText(field));
    const qint64 slot = d->currentSlot();
    return slot < 0 ? ClueSignature(QStringView()) : d->view(quint32(slot)).signature(field);
}

RecordView TTableDBF::currentRecord() const
{
    d->requireOpen();
    const qint64 slot = d->currentSlot();
    if (slot < 0)
        throw EDatabaseError(QStringLiteral("No current record: %1").arg(filePath()));
    return d->view(quint32(slot));
}

void TTableDBF::setFieldAsString(const QString &name, const QString &value)
{
    const int f = fieldIndex(name);
    if (f < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    if (!d->editing)
        throw EDatabaseError(QStringLiteral("Table is not in edit mode: %1").arg(filePath()));
    // These numbers are given by the engine, so an edit may not set them.
    if (f == d->store->keyField() || d->fieldDefs.at(f).type == TFieldType::ftAutoInc)
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(d->fieldDefs.at(f).name));
    // The edit keeps what storedValue makes of the text, so fieldText reads that back and not
    // necessarily the text as given.
    d->editValues[f] = d->file->storedValue(f, value);
}

void TTableDBF::appendRecord(const QVariantList &values)
{
    d->requireOpen();
    // The pass after the append moves the cursor to the new record, so an edit of the old one is
    // posted while it is still current.
    if (d->editing)
        d->postEdit();
    const quint32 slot = d->file->append(TextsOf(values));
    // The slot is a position in the file's store after the append, so the id to go to is looked up
    // there and not in d->store.
    d->apply(false, d->file->store()->ids()[slot]);
}

void TTableDBF::appendRecords(const QList<QVariantList> &rows)
{
    d->requireOpen();
    if (d->editing)
        d->postEdit();
    // An empty list still posts the pending edit above, but makes no commit and no pass.
    if (rows.isEmpty())
        return;
    QList<QStringList> texts;
    texts.reserve(rows.size());
    for (const QVariantList &values : rows)
        texts.append(TextsOf(values));
    const quint32 slot = d->file->appendMany(texts);
    d->apply(false, d->file->store()->ids()[slot]);
}

qsizetype TTableDBF::appendRecords(const QList<QVariantList> &rows, const TAppendChoice &choose)
{
    QList<QStringList> texts;
    texts.reserve(rows.size());
    for (const QVariantList &values : rows)
        texts.append(TextsOf(values));
    return appendTexts(std::move(texts), choose);
}

qsizetype TTableDBF::appendTexts(QList<QStringList> rows, const TAppendChoice &choose)
{
    d->requireOpen();
    if (d->editing)
        d->postEdit();
    if (rows.isEmpty())
        return 0;
    quint32 slot = 0;
    const qsizetype added = d->file->appendChosen(std::move(rows), choose, slot);
    // When choose keeps no row, slot has no meaning, and the rows and the cursor stay as they are.
    if (added > 0)
        d->apply(false, d->file->store()->ids()[slot]);
    return added;
}

void TTableDBF::edit()
{
    d->requireOpen();
    // A second call keeps the values already set in this edit instead of reading the record again.
    if (d->editing)
        return;
    if (d->currentSlot() < 0)
        throw EDatabaseError(QStringLiteral("Cannot edit: no current record in %1").arg(filePath()));
    d->editValues = d->currentValues();
    // editValues takes the changes, while editOriginal keeps the record as it was when the edit
    // began.
    d->editOriginal = d->editValues;
    d->editing = true;
}

void TTableDBF::post()
{
    if (d->active() && d->editing)
        d->postEdit();
}

void TTableDBF::cancel()
{
    // Clearing the flag is enough: the edit values are read only while it is set, and the next
    // edit() overwrites them.
    d->editing = false;
}

// Drops a pending edit, since its record is going. The slot and the row are taken before the
// removal, because the pass after it rebuilds the rows.
void TTableDBF::deleteRecord()
{
    d->requireOpen();
    d->editing = false;
    const qint64 slot = d->currentSlot();
    if (slot < 0)
        throw EDatabaseError(QStringLiteral("Cannot delete: no current record in %1").arg(filePath()));
    const int oldRow = d->row;
    d->file->remove(d->store->ids()[size_t(slot)]);
    d->apply(false);
    // The cursor goes to the record that moved up into the old place. Of 5 rows, deleting row 2
    // leaves it on row 2, the former row 3; deleting row 4 gives min(4, 3) = 3, the new last row.
    if (!d->result->isEmpty())
        d->moveTo(std::min(oldRow, d->result->count() - 1), false);
}

void TTableDBF::flushBuffers()
{
    d->requireOpen();
    // Posted first, so that the pending edit is part of what is flushed.
    if (d->editing)
        d->postEdit();
    d->file->flush();
}

void TTableDBF::keepSearchData(int clueField, int wordField)
{
    d->requireOpen();
    d->file->keepSearchData(clueField, wordField);
}

void TTableDBF::refresh()
{
    d->requireOpen();
    d->apply(true);
}

// A binary search over the rows shown, which works because they are sorted by the same order that
// compareKey uses. With the keys "apple", "cat" and "dog", "bat" finds row 1, and "zebra" passes
// the end and goes to the last row.
void TTableDBF::findNearest(const QString &key)
{
    d->requireOpen();
    if (d->editing)
        d->postEdit();
    const RecordStore &st = *d->store;
    const IndexOrder *ix = st.findIndex(d->indexName);
    IndexOrder byKey;
    // Without a named index, or with one that goes by the key, the search compares the key field
    // itself. A table without a key field has nothing to compare, so the cursor goes to the first
    // row.
    if (ix == nullptr || ix->byKey) {
        if (st.keyField() < 0) {
            first();
            return;
        }
        byKey.fields = {st.keyField()};
        ix = &byKey;
    }
    const QStringList keys{key};
    const std::vector<quint32> &rows = d->result->rowSlots();
    // The 0 is only the value lower_bound insists on; the lambda ignores it and compares each slot
    // with keys.
    const auto at = std::lower_bound(rows.begin(), rows.end(), 0,
                                     [&](quint32 slot, int) { return st.compareKey(*ix, slot, keys) < 0; });
    if (at == rows.end())
        d->moveTo(int(rows.size()) - 1, true);
    else
        d->moveTo(int(at - rows.begin()), false);
}

void TTableDBF::pack()
{
    if (!d->active())
        throw EDatabaseError(QStringLiteral("Table must be opened to be packed"));
    if (d->type != TTableType::ttParadox && d->type != TTableType::ttDefault &&
        d->type != TTableType::ttDBase)
        throw EDatabaseError(QStringLiteral("Incorrect table type: %1").arg(TableTypeName(d->type)));
    // The edit is posted before the rewrite so that the packed file holds it; the pass afterwards
    // rebuilds the rows from the rewritten store.
    if (d->editing)
        d->postEdit();
    d->file->pack();
    d->apply(false);
}

QString TTableDBF::readOnlyReason() const
{
    d->requireOpen();
    return d->file->readOnlyReason();
}

void TTableDBF::protectWithPassword(const QString &password)
{
    // Asks the open file whether it is held exclusively, not the exclusive setting of this object.
    // The active test comes first because a closed table has no file to ask.
    if (!d->active() || !d->file->exclusive())
        throw EDatabaseError(
            QStringLiteral("Table must be opened exclusively to be protected: %1").arg(filePath()));
    if (password.isEmpty())
        throw EDatabaseError(QStringLiteral("The password is empty"));
    d->file->protect(password);
}
