/*
 * Checks WordQuery, the fast record filter, against the plain functions MatchPattern and MatchClue
 * on a real table on disk. It goes through the combinations of three indexes, the patterns and the
 * clue queries, and compares twice. The filter callback compares the verdict on a record the table
 * visits, and the list of rows shown is then compared with one worked out from an unfiltered copy.
 * The second comparison is needed because a record ruled out by the hint may never reach the
 * callback.
 */
#include "search/RecordFilter.h"

#include "common/TextUtils.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"

#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The filter's quick rejections (length, first characters, signature) must never change what
// the plain matchers give, in any of the three orders and for awkward values.
TEST(WordQuery, AcceptsExactlyWhatThePlainMatchersAccept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kwirdel.db"));
    {
        // This table lives only in this block, so it is gone before the one below opens the same
        // file.
        TTableDBF t;
        t.setTableName(path);
        t.fieldDefs() = WordTable::Fields();
        t.indexDefs() = {{QString(), QStringLiteral("Counter"), ixPrimary}};
        t.createTable();
        t.addIndex(WordTable::ByWord, WordTable::WordField, ixCaseInsensitive);
        t.addIndex(WordTable::ByDescription, WordTable::DescriptionField, ixCaseInsensitive);
        t.addIndex(WordTable::ByWordDescription,
                   WordTable::WordField + QLatin1Char(';') + WordTable::DescriptionField, ixCaseInsensitive);
        t.open();
        const QStringList words = {QStringLiteral("cat"),
                                   QStringLiteral("CAT"),
                                   QStringLiteral(" cat"),
                                   QStringLiteral("cat "),
                                   QStringLiteral("cut"),
                                   QStringLiteral("c t"),
                                   QStringLiteral("\u00e9t\u00e9"),
                                   QStringLiteral("\u00c9T\u00c9"),
                                   QStringLiteral("\u00ffes"),
                                   QStringLiteral("\u0178ES"),
                                   QStringLiteral("cart"),
                                   QStringLiteral("\tcat"),
                                   QString(),
                                   QStringLiteral("ca"),
                                   QStringLiteral("x\u4e00y"),
                                   QStringLiteral("scatter")};
        const QStringList clues = {QStringLiteral("a small cat"), QStringLiteral("Cat's cradle"),
                                   QStringLiteral("  spaced   out  "), QString(),
                                   QStringLiteral("categories of things")};
        int n = 0;
        // The five clues are dealt out in turn to the sixteen words, so the words at 0, 5, 10 and
        // 15 share the first clue.
        for (const QString &w : words)
            t.appendRecord({QVariant(), w, clues[n++ % clues.size()]});
        t.flushBuffers();
    }
    const QStringList patterns = {
        QStringLiteral("C*T"),           QStringLiteral("c*t"),      QStringLiteral("*AT"),
        QStringLiteral(" CAT"),          QStringLiteral("CAT "),     QStringLiteral("C T"),
        QStringLiteral("\u00c9*\u00c9"), QStringLiteral("\u0178*S"), QStringLiteral("***"),
        QStringLiteral("   "),           QStringLiteral("C**T"),     QStringLiteral("X*Y"),
        QStringLiteral("SCAT****")};
    const QStringList queries = {QStringLiteral("cat"),         QStringLiteral("+cat"),
                                 QStringLiteral("+spa out"),    QStringLiteral("+cate"),
                                 QStringLiteral("+crad +smal"), QStringLiteral("+spac out"),
                                 QStringLiteral("cradle CATS"), QString()};

    TTableDBF t;
    t.setTableName(path);
    t.open();
    const int word = t.fieldIndex(WordTable::WordField);
    const int clue = t.fieldIndex(WordTable::DescriptionField);
    // Copied before the filter is switched on, so it holds the whole table and can serve as the
    // reference for each round.
    QList<QPair<QString, QString>> records;
    for (t.first(); !t.eof(); t.next())
        records.append({t.fieldText(word), t.fieldText(clue)});
    WordQuery query;
    // The table skips what the hint rules out: the rows below show it rules out no match.
    t.setOnFilterHint([&](const TTableDBF &table) { return query.hint(table); });
    t.setFiltered(true);
    for (const QString &index : {WordTable::ByWord, WordTable::ByDescription, WordTable::ByWordDescription}) {
        for (const QString &pattern : patterns) {
            for (const QString &q : queries) {
                // The query is set before the index is chosen below, because the table may consult
                // the hint and the filter as soon as it changes order.
                query.setWord(pattern);
                query.setClue(q);
                // Set anew in each round, since it refers to that round's pattern and q. One kept
                // from an earlier round would refer to variables that no longer exist.
                t.setOnFilterRecord([&](TTableDBF &table, bool &accept) {
                    const bool w = MatchPattern(pattern, table.fieldText(word));
                    const bool c = MatchClue(q, table.fieldText(clue), true);
                    // Without an index nothing passes.
                    const QString &now = table.indexName();
                    // The index decides what counts: the word alone, the clue alone, or both
                    // together.
                    const bool want = now.isEmpty()                     ? false
                                      : now == WordTable::ByWord        ? w
                                      : now == WordTable::ByDescription ? c
                                                                        : w && c;
                    // The query's own verdict is passed on to the table, so the rows collected
                    // later are the filter's result and not that of the plain matchers.
                    accept = query.accept(table);
                    EXPECT_EQ(accept, want)
                        << qPrintable(index) << " '" << qPrintable(pattern) << "' '" << qPrintable(q)
                        << "' on '" << qPrintable(table.fieldText(word)) << "'";
                });
                // Within one index the name would be the same from round to round. Going through
                // the empty name makes each round a real change of index with the new query in
                // place.
                t.setIndexName(QString());
                t.setIndexName(index);
                QList<QPair<QString, QString>> expected;
                for (const auto &[w, c] : records) {
                    const bool wordFits = MatchPattern(pattern, w);
                    const bool clueFits = MatchClue(q, c, true);
                    // The same choice as in the callback, but applied to the copied records and
                    // thus independent of what the table visits.
                    if (index == WordTable::ByWord          ? wordFits
                        : index == WordTable::ByDescription ? clueFits
                                                            : wordFits && clueFits)
                        expected.append({w, c});
                }
                // Rows, not counts: a record the hint skipped wrongly is named in the failure.
                QList<QPair<QString, QString>> shown;
                for (t.first(); !t.eof(); t.next())
                    shown.append({t.fieldText(word), t.fieldText(clue)});
                // The table gives rows in index order and the copy has its own order, so both are
                // sorted. Equal rows stay in the lists, so a row shown twice would still be
                // noticed.
                std::sort(expected.begin(), expected.end());
                std::sort(shown.begin(), shown.end());
                EXPECT_EQ(shown, expected)
                    << qPrintable(index) << " '" << qPrintable(pattern) << "' '" << qPrintable(q) << "'";
            }
        }
    }
}

} // namespace
