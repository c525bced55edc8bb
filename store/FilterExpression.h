#pragma once

#include "common/Errors.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The free filter: an expression over a record's fields, parsed and evaluated here, never
// handed to SQL. Comparisons ignore case; a "*" at the end of a quoted text means any ending.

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
    // "Field '<name>' not found".
    static std::unique_ptr<FilterExpression> parse(const QString &text, const std::vector<FilterField> &fields);
    virtual ~FilterExpression() = default;
    virtual bool matches(const FilterRecord &record) const = 0;
};
