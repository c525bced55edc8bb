#include "store/RowStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Numbers 1..count, each with a text (NULL every seventh, empty every fifth) and the number again.
QString Rows(int count)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 WHERE %1 > 0 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < %1) SELECT i, CASE WHEN i % 7 = 0 THEN NULL WHEN i % 5 = 0 THEN '' "
                          "ELSE 'caf\u00e9 ' || i END, i FROM n")
        .arg(count);
}

struct Read {
    std::vector<qint64> keys;
    std::vector<std::string> texts; // "<null>" for NULL
};

Read ReadAll(Sql::Connection &db, const QString &sql, bool threaded)
{
    Sql::Statement q(db, sql);
    RowStream rows(q, 2, threaded);
    Read out;
    while (const RowStream::Batch *batch = rows.next()) {
        EXPECT_EQ(batch->sizes.size(), batch->rows() * 2);
        size_t at = 0;
        for (size_t r = 0; r < batch->rows(); ++r) {
            out.keys.push_back(batch->keys[r]);
            for (int c = 0; c < 2; ++c) {
                const qint32 n = batch->sizes[r * 2 + size_t(c)];
                out.texts.push_back(n < 0 ? "<null>" : std::string(batch->bytes.data() + at, size_t(n)));
                at += size_t(std::max(n, 0));
            }
        }
        EXPECT_EQ(at, batch->bytes.size());
    }
    EXPECT_EQ(rows.next(), nullptr) << "the end stays the end";
    return out;
}

} // namespace

// Every row once, in order, at the batch edges too: a query stepped past its end would start over.
TEST(RowStream, EveryRowOnceInOrderWithOrWithoutTheThread)
{
    Sql::Connection db = Sql::Connection::InMemory();
    for (const int count : {0, 1, 4095, 4096, 4097, 8192, 20000}) {
        for (const bool threaded : {false, true}) {
            const Read got = ReadAll(db, Rows(count), threaded);
            ASSERT_EQ(got.keys.size(), size_t(count)) << count << (threaded ? " threaded" : "");
            for (int i = 1; i <= count; ++i) {
                ASSERT_EQ(got.keys[size_t(i - 1)], i);
                const std::string text = i % 7 == 0   ? "<null>"
                                         : i % 5 == 0 ? ""
                                                      : "caf\xc3\xa9 " + std::to_string(i);
                ASSERT_EQ(got.texts[size_t(i - 1) * 2], text) << count << " row " << i;
                ASSERT_EQ(got.texts[size_t(i - 1) * 2 + 1], std::to_string(i));
            }
        }
    }
}

// The engine's failure in the middle of the rows reaches the reader, whichever thread met it.
TEST(RowStream, AFailureInTheMiddleIsThrownToTheReader)
{
    Sql::Connection db = Sql::Connection::InMemory();
    const QString failing = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
        "SELECT i, CASE WHEN i = 6000 THEN abs(-9223372036854775807 - 1) ELSE 'x' END, 'y' FROM n");
    for (const bool threaded : {false, true}) {
        Sql::Statement q(db, failing);
        RowStream rows(q, 2, threaded);
        size_t seen = 0;
        try {
            while (const RowStream::Batch *batch = rows.next())
                seen += batch->rows();
            FAIL() << "no error reached the reader";
        } catch (const Sql::Error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("overflow"))) << e.what();
        }
        EXPECT_LT(seen, size_t(6000)) << (threaded ? "threaded" : "unthreaded");
    }
}

// A reader that stops early leaves no thread behind: the query is its own again, to read afresh.
TEST(RowStream, LeavingEarlyStopsTheThread)
{
    Sql::Connection db = Sql::Connection::InMemory();
    Sql::Statement q(db, Rows(50000));
    {
        RowStream rows(q, 2, true);
        ASSERT_NE(rows.next(), nullptr);
    }
    q.reset();
    RowStream again(q, 2, false);
    size_t count = 0;
    while (const RowStream::Batch *batch = again.next())
        count += batch->rows();
    EXPECT_EQ(count, size_t(50000));
}
