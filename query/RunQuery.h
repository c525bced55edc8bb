#pragma once

#include <QString>

#include <memory>

class Query;
class QueryResult;
class TTableDBF;

// Runs a query on an open table: the query's order, its predicates as the record filter and their
// pre-checks, filtering on, in one pass. Returns the rows it gave; the table shows them, and keeps
// the query as its question for its next passes (an edit, a refresh). Throws the table's error for
// an order it lacks and EPatternError as the predicates do.
std::shared_ptr<const QueryResult> RunQuery(TTableDBF &table, std::shared_ptr<const Query> query);

// Shows every record of an open table in the order named (empty: the records' own), unfiltered,
// in one pass; the record filter's events stay attached for a later question.
std::shared_ptr<const QueryResult> ShowEveryRecord(TTableDBF &table, const QString &order);
