#pragma once

#include "common/Errors.h"

// A question that cannot be read. what() is the whole message for the user, naming what is wrong and
// where, positions counting from 1 in the typed text: "Pattern not understood: '[' is not closed at 4."
class EPatternError : public EKwirdelError {
public:
    EPatternError(const QString &subject, const QString &what, qsizetype position)
        : EKwirdelError(QStringLiteral("%1 not understood: %2 at %3.").arg(subject, what).arg(position))
    {
    }
};
