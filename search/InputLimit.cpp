#include "search/InputLimit.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

TInputLimit::TInputLimit(QComboBox *box, int limit) : QValidator(box), box_(box), limit_(limit)
{
    // The edit validates a change before it reports it, so this still holds the old length then.
    connect(box->lineEdit(), &QLineEdit::textChanged, this,
            [this](const QString &text) { lastLength_ = text.size(); });
    lastLength_ = box->lineEdit()->text().size();
}

QValidator::State TInputLimit::validate(QString &input, int &pos) const
{
    const qsizetype allowed = std::max<qsizetype>(limit_, lastLength_);
    if (input.size() <= allowed)
        return Acceptable;
    // Choosing or completing puts a history item there, whatever its length.
    if (box_->findText(input, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return Acceptable;
    // As a maximum length would: what was inserted before the cursor is cut to what fits.
    const qsizetype excess = input.size() - allowed;
    const qsizetype from = std::max<qsizetype>(0, pos - excess);
    input.remove(from, excess);
    pos = int(from);
    return Acceptable;
}

void LimitTyping(QComboBox *box, int limit)
{
    box->lineEdit()->setMaxLength(32767); // the edit's own limit cuts every text, set or typed
    box->setValidator(new TInputLimit(box, limit));
}
