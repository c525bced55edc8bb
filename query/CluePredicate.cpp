/*
 * Tests a record's clue against the query words through one matcher built in the constructor. With
 * accents kept, signatures screen records before the text is compared; with accents ignored, query
 * and clue are folded and no check is offered.
 */
#include "query/CluePredicate.h"

#include "common/LetterFold.h"
#include "store/RecordView.h"

CluePredicate::CluePredicate(int field, QStringView query, bool ignoreAccents)
    : field_(field), fold_(ignoreAccents),
      matcher_(ignoreAccents ? FoldAccents(query) : query.toString(), true)
{
}

bool CluePredicate::matches(const RecordView &record) const
{
    if (field_ < 0)
        return false;
    if (fold_) {
        // Rewritten on each folded match although the method is const, so one object can't serve
        // two threads at once.
        folded_ = FoldAccents(record.text(field_));
        return matcher_.matches(folded_);
    }
    // The kept signature rules out most records without looking at their text.
    const quint64 required = matcher_.requiredSignature();
    // Every required bit must be present: required 0110 against a kept 0100 leaves 0100, so the
    // record is out.
    if ((record.signature(field_) & required) != required)
        return false;
    return matcher_.matches(record.text(field_));
}

FilterHint CluePredicate::precheck() const
{
    FilterHint h;
    if (fold_ || field_ < 0)
        return h;
    h.add(ClueBitsCheck{
        .field = field_, .signature = matcher_.requiredSignature(), .detail = matcher_.requiredDetail()});
    return h;
}

bool CluePredicate::Active(const QuestionModes &m)
{
    return !m.extended;
}

bool CluePredicate::Takes(QStringView, const QuestionModes &)
{
    return true;
}

QString CluePredicate::Tip(const QuestionModes &)
{
    return QStringLiteral(
        "Whole words of the clue in any order; a leading + reads each as a word's beginning");
}

QString CluePredicate::Hint(const QuestionModes &)
{
    return QString();
}
