/*
 * Checks the text of a progress line at several shares done, and that a bar which is disabled or
 * has only just started leaves its stream empty.
 */
#include "tools/import/ProgressBar.h"

#include <gtest/gtest.h>

TEST(ProgressBar, RendersTheShareDone)
{
    struct Case {
        qint64 done, total;
        const char *text;
    } cases[] = {
        {0, 10, "Reading [..........]   0%"},  {5, 10, "Reading [#####.....]  50%"},
        {9, 10, "Reading [#########.]  90%"},  {10, 10, "Reading [##########] 100%"},
        {15, 10, "Reading [##########] 100%"}, // never beyond the end
        {0, 0, "Reading [##########] 100%"},   // nothing to do is done
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProgressBar::render(QStringLiteral("Reading"), c.done, c.total, 10), QLatin1String(c.text))
            << c.done << "/" << c.total;
}

TEST(ProgressBar, DrawsNothingWhenDisabledOrQuick)
{
    char buffer[256] = {};
    std::FILE *stream = fmemopen(buffer, sizeof buffer, "w");
    ASSERT_NE(stream, nullptr);
    {
        // Both bars end their life inside this block, before the stream is closed, so output from
        // a destructor would be caught as well.
        ProgressBar off(QStringLiteral("Reading"), false, stream);
        off.update(5, 10);
        ProgressBar quick(QStringLiteral("Reading"), true, stream); // within its first moment
        quick.update(5, 10);
    }
    // Closing flushes what stdio still holds into the buffer, so the comparison has to come after
    // it.
    std::fclose(stream);
    EXPECT_STREQ(buffer, "");
}
