/*
 * Checks the search history from its bytes up to its file. Decoding and encoding are tested as
 * pure functions, then the rule for whether a query is worth adding, then reading and writing
 * whole files. The last part covers THistoryFile, which remembers whether it has read its file:
 * after a load a save replaces the contents, and without one a save adds to them. Tests that touch
 * the disk use a temporary folder of their own.
 */
#include "search/SearchHistory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <sys/stat.h>

namespace {

struct DecodeCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters and
    // digits.
    const char *name;
    QByteArray bytes;
    QStringList items;
};

class DecodeHistoryTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeHistoryTest, SplitsIntoItems)
{
    EXPECT_EQ(DecodeHistory(GetParam().bytes), GetParam().items);
}

// CR LF, a lone LF and a lone CR each end a line, but LF followed by CR is two ends and leaves an
// empty item between. An end after the last item adds nothing, so CR LF alone is one empty item.
// The arrays with a zero byte give their length, because the constructor would otherwise stop at
// the zero. Bytes that form no valid UTF-8 are read as Latin-1 one by one, not for the whole file:
// C3 A9 2D E9 gives é-é.
INSTANTIATE_TEST_SUITE_P(
    Files, DecodeHistoryTest,
    ::testing::Values(
        DecodeCase{"Empty", QByteArray(), {}},
        DecodeCase{"CrLf", QByteArray("CAT\r\nDOG\r\n"), {"CAT", "DOG"}},
        DecodeCase{"LoneLf", QByteArray("CAT\nDOG\n"), {"CAT", "DOG"}},
        DecodeCase{"LoneCr", QByteArray("CAT\rDOG\r"), {"CAT", "DOG"}},
        DecodeCase{"MixedEnds", QByteArray("A\r\nB\nC\rD"), {"A", "B", "C", "D"}},
        DecodeCase{"LastLineWithoutEnd", QByteArray("CAT\r\nDOG"), {"CAT", "DOG"}},
        DecodeCase{"EmptyLineIsItem", QByteArray("CAT\r\n\r\nDOG\r\n"), {"CAT", "", "DOG"}},
        DecodeCase{"OnlyLineEnd", QByteArray("\r\n"), {""}},
        DecodeCase{"LfThenCrIsTwoEnds", QByteArray("A\n\rB"), {"A", "", "B"}},
        DecodeCase{"StopsAtZero", QByteArray("CAT\r\nDO\0G\r\nEEL\r\n", 16), {"CAT", "DO"}},
        DecodeCase{"ZeroFirst", QByteArray("\0CAT\r\n", 6), {}},
        DecodeCase{"BlanksKept", QByteArray(" c t \r\n"), {" c t "}},
        DecodeCase{"Utf8",
                   QByteArray("\xC3\xA9t\xC3\xA9\r\n\xE2\x82\xAC\r\n"),
                   {QStringLiteral("été"), QStringLiteral("€")}},
        DecodeCase{"Latin1Bytes", QByteArray("\xE9t\xE9\r\n"), {QStringLiteral("été")}},
        DecodeCase{"Latin1AmongUtf8", QByteArray("\xC3\xA9-\xE9\r\n"), {QStringLiteral("é-é")}},
        DecodeCase{"OverlongIsLatin1", QByteArray("\xC0\xAF\r\n"), {QStringLiteral("\u00C0\u00AF")}},
        DecodeCase{"TruncatedSequence", QByteArray("\xE2\x82"), {QStringLiteral("\u00E2\u0082")}},
        DecodeCase{"Astral", QByteArray("\xF0\x9F\x98\x80\r\n"), {QString::fromUtf8("\xF0\x9F\x98\x80")}}),
    [](const ::testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });

TEST(EncodeHistory, CrLfAfterEveryItemIncludingEmptyOnes)
{
    // No items give no bytes, whereas one empty item gives a line end, so the two can be told
    // apart when read back.
    EXPECT_EQ(EncodeHistory({}), QByteArray());
    EXPECT_EQ(EncodeHistory({"", "C*T", QStringLiteral("été")}),
              QByteArray("\r\nC*T\r\n\xC3\xA9t\xC3\xA9\r\n"));
}

TEST(EncodeHistory, LineBreaksInsideAnItemCannotSplitIt)
{
    // Written as they are, the first two items would be split in two and the zero would end the
    // whole list. Each such character becomes a blank instead. The length 3 keeps the zero inside
    // the last item.
    const QStringList items{QStringLiteral("A\nB"), QStringLiteral("C\rD"), QString::fromLatin1("E\0F", 3)};
    const QStringList back = DecodeHistory(EncodeHistory(items));
    EXPECT_EQ(back, (QStringList{"A B", "C D", "E F"}));
}

TEST(EncodeHistory, RoundTripsWhatItWrites)
{
    // Blanks at the ends, lower case and an empty first item must come back unchanged: the
    // upper-casing and trimming used for comparing are not applied to what is stored.
    const QStringList items{"", " blank around ", "lower", QStringLiteral("ÄÖÜ"),
                            QString::fromUtf8("\xF0\x9F\x98\x80")};
    EXPECT_EQ(DecodeHistory(EncodeHistory(items)), items);
}

struct NeedsCase {
    const char *name;
    QStringList items;
    QString query;
    // True when the query is not blank and no stored item equals it.
    bool needed;
};

class HistoryNeedsQueryTest : public ::testing::TestWithParam<NeedsCase> {};

TEST_P(HistoryNeedsQueryTest, DecidesByUpperCasedTrimmedKey)
{
    EXPECT_EQ(HistoryNeedsQuery(GetParam().items, GetParam().query), GetParam().needed);
}

// Blanks at the ends and case are ignored on both sides, for letters outside ASCII too, so "CAT "
// is covered by "cat". Inner blanks count, and so does the whole length: neither "C AT" nor "CATS"
// covers "CAT". A blank query is never needed, even when the list is empty.
INSTANTIATE_TEST_SUITE_P(
    Queries, HistoryNeedsQueryTest,
    ::testing::Values(NeedsCase{"NewToEmpty", {}, "CAT", true}, NeedsCase{"EmptyToEmpty", {}, "", false},
                      NeedsCase{"BlanksToEmpty", {}, "   ", false},
                      NeedsCase{"EmptyToFilled", {"CAT"}, "", false},
                      NeedsCase{"BlanksToFilled", {"CAT"}, "  ", false},
                      NeedsCase{"SameText", {"CAT"}, "CAT", false},
                      NeedsCase{"StoredLowerQueryUpper", {"cat"}, "CAT", false},
                      NeedsCase{"StoredUpperQueryLower", {"CAT"}, "cat", false},
                      NeedsCase{"TrailingBlank", {"CAT"}, "CAT ", false},
                      NeedsCase{"StoredWithBlanks", {" CAT  "}, "CAT", false},
                      NeedsCase{"InnerBlanksMatter", {"C AT"}, "CAT", true},
                      NeedsCase{"LaterItem", {"DOG", "EEL", "cat"}, "Cat", false},
                      NeedsCase{"Different", {"CAT", "COT"}, "CUT", true},
                      NeedsCase{"NonAscii", {QStringLiteral("été")}, QStringLiteral("ÉTÉ"), false},
                      NeedsCase{"Prefix", {"CATS"}, "CAT", true}),
    [](const ::testing::TestParamInfo<NeedsCase> &info) { return std::string(info.param.name); });

TEST(HistoryFile, WriteThenReadGivesTheItems)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("history1");
    ASSERT_TRUE(WriteHistoryFile(path, {"CAT", "", "c*t "}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("CAT\r\n\r\nc*t \r\n"));
    // Starts with an item that is not in the file, to show that reading replaces the list and does
    // not add to it.
    QStringList items{"old"};
    ASSERT_TRUE(ReadHistoryFile(path, items));
    EXPECT_EQ(items, (QStringList{"CAT", "", "c*t "}));
}

TEST(HistoryFile, EmptyListWritesAnEmptyFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("history2");
    // The file is filled first, so that an empty list has something to clear. Not writing at all
    // would leave CAT in it.
    ASSERT_TRUE(WriteHistoryFile(path, {"CAT"}));
    ASSERT_TRUE(WriteHistoryFile(path, {}));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST(HistoryFile, AFileHoldingTheBytesIsLeftAloneAnyOtherIsReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("history1");
    // The inode number tells whether the name still belongs to the same file, which the contents
    // alone cannot show. Zero stands for a failed stat and is ruled out for the first write below.
    const auto inode = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const auto bytes = [&] {
        QFile f(path);
        // The fallback text matches no expected contents, so a file that cannot be opened fails
        // the comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
    };
    ASSERT_TRUE(WriteHistoryFile(path, {"CAT"}));
    const ino_t first = inode();
    ASSERT_NE(first, ino_t(0));
    ASSERT_TRUE(WriteHistoryFile(path, {"CAT"}));
    // The same inode means that no new file took the old one's place.
    EXPECT_EQ(inode(), first);

    // The same size with other bytes, and the same items with other line ends, are rewritten.
    ASSERT_TRUE(WriteHistoryFile(path, {"COT"}));
    EXPECT_NE(inode(), first);
    EXPECT_EQ(bytes(), QByteArray("COT\r\n"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // This decodes to the same single item but is 4 bytes long instead of 5. Comparing items
        // would leave the file alone; comparing bytes rewrites it with CR LF.
        f.write("COT\n");
    }
    ASSERT_TRUE(WriteHistoryFile(path, {"COT"}));
    EXPECT_EQ(bytes(), QByteArray("COT\r\n"));
}

TEST(HistoryFile, MissingFileReadsAsNoItems)
{
    QTemporaryDir dir;
    // The leftover item shows that the list is emptied even when reading fails, so a caller cannot
    // go on with old contents.
    QStringList items{"stale"};
    EXPECT_FALSE(ReadHistoryFile(dir.filePath("history1"), items));
    EXPECT_TRUE(items.isEmpty());
}

TEST(HistoryFile, FailedWriteLeavesTheTargetAndNoTemporaryFile)
{
    QTemporaryDir dir;
    // A folder in the way of the file: it can never be replaced by a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("history1"));
    EXPECT_FALSE(WriteHistoryFile(dir.filePath("history1"), {"CAT"}));
    EXPECT_TRUE(QFileInfo(dir.filePath("history1")).isDir());
    // Hidden files are listed as well, so a temporary file with a leading dot would be found. The
    // folder history1 itself is not counted, as only files are asked for.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    // No folder at all.
    EXPECT_FALSE(WriteHistoryFile(dir.filePath("missing/history2"), {"CAT"}));
}

// What a save leaves in a history file, by what this run knows of the file.
struct KeepCase {
    const char *name;
    QByteArray before; // the file's bytes; empty name below means no file
    // Tells a missing file from an empty one, which the bytes alone cannot do.
    bool fileExists;
    bool loaded; // the run read the file at start
    // One entry for each save, holding the full set of new items at that time and not only what
    // was added since the save before.
    QList<QStringList> saves;
    QByteArray after;
};

// The test library finds this by the argument's type and prints the name; otherwise it would dump
// the raw bytes of the struct.
void PrintTo(const KeepCase &c, std::ostream *out)
{
    *out << c.name;
}

class HistoryFileKeeps : public ::testing::TestWithParam<KeepCase> {};

TEST_P(HistoryFileKeeps, NeverShrinksAFileThisRunHasNotRead)
{
    const KeepCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("history1");
    if (c.fileExists) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.before);
    }
    THistoryFile file(path);
    QStringList list;
    // The result is not checked, because in one case the file is missing at the start and the load
    // has nothing to read.
    if (c.loaded)
        file.load(list);
    // What the load gave comes first, as in a running program; without a load that part is empty.
    // In the case with two saves the file goes from CAT to CAT, EEL and then to CAT, EEL, ANT: the
    // second save passes EEL again, and it is not doubled.
    for (const QStringList &items : c.saves)
        EXPECT_TRUE(file.save(list + items)) << c.name;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), c.after) << c.name;
}

// A save without a load reads the file's items first and appends those it lacks. Case is ignored
// there, so "dog" finds DOG and only EEL is added. The file's own spelling stays, but its line
// ends become CR LF. The names here contain blanks and colons, which test names may not, so the
// tests are numbered instead.
INSTANTIATE_TEST_SUITE_P(
    Table, HistoryFileKeeps,
    ::testing::Values(KeepCase{"read at start: the list is the file",
                               "CAT\r\nDOG\r\n",
                               true,
                               true,
                               {{"EEL"}},
                               "CAT\r\nDOG\r\nEEL\r\n"},
                      KeepCase{"not read: new items follow the file's",
                               "CAT\r\nDOG\r\n",
                               true,
                               false,
                               {{"EEL"}},
                               "CAT\r\nDOG\r\nEEL\r\n"},
                      KeepCase{"not read: every later save too",
                               "CAT\r\n",
                               true,
                               false,
                               {{"EEL"}, {"EEL", "ANT"}},
                               "CAT\r\nEEL\r\nANT\r\n"},
                      KeepCase{"not read: an item the file holds is not doubled",
                               "CAT\r\nDOG\r\n",
                               true,
                               false,
                               {{"dog", "EEL"}},
                               "CAT\r\nDOG\r\nEEL\r\n"},
                      KeepCase{
                          "not read: an empty list leaves the file", "CAT\r\n", true, false, {{}}, "CAT\r\n"},
                      KeepCase{"not read: lone line feeds read as line ends",
                               "CAT\nDOG",
                               true,
                               false,
                               {{"EEL"}},
                               "CAT\r\nDOG\r\nEEL\r\n"},
                      KeepCase{"no file at all", "", false, false, {{"EEL"}}, "EEL\r\n"},
                      KeepCase{"missing at start", "", false, true, {{"EEL"}}, "EEL\r\n"}),
    [](const ::testing::TestParamInfo<KeepCase> &info) { return "Case" + std::to_string(info.index); });

TEST(HistoryFileKeeps, ReadAtStartTheListMayLeaveOutWhatTheFileHeld)
{
    // The list is the store: what it no longer holds is no longer in the file either.
    QTemporaryDir dir;
    const QString path = dir.filePath("history1");
    ASSERT_TRUE(WriteHistoryFile(path, {"CAT", "DOG"}));
    THistoryFile file(path);
    QStringList list;
    ASSERT_TRUE(file.load(list));
    EXPECT_EQ(list, (QStringList{"CAT", "DOG"}));
    // After a successful load the list passed in is taken as complete, so CAT disappears. Without
    // the load above, the same call would have kept it.
    ASSERT_TRUE(file.save({"DOG"}));
    QStringList now;
    ASSERT_TRUE(ReadHistoryFile(path, now));
    EXPECT_EQ(now, QStringList{"DOG"});
}

TEST(HistoryFileKeeps, AFileThatCannotBeReadIsNotWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("history1");
    // A folder in the file's place cannot be read as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("history1"));
    THistoryFile file(path);
    QStringList list;
    EXPECT_FALSE(file.load(list));
    // A file that exists but cannot be read makes the save fail, unlike a missing one, which is
    // simply created. Writing here could lose items that nobody has seen.
    EXPECT_FALSE(file.save({"EEL"}));
    EXPECT_TRUE(QFileInfo(path).isDir());
    // Once it can be read, the next save keeps what it holds.
    ASSERT_TRUE(QDir(dir.path()).rmdir("history1"));
    ASSERT_TRUE(WriteHistoryFile(path, {"CAT"}));
    // The same object is used again. Its failed load still counts as not read, so this save takes
    // CAT from the file and puts EEL after it.
    EXPECT_TRUE(file.save({"EEL"}));
    QStringList now;
    ASSERT_TRUE(ReadHistoryFile(path, now));
    EXPECT_EQ(now, (QStringList{"CAT", "EEL"}));
}

} // namespace
