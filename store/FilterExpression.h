#pragma once

#include "common/Errors.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The free filter: an expression over a record's fields, parsed and evaluated here, never
// handed to SQL. Comparisons ignore case; a "*" at the end of a quoted text means any ending.
//
//   expression := term { "or" term }
//   term       := factor { "and" factor }
//   factor     := "not" factor | "(" expression ")" | field "is" ["not"] "null"
//               | operand ( "=" | "<>" | "<" | ">" | "<=" | ">=" ) operand
//   operand    := field | 'text' | "text" | number
//
// Keywords and field names ignore case; a quote is doubled inside a quoted text. A starred
// text compares only as many leading characters of the other side as it has before the "*"
// ('A*' = every text that begins with "A"; >= 'B*' = "B..." and all after). A numeric field
// compares as a number with numbers and with quoted texts that read as numbers; a record
// whose numeric field is empty or not a number fails that comparison. An empty text field
// compares as the empty text. A blank expression keeps every record.

struct FilterField {
    QString name;
    bool numeric = false; // compared as numbers
};

// What the evaluator reads of one record.
class FilterRecord {
public:
    virtual ~FilterRecord() = default;
    virtual QString text(int field) const = 0;
    virtual bool isNull(int field) const = 0;
};

class FilterExpression {
public:
    // Throws EDatabaseError "Filter expression incorrectly formed: <what> at <position>" or
    // "Field '<name>' not found at <position>". Positions count characters from 1.
    static std::unique_ptr<FilterExpression> parse(const QString &text,
                                                   const std::vector<FilterField> &fields);
    virtual ~FilterExpression() = default;
    virtual bool matches(const FilterRecord &record) const = 0;
};
