#include "query/ExtendedCluePredicate.h"

#include "store/TTableDBF.h"

ExtendedCluePredicate::ExtendedCluePredicate(int field, QStringView query, bool ignoreAccents)
    : field_(field), matcher_(query, ignoreAccents)
{
}

bool ExtendedCluePredicate::matches(const TTableDBF &candidate) const
{
    return field_ >= 0 && matcher_.matches(candidate.fieldView(field_));
}

FilterHint ExtendedCluePredicate::precheck() const
{
    FilterHint h;
    if (field_ < 0 || (matcher_.requiredSignature() == 0 && matcher_.requiredDetail() == 0))
        return h;
    h.signatureField = field_;
    h.required = matcher_.requiredSignature();
    h.detailRequired = matcher_.requiredDetail();
    return h;
}
