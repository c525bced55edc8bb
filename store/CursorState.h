#pragma once

#include "store/FilterExpression.h"
#include "store/FilterPass.h"
#include "store/QueryResult.h"
#include "store/RecordQuestion.h"
#include "store/RecordView.h"
#include "store/TableDefs.h"
#include "store/TableFile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The state of a table object behind TTableDBF: its names and definitions, the question it asks,
// the rows it shows and where its cursor stands, and the passes that make those rows. What it tells
// its owner (the rows changed, the cursor moved) and asks of it (its record filter event, its
// hint, its file's name) goes through the few virtual calls below, so that it needs nothing of the
// cursor's own class. Internal to store/.

// Throws for a name the records have no index of; the empty name is the records' own order.
void RequireIndex(const RecordStore &st, const QString &name);

struct CursorState {
    CursorState() = default;
    virtual ~CursorState() = default;
    CursorState(const CursorState &) = delete;
    CursorState &operator=(const CursorState &) = delete;

    // What the owner hears and is asked.
    virtual void viewChanged() = 0;
    virtual void currentChanged(int row) = 0;
    virtual QString path() const = 0;
    // The record filter event, for the candidate record, and its hint; none when not attached.
    virtual bool hasRecordFilter() const = 0;
    virtual void askRecordFilter(bool &accept) = 0;
    virtual std::optional<FilterHint> askHint() = 0;

    QString tableName;
    QString databaseName;
    TTableType type = TTableType::ttDefault;
    bool exclusive = false;
    QList<TFieldDef> fieldDefs;
    QList<TIndexDef> indexDefs;
    QString indexName;
    QString filterText;
    std::unique_ptr<FilterExpression> filterExpr;
    bool filtered = false;
    std::function<bool()> onPoll;                   // asked now and then in a pass: true stops it
    std::shared_ptr<const RecordQuestion> question; // asked in place of the record filter event

    std::shared_ptr<TableFile> file;
    std::shared_ptr<const RecordStore> store; // the one the result was made from
    // The rows the cursor shows; never null. Shared, so those who took it keep it as it was.
    std::shared_ptr<const QueryResult> result = QueryResult::Empty();
    int row = -1;
    bool eof = true;
    qint64 candidate = -1; // the record under the running filter
    bool editing = false;
    QStringList editValues;
    QStringList editOriginal; // the record as the edit found it
    mutable std::vector<QString> scratch;

    PassLanesCache lanes;
    FilterPass *pass = nullptr; // the running filter pass

    // The current record as stored; in a filter pass the candidate, read through the pass.
    RecordView view(quint32 slot) const
    {
        return RecordView(*store, slot, candidate >= 0 ? pass : nullptr, scratch);
    }
    bool filters() const { return filterExpr || hasRecordFilter() || question; }
    const QString empty;

    bool active() const { return file != nullptr; }

    qint64 currentSlot() const
    {
        if (candidate >= 0)
            return candidate;
        if (row >= 0 && row < result->count())
            return result->rowSlots()[size_t(row)];
        return -1;
    }

    std::vector<FilterField> filterFields() const
    {
        std::vector<FilterField> list;
        for (const TFieldDef &def : fieldDefs) {
            const bool numeric = def.type == TFieldType::ftInteger || def.type == TFieldType::ftAutoInc ||
                                 def.type == TFieldType::ftCurrency;
            list.push_back(FilterField{def.name, numeric});
        }
        return list;
    }

    void requireOpen() const
    {
        if (!active())
            throw EDatabaseError(QStringLiteral("Table is not open: %1").arg(path()));
    }

    void requireClosed() const
    {
        if (active())
            throw EDatabaseError(
                QStringLiteral("Cannot perform this operation on an open table: %1").arg(path()));
    }

    QString slotText(const RecordStore &st, quint32 slot, int field) const
    {
        if (field == st.keyField())
            return QString::number(st.ids()[slot]);
        return st.text(slot, field).toString();
    }

    QStringList currentValues() const
    {
        QStringList values;
        const qint64 slot = currentSlot();
        for (int f = 0; f < store->fieldCount(); ++f)
            values << (slot < 0 ? QString() : slotText(*store, quint32(slot), f));
        return values;
    }

    // Rebuilds the rows the cursor shows: order, then the free filter and the callback.
    void apply(bool reread, qint64 keepId = -1);

    // The rows of the order that the free filter and the callback accept.
    std::vector<quint32> filterPass(const std::shared_ptr<const RecordStore> &st,
                                    const std::vector<quint32> &order);

    // On the first row, or on the record `keepId` when the rows show it.
    void placeCursor(const RecordStore &st, qint64 keepId);

    void postEdit();

    void moveTo(int newRow, bool atEnd);
};
