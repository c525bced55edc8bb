#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <vector>

class FilterPass;
class RecordStore;

// One record as a question reads it: its texts and what the table keeps for it, by slot. During
// a filter pass the values the pass laid out in its order's sequence are read from there, and
// the texts read are noted, so that the pass fetches the next records' texts ahead.
class RecordView {
public:
    // `scratch` holds one text per field for texts that must be decoded; a view stays valid until
    // the next read of the same field through the same scratch.
    RecordView(const RecordStore &store, quint32 slot, FilterPass *pass, std::vector<QString> &scratch)
        : store_(&store), slot_(slot), pass_(pass), scratch_(&scratch)
    {
    }

    quint32 slot() const { return slot_; }
    const RecordStore &store() const { return *store_; }
    // The field's text; the key field as its number. Empty for a field the records lack.
    QStringView text(int field) const;
    // text(field).size(), read from a lane where the pass has one, without touching the text.
    qsizetype length(int field) const;
    // TextHead of the text, read the same way.
    quint32 head(int field) const;
    // ClueSignature of the text, as kept per record.
    quint64 signature(int field) const;

private:
    bool hasField(int field) const;
    bool isKey(int field) const;

    const RecordStore *store_;
    quint32 slot_;
    FilterPass *pass_;
    std::vector<QString> *scratch_;
};
