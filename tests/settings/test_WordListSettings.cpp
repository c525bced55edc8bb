/*
 * Checks how word lists are kept in the settings file and how the paths of their files are stored.
 * The fixture gives each test one settings path in a temporary folder. Some tests save lists and
 * compare both the parsed result and the text of the file, others write a section by hand and
 * check what reading makes of it. The tests at the end need no settings file: they turn paths into
 * their stored form, relative inside the data folder and absolute outside it, and resolve them
 * again.
 */
#include "settings/WordListSettings.h"

#include "common/Errors.h"
#include "settings/ProfileFile.h"
#include "support/FileTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Lets GoogleTest show a list's fields when a comparison fails. It stands outside the unnamed
// namespace because argument-dependent lookup would not find it in there.
void PrintTo(const WordList &list, std::ostream *out)
{
    *out << '{' << list.file.toStdString() << ", " << list.name.toStdString() << ", " << list.on << ", "
         << list.minScore << '}';
}

namespace {

using FileTest::Read;
using FileTest::Write;

// GoogleTest builds a new instance for every test, so each starts with an empty folder and no
// settings file.
class WordListSettingsTest : public ::testing::Test {
protected:
    QString ini() const { return dir_.filePath(QStringLiteral("kwirdel.INI")); }
    void write(const QByteArray &text) const { Write(ini(), text); }
    QString text() const { return QString::fromUtf8(Read(ini())); }

private:
    QTemporaryDir dir_;
};

TEST_F(WordListSettingsTest, ListsReadBackAsSavedInTheirOrder)
{
    // The second entry is the awkward one: an absolute path with a space, and a name with an
    // equals sign, which must survive because only the first one in a line ends the key.
    const QList<WordList> lists = {
        {"lists/french.db", "French", true, 0},
        {"/srv/words/big list.db", "Big = long", false, 40},
        {"lists/names.db", "Names and places", true, 100},
    };
    SaveWordLists(ini(), lists);
    EXPECT_EQ(ReadWordLists(ini()), lists);
    EXPECT_EQ(text(), "[Word lists]\r\n"
                      "Count=3\r\n"
                      "File1=lists/french.db\r\nName1=French\r\nOn1=1\r\nMinScore1=0\r\n"
                      "File2=/srv/words/big list.db\r\nName2=Big = long\r\nOn2=0\r\nMinScore2=40\r\n"
                      "File3=lists/names.db\r\nName3=Names and places\r\nOn3=1\r\nMinScore3=100\r\n");

    // Fewer lists leave no key of the longer section behind.
    SaveWordLists(ini(), {lists.at(1)});
    // The list that was second is now first, so its keys are numbered anew from 1.
    EXPECT_EQ(ReadWordLists(ini()), QList<WordList>{lists.at(1)});
    EXPECT_FALSE(text().contains("File2")) << text().toStdString();
    SaveWordLists(ini(), {});
    EXPECT_EQ(ReadWordLists(ini()), QList<WordList>{});
    // Saving no lists keeps the section, with a count of 0.
    EXPECT_EQ(text(), "[Word lists]\r\nCount=0\r\n");
}

TEST_F(WordListSettingsTest, WhatCannotBeReadTakesItsDefault)
{
    // Entries given with only a file and a name rely on the defaults of WordList, which must agree
    // with what reading assumes for missing keys: on, with a score of 0. Skipped entries leave no
    // gap: with Count=3, no File1 and an empty File2, the result is c.db alone, in first place.
    // The count is only an upper limit, so 99999999 with two files present gives two lists. In the
    // last case each of the two invalid bytes of the name becomes one replacement character.
    const struct {
        const char *why;
        QByteArray section;
        QList<WordList> lists;
    } cases[] = {
        {"no section", "[Other]\nFile1=a.db\n", {}},
        {"an empty section", "[Word lists]\n", {}},
        {"nothing but the count", "[Word lists]\nCount=2\n", {}},
        {"a missing name: the file's base name",
         "[Word lists]\nCount=1\nFile1=lists/french.db\n",
         {{"lists/french.db", "french", true, 0}}},
        {"a blank name: the same",
         "[Word lists]\nCount=1\nFile1=french.db\nName1=   \n",
         {{"french.db", "french"}}},
        {"a missing or empty file skips its entry",
         "[Word lists]\nCount=3\nName1=Gone\nFile2=\nName2=Empty\nFile3=c.db\nName3=C\n",
         {{"c.db", "C"}}},
        {"a count beyond the entries present",
         "[Word lists]\nCount=99999999\nFile1=a.db\nFile2=b.db\n",
         {{"a.db", "a"}, {"b.db", "b"}}},
        {"entries beyond the count are left over from before",
         "[Word lists]\nCount=1\nFile1=a.db\nFile2=b.db\n",
         {{"a.db", "a"}}},
        {"a count that is no number: the entries present",
         "[Word lists]\nCount=many\nFile1=a.db\n",
         {{"a.db", "a"}}},
        {"a negative count: the entries present", "[Word lists]\nCount=-3\nFile1=a.db\n", {{"a.db", "a"}}},
        {"entries in the file's order of priority, not of lines",
         "[Word lists]\nCount=2\nFile2=b.db\nFile1=a.db\n",
         {{"a.db", "a"}, {"b.db", "b"}}},
        {"keys in another case",
         "[word LISTS]\ncount=1\nfile1=a.db\nNAME1=A\non1=0\nminscore1=7\n",
         {{"a.db", "A", false, 7}}},
        {"a number written with a leading zero is no entry",
         "[Word lists]\nCount=2\nFile01=x.db\nFile2=b.db\n",
         {{"b.db", "b"}}},
        {"On and MinScore that are no numbers",
         "[Word lists]\nCount=1\nFile1=a.db\nOn1=off\nMinScore1=high\n",
         {{"a.db", "a", true, 0}}},
        {"On other than 0 is on",
         "[Word lists]\nCount=2\nFile1=a.db\nOn1=0\nFile2=b.db\nOn2=7\n",
         {{"a.db", "a", false}, {"b.db", "b", true}}},
        {"a negative score is every record",
         "[Word lists]\nCount=1\nFile1=a.db\nMinScore1=-20\n",
         {{"a.db", "a", true, 0}}},
        {"a score beyond the dialog's range is kept",
         "[Word lists]\nCount=1\nFile1=a.db\nMinScore1=250\n",
         {{"a.db", "a", true, 250}}},
        {"bytes that are no text",
         "[Word lists]\nCount=1\nFile1=a.db\nName1=\xff\xfe\nOn1=\x80\n",
         {{"a.db", "\xef\xbf\xbd\xef\xbf\xbd", true, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        write(c.section);
        // Compares whole lists, so an extra entry or a wrong order fails as well as a wrong field.
        EXPECT_EQ(ReadWordLists(ini()), c.lists);
    }
}

TEST_F(WordListSettingsTest, AMissingOrUnreadableFileIsNoLists)
{
    EXPECT_EQ(ReadWordLists(ini()), QList<WordList>{});
    // Puts a folder where the file should be. Opening it as a file fails even for a user whom
    // permission bits do not stop.
    ASSERT_TRUE(QDir().mkpath(ini()));
    EXPECT_EQ(ReadWordLists(ini()), QList<WordList>{});
}

TEST_F(WordListSettingsTest, SavingKeepsTheOtherSections)
{
    // The old section has three files and a key that the saving code does not write, between two
    // sections that must survive.
    write("[TMainForm]\r\nLeft=40\r\n\r\n"
          "[Word lists]\r\nCount=3\r\nFile1=a.db\r\nFile2=b.db\r\nFile3=c.db\r\nSomething=else\r\n\r\n"
          "[MainWordHistory]\r\nItem0=CAT\r\n");
    SaveWordLists(ini(), {{"lists/d.db", "D", false, 5}});
    // Opened after the save, so that it sees the new contents.
    const TProfileFile file(ini());
    EXPECT_EQ(file.readString("TMainForm", "Left"), "40");
    EXPECT_EQ(file.readString("MainWordHistory", "Item0"), "CAT");
    // The section is replaced as a whole: File2, File3 and Something are gone, and the keys stand
    // in the order in which they are written.
    EXPECT_EQ(file.keys(WordListsSection), (QStringList{"Count", "File1", "Name1", "On1", "MinScore1"}));
    EXPECT_EQ(ReadWordLists(file), (QList<WordList>{{"lists/d.db", "D", false, 5}}));
}

TEST_F(WordListSettingsTest, AFileThatCannotBeWrittenSaysSo)
{
    ASSERT_TRUE(QDir().mkpath(ini()));
    try {
        SaveWordLists(ini(), {{"a.db", "A"}});
        // Reached only if saving did not throw. An exception of another type is not caught here
        // and fails the test too.
        ADD_FAILURE() << "saved into a folder";
    } catch (const EWriteError &e) {
        EXPECT_EQ(e.message(), "Unable to write to " + ini());
    }
}

TEST(WordListFiles, RelativeInsideTheDataFolderAbsoluteOutside)
{
    // Relative paths count from the data folder, given with or without a slash at its end. Paths
    // are tidied before the test for being inside: lists/../../elsewhere/x.db begins in the data
    // folder but leads out of it, so it is stored as an absolute path.
    const struct {
        const char *dataFolder;
        const char *path;
        const char *stored;
        const char *resolved;
    } cases[] = {
        {"/home/ann/.local/share/kwirdel/", "/home/ann/.local/share/kwirdel/lists/french.db",
         "lists/french.db", "/home/ann/.local/share/kwirdel/lists/french.db"},
        {"/home/ann/data", "/home/ann/data/lists/french.db", "lists/french.db",
         "/home/ann/data/lists/french.db"},
        {"/home/ann/data/", "/home/ann/data/own.db", "own.db", "/home/ann/data/own.db"},
        {"/home/ann/data/", "lists/french.db", "lists/french.db", "/home/ann/data/lists/french.db"},
        {"/home/ann/data/", "/srv/words/big.db", "/srv/words/big.db", "/srv/words/big.db"},
        // A folder whose name begins like the data folder's is not inside it.
        {"/home/ann/data/", "/home/ann/data2/x.db", "/home/ann/data2/x.db", "/home/ann/data2/x.db"},
        {"/home/ann/data/", "/home/ann/data/lists/../../elsewhere/x.db", "/home/ann/elsewhere/x.db",
         "/home/ann/elsewhere/x.db"},
        {"/home/ann/data/", "../shared/x.db", "/home/ann/shared/x.db", "/home/ann/shared/x.db"},
        {"/home/ann/data/", "/home/ann/data//lists/./a.db", "lists/a.db", "/home/ann/data/lists/a.db"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const QString stored = StoredWordListFile(c.dataFolder, c.path);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(ResolveWordListFile(c.dataFolder, c.path), c.resolved);
        // The stored form must lead to the same file as the path it was made from, so that nothing
        // is lost by saving it.
        EXPECT_EQ(ResolveWordListFile(c.dataFolder, stored), c.resolved);
    }
}

// The data folder reached through a link while the list's path names the real folder, or the
// other way round: the list is still inside it.
TEST(WordListFiles, ALinkedDataFolderStillHoldsItsLists)
{
    QTemporaryDir dir;
    const QString real = dir.filePath("real");
    const QString link = dir.filePath("link");
    // Only the folders are created. The list a.db does not exist, so its place must be worked out
    // without the file being there.
    ASSERT_TRUE(QDir().mkpath(real + "/lists"));
    ASSERT_TRUE(QFile::link(real, link));
    // Neither path begins with the other's folder as text, so comparing the strings alone would
    // give an absolute path here.
    EXPECT_EQ(StoredWordListFile(link + "/", real + "/lists/a.db"), "lists/a.db");
    EXPECT_EQ(StoredWordListFile(real + "/", link + "/lists/a.db"), "lists/a.db");
}

} // namespace
