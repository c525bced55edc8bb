#include "query/AnagramPredicate.h"

#include "store/RecordView.h"

AnagramPredicate::AnagramPredicate(int field, QStringView letters) : field_(field), matcher_(letters) {}

bool AnagramPredicate::matches(const RecordView &record) const
{
    return field_ >= 0 && matcher_.matches(record.text(field_));
}

FilterHint AnagramPredicate::precheck() const
{
    FilterHint h;
    if (field_ < 0)
        return h;
    h.anagramField = field_;
    h.anagramKey = matcher_.requiredKey();
    return h;
}
