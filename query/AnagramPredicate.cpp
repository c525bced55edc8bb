/*
 * Tests one field of a table row against given letters and derives a filter hint from the same
 * matcher; a negative field matches no row.
 */
#include "query/AnagramPredicate.h"

#include "store/TTableDBF.h"

AnagramPredicate::AnagramPredicate(int field, QStringView letters) : field_(field), matcher_(letters) {}

bool AnagramPredicate::matches(const TTableDBF &candidate) const
{
    return field_ >= 0 && matcher_.matches(candidate.fieldView(field_));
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
