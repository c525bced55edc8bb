/*
 * Answers each read of a record's field from the cheapest place that holds it: a lane of the
 * running filter pass, the store's per-slot lists, or the stored text. Fields the records lack are
 * turned away first. The key field goes through text(), since its digits are stored nowhere and
 * are made from the slot's id. Lanes are indexed by the pass's position and the store's lists by
 * slot; the two numbers must not be mixed.
 */
#include "store/RecordView.h"

#include "common/Matchers.h"
#include "store/FilterHint.h"
#include "store/FilterPass.h"
#include "store/RecordStore.h"

#include <algorithm>

bool RecordView::hasField(int field) const
{
    return field >= 0 && field < store_->fieldCount();
}

bool RecordView::isKey(int field) const
{
    return field == store_->keyField();
}

QStringView RecordView::text(int field) const
{
    if (!hasField(field))
        return {};
    QString &scratch = (*scratch_)[size_t(field)];
    if (isKey(field)) {
        scratch.setNum(store_->ids()[slot_]);
        return scratch;
    }
    if (pass_ != nullptr)
        pass_->noteRead(field);
    return store_->text(slot_, field).view(scratch);
}

qsizetype RecordView::length(int field) const
{
    if (!hasField(field))
        return 0;
    if (isKey(field))
        return text(field).size();
    const auto direct = [&](quint32 s) { return TextArena::size(store_->ref(s, field)); };
    if (pass_ == nullptr)
        return direct(slot_);
    if (field == pass_->known().lengthField)
        return pass_->known().length;
    // Lane entries are one byte, so longer texts are capped at LengthBeyond, and an entry with
    // that value sends the read back to the slot's reference for the true size.
    const quint8 n = pass_->lanes().lane(&PassLanes::lengths, field, [&](quint32 s) {
        return quint8(std::min<qsizetype>(direct(s), LengthBeyond));
    })[pass_->position()];
    return n != LengthBeyond ? n : direct(slot_);
}

quint32 RecordView::head(int field) const
{
    if (!hasField(field))
        return 0;
    if (isKey(field) || pass_ == nullptr)
        return TextHead(text(field));
    if (field == pass_->known().headField)
        return pass_->known().head;
    // From the kept shapes, which hold each text's head.
    const quint64 *shapes = store_->search().shapesOf(field);
    // A shape keeps the capped length in its low byte: head h with length 5 is h * 256 + 5, and
    // the shift gives h back.
    return pass_->lanes().lane(&PassLanes::heads, field,
                               [&](quint32 s) { return quint32(shapes[s] >> 8); })[pass_->position()];
}

quint64 RecordView::signature(int field) const
{
    if (!hasField(field))
        return ClueSignature(QStringView());
    if (isKey(field))
        return ClueSignature(text(field));
    // The pass's list when it laid one out; the record's own otherwise, as a pass within one
    // length reads them.
    if (pass_ != nullptr) {
        const Lane<quint64> &lane = pass_->lanes().signatures[size_t(field)];
        if (!lane.empty())
            return lane[pass_->position()];
    }
    return store_->search().signaturesOf(field)[slot_];
}
