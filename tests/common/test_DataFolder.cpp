/*
 * Checks where the program keeps its data and where it finds the files that come with it.
 * ChooseDataFolder is tested as a plain table of three facts; DecideDataFolder then has to read
 * the same facts from real temporary folders, through their permissions, a kwirdel.db file and a
 * share/kwirdel folder. The last two tests fix the order of lookup: beside the program before the
 * shared folder, and WordNet data before the word list.
 */
#include "common/DataFolder.h"
#include "common/TextUtils.h"
#include "support/CoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ChoiceCase {
    bool writable;
    bool hasTable;
    bool installed;
    TDataFolderKind expected;
};

TEST(DataFolder, ChoiceByWritabilityTableAndLayout)
{
    // All eight combinations of the three flags. A table in the program's folder keeps the data
    // there, read-only if the folder is not writable. Without a table the program's folder is
    // taken only if it is writable and not an installed layout; otherwise the user's folder is.
    const ChoiceCase cases[] = {
        {true, false, false, TDataFolderKind::Program},
        {true, true, false, TDataFolderKind::Program},
        {false, true, false, TDataFolderKind::ProgramReadOnly},
        {false, false, false, TDataFolderKind::User},
        {true, false, true, TDataFolderKind::User},
        {true, true, true, TDataFolderKind::Program},
        {false, true, true, TDataFolderKind::ProgramReadOnly},
        {false, false, true, TDataFolderKind::User},
    };
    for (const ChoiceCase &c : cases)
        EXPECT_EQ(ChooseDataFolder(c.writable, c.hasTable, c.installed), c.expected)
            << "writable " << c.writable << ", table " << c.hasTable << ", installed " << c.installed;
}

// The parent folder must exist already, because opening a file does not create it. A failed ASSERT
// here returns only from this helper, and the calling test goes on.
void Touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

struct FolderCase {
    const char *name;
    bool writable;
    bool hasTable;
    bool installed; // share/kwirdel beside the program's bin folder
    TDataFolderKind kind;
    bool userFolder; // the decided folder is the user's
};

TEST(DataFolder, DecidedFromTheRealFolder)
{
    const FolderCase cases[] = {
        {"build or unpacked copy", true, false, false, TDataFolderKind::Program, false},
        {"portable copy with its table", true, true, false, TDataFolderKind::Program, false},
        {"read-only copy with its table", false, true, false, TDataFolderKind::ProgramReadOnly, false},
        {"installed program", false, false, true, TDataFolderKind::User, true},
        {"read-only folder without a table", false, false, false, TDataFolderKind::User, true},
        {"installed under a prefix the user may write", true, false, true, TDataFolderKind::User, true},
    };
    for (const FolderCase &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        // A separate root for the user's folder, so that it can be checked to be still empty after
        // the decision.
        QTemporaryDir user;
        const QString bin = root.path() + QStringLiteral("/bin/");
        ASSERT_TRUE(QDir().mkpath(bin));
        if (c.installed) {
            ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/share/kwirdel")));
        }
        if (c.hasTable)
            Touch(bin + QStringLiteral("kwirdel.db"));
        // history and placement files alone do not make a folder the program's data folder
        Touch(bin + QStringLiteral("history1"));
        // Write access is taken away only after the files are made, since Touch could not create
        // them in a read-only folder.
        SetWritable(bin, c.writable);
        // These two lines confirm that the folder really is in the state the case describes before
        // the decision is judged.
        EXPECT_EQ(FolderIsWritable(bin), c.writable);
        EXPECT_EQ(IsInstalledLayout(bin), c.installed);

        const TDataFolder decided = DecideDataFolder(bin, user.path());
        EXPECT_EQ(decided.kind, c.kind);
        // The user's path is passed without a slash and the decided folder ends in one.
        EXPECT_EQ(decided.dir, c.userFolder ? user.path() + QLatin1Char('/') : bin);
        // deciding creates nothing
        EXPECT_EQ(QDir(user.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
        // Made writable again so that QTemporaryDir can delete its contents.
        SetWritable(bin, true);
    }
}

TEST(DataFolder, WhatIsNotAWritableFolder)
{
    QTemporaryDir dir;
    EXPECT_TRUE(FolderIsWritable(dir.path()));
    EXPECT_FALSE(FolderIsWritable(dir.path() + QStringLiteral("/missing")));
    // The path exists and can be written, but it is a file and not a folder.
    Touch(dir.path() + QStringLiteral("/file"));
    EXPECT_FALSE(FolderIsWritable(dir.path() + QStringLiteral("/file")));
}

TEST(DataFolder, ProgramFilesBesideTheProgramThenInTheSharedFolder)
{
    QTemporaryDir root;
    const QString bin = root.path() + QStringLiteral("/usr/bin/");
    const QString share = root.path() + QStringLiteral("/usr/share/kwirdel/");
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(share));

    // With no copy in either place the path beside the program is still returned, so a result does
    // not prove that the file exists.
    EXPECT_EQ(FindProgramFile(bin, HelpFileName), bin + HelpFileName) << "neither: the file beside";
    Touch(share + HelpFileName);
    EXPECT_EQ(FindProgramFile(bin, HelpFileName), share + HelpFileName);
    EXPECT_EQ(FindProgramFile(root.path() + QStringLiteral("/usr/bin"), HelpFileName), share + HelpFileName)
        << "a folder without its slash";
    // Now both copies exist, and the one beside the program wins.
    Touch(bin + HelpFileName);
    EXPECT_EQ(FindProgramFile(bin, HelpFileName), bin + HelpFileName);
}

TEST(DataFolder, SampleWordsFromWordNetElseTheShippedList)
{
    QTemporaryDir root;
    const QString bin = root.path() + QStringLiteral("/usr/bin/");
    const QString share = root.path() + QStringLiteral("/usr/share/kwirdel/");
    const QString wordnet = root.path() + QStringLiteral("/wordnet");
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(share));
    ASSERT_TRUE(QDir().mkpath(wordnet));

    // The WordNet folder exists but is empty. It counts only once it holds data.noun, so here
    // there is no source and the result is empty.
    EXPECT_EQ(SampleWordSource(bin, wordnet), QString()) << "no words at all";
    Touch(share + WordListFileName);
    EXPECT_EQ(SampleWordSource(bin, wordnet), share + WordListFileName)
        << "a WordNet folder without its data";
    EXPECT_EQ(SampleWordSource(bin, QString()), share + WordListFileName);
    Touch(wordnet + QStringLiteral("/data.noun"));
    EXPECT_EQ(SampleWordSource(bin, wordnet), wordnet);
    // The slash at the end is dropped from the returned folder.
    EXPECT_EQ(SampleWordSource(bin, wordnet + QLatin1Char('/')), wordnet);
}

} // namespace
