#pragma once

#include "store/FilterHint.h"

class RecordView;

// A question handed down to a table: what a record must be to be shown, and what the table's kept
// values may rule out before the test is asked. The table's pass asks it record by record; it
// never calls back into the one who asked.
class RecordQuestion {
public:
    virtual ~RecordQuestion() = default;
    virtual bool accepts(const RecordView &record) const = 0;
    // What the kept values may rule out; the empty hint rules out nothing.
    virtual FilterHint precheck() const { return {}; }
    // Whether it accepts no record at all: the table then needs no pass.
    virtual bool acceptsNothing() const { return false; }
};
