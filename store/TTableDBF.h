#pragma once

#include "common/Errors.h"
#include "store/FilterHint.h"
#include "store/TableDefs.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <functional>
#include <memory>

// The table layer: a table object over one word table file set (<name>.db, <name>.px,
// <name>.xg0). Records live in the SQLite database <name>.db; the records of one file are held
// in memory once per process and shared by every table object open on it. Every failure raises
// EDatabaseError with a message that names the file or the thing that failed.

class TableFile;      // the shared in-memory records of one file
class QueryResult;    // the rows a pass gave
class RecordQuestion; // a question handed down
class RecordView;     // one record as a question reads it

class TTableDBF : public QObject {
    Q_OBJECT
public:
    // The record filter: sets accept; reads the candidate record through the table.
    using TFilterRecordEvent = std::function<void(TTableDBF &table, bool &accept)>;

    explicit TTableDBF(QObject *parent = nullptr);
    ~TTableDBF() override;
    TTableDBF(const TTableDBF &) = delete;
    TTableDBF &operator=(const TTableDBF &) = delete;

    // Naming. A full path alone locates the table; a bare name is looked up in the current
    // directory when the table opens. Changing them needs a closed table.
    void setTableName(const QString &name);
    const QString &tableName() const;
    void setDatabaseName(const QString &name);
    const QString &databaseName() const;
    void setTableType(TTableType type);
    TTableType tableType() const;
    QString filePath() const; // the absolute path of the .db file the names resolve to

    // Opening. Failures: "Table does not exist: <path>", "Table is busy: <path>",
    // "Index not found: <name>", a damaged file, a password the session lacks.
    void open();
    void close(); // never throws for a closed table
    void setActive(bool active);
    bool active() const;
    void setExclusive(bool exclusive); // table closed
    bool exclusive() const;

    // Definitions used by createTable.
    QList<TFieldDef> &fieldDefs();
    QList<TIndexDef> &indexDefs();
    // Builds and stores an index; the table must be closed.
    void addIndex(const QString &name, const QString &fields, int options);
    // Replaces any table of this name and its index files by an empty one with only the
    // index definitions given.
    void createTable();

    // Order and filters. Each change re-applies the order and filters and goes to the first
    // record that passes.
    void setIndexName(const QString &name);
    const QString &indexName() const;
    void setFilter(const QString &expression); // empty removes; a bad expression throws, old stays
    const QString &filter() const;
    void setFiltered(bool filtered);
    bool filtered() const;
    void setOnFilterRecord(TFilterRecordEvent event); // empty function detaches
    bool hasOnFilterRecord() const;

    // What the record filter promises before a pass (see FilterHint); the records a deciding hint
    // accepts pass without the record filter's event, unless a free filter is set.
    using TFilterHint = FilterHint;
    // TextHead and HeadRulesOut, under the names the record filters know.
    static quint32 HeadOf(QStringView text) { return TextHead(text); }
    static bool HeadRulesOut(quint32 head, quint32 want, quint32 mask)
    {
        return ::HeadRulesOut(head, want, mask);
    }
    // Asked at the start of every pass that runs the record filter; setting it re-applies nothing.
    using TFilterHintEvent = std::function<TFilterHint(const TTableDBF &table)>;
    void setOnFilterHint(TFilterHintEvent event); // empty function detaches
    bool hasOnFilterHint() const;
    // Order, record filter and its hint at once, filtering on: one pass where the setters one
    // after another would make three. A bad index name throws and changes nothing.
    void setQuestion(const QString &indexName, TFilterRecordEvent event, TFilterHintEvent hint);
    // Order and a question at once, filtering on: the pass asks the question itself for each
    // record, and its pre-check, in place of the record filter's events, which stay attached for
    // when the question is taken away (a null one). A bad index name throws and changes nothing.
    void setQuestion(const QString &indexName, std::shared_ptr<const RecordQuestion> question);
    const std::shared_ptr<const RecordQuestion> &question() const;
    // The question the next pass asks, in place of the one given, without a pass of its own: a
    // question asked again with texts that changed since (null only when none is given).
    void replaceQuestion(std::shared_ptr<const RecordQuestion> question);
    // Every record in the named order, filtering off and no question, in one pass; the record
    // filter's events stay attached. A bad index name throws and changes nothing.
    void showEveryRecord(const QString &indexName);
    // Asked now and then while a pass runs the record filter or the free filter, on the thread
    // that runs the pass. When it answers true the pass stops: the change that started it is
    // undone, the rows stay as they were, and EQuestionStopped is thrown.
    using TPassPollEvent = std::function<bool()>;
    void setOnPassPoll(TPassPollEvent event); // empty function detaches

    // The cursor over the records that pass, in the current order.
    void first();
    void next();
    void last();
    bool eof() const;
    bool isEmpty() const;
    int recordCount() const; // records the cursor shows
    // The rows the cursor shows, as the last pass (order, filters, open, close) made them; never
    // null. The cursor reads them; a copy taken stays as it is while the table filters again.
    std::shared_ptr<const QueryResult> result() const;
    int recNo() const; // 0-based row of the current record, -1 when there is none
    void setRecNo(int row);

    // Random access to the rows the cursor shows, for grids and reports.
    int fieldCount() const;
    QString fieldName(int field) const;
    int fieldIndex(const QString &name) const; // -1 when there is no such field
    QString rowFieldText(int row, int field) const;

    // The current record (during the record filter: the candidate record).
    QString fieldAsString(const QString &name) const; // "Field 'X' not found"
    // The current record as stored, as a question reads it; its texts read through this table's
    // buffers. Only while there is a current record (recNo() >= 0, or in a pass).
    RecordView currentRecord() const;
    // Fast form for record filters. The reference is to a buffer of the field that the next
    // fieldText or fieldView of the same field overwrites: copy the text to keep it.
    const QString &fieldText(int field) const;
    // ClueSignature of fieldText(field), kept per record by the shared records.
    quint64 fieldSignature(int field) const;
    // fieldText(field).size(); during a filter pass read from a dense list kept in the order's
    // sequence, without touching the text.
    qsizetype fieldLength(int field) const;
    // HeadOf(fieldText(field)), kept like fieldLength, so a filter can reject on a few
    // characters without the text.
    quint32 fieldHead(int field) const;
    // fieldText(field) without a copy; valid until the cursor moves or the records change, and
    // for the key field (read through fieldText's buffer) only until the next read of it.
    QStringView fieldView(int field) const;
    void setFieldAsString(const QString &name, const QString &value); // in edit mode
    // Values by field position; an invalid QVariant leaves a field empty (the engine numbers
    // auto-increment fields). Posted at once.
    void appendRecord(const QVariantList &values);
    // Many records in one commit (imports); the cursor goes to the last one.
    void appendRecords(const QList<QVariantList> &rows);
    // The rows choose keeps (see TAppendChoice), in one commit; the cursor goes to the last one
    // that went in. Returns how many went in.
    qsizetype appendRecords(const QList<QVariantList> &rows, const TAppendChoice &choose);
    // The same with each value as the text the field is given, taken over without a copy: an
    // import of millions of records has them so.
    qsizetype appendTexts(QList<QStringList> rows, const TAppendChoice &choose);
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    void flushBuffers();
    // Writes the orders and the per-record search data that clue questions on clueField and
    // pattern and anagram questions on wordField read, so that the first of them after the next
    // open is as quick as any (-1 leaves a kind out). Nothing for a table that cannot be written.
    void keepSearchData(int clueField, int wordField);
    void refresh();
    // The first record in the current order whose key is not less than the text.
    void findNearest(const QString &key);
    // Rewrites the file without the room of deleted records and rebuilds its indexes.
    void pack();
    // Why the open table cannot be written (a folder or file that forbids it); empty when it can.
    QString readOnlyReason() const;
    // Protects the table by a master password (see SetTablePassword); the table must be open
    // in exclusive mode. Only a salted, slow hash of the password is stored.
    void protectWithPassword(const QString &password);

signals:
    // The rows the cursor shows were rebuilt (order, filters, refresh, open, close).
    void viewChanged();
    // The current row moved without the rows changing.
    void currentChanged(int row);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
