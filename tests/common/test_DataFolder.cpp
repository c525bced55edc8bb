#include "common/DataFolder.h"
#include "common/TextUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ChoiceCase {
    bool writable;
    bool hasTable;
    TDataFolderKind expected;
};

TEST(DataFolder, ChoiceByWritabilityAndTable)
{
    const ChoiceCase cases[] = {
        {true, false, TDataFolderKind::Program},
        {true, true, TDataFolderKind::Program},
        {false, true, TDataFolderKind::ProgramReadOnly},
        {false, false, TDataFolderKind::User},
    };
    for (const ChoiceCase &c : cases)
        EXPECT_EQ(ChooseDataFolder(c.writable, c.hasTable), c.expected)
            << "writable " << c.writable << ", table " << c.hasTable;
}

void Touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

// A temporary folder whose write permission can be taken away; it gives it back before removal.
class Folder {
public:
    Folder() { EXPECT_TRUE(dir_.isValid()); }
    ~Folder() { setWritable(true); }
    QString path() const { return dir_.path() + QLatin1Char('/'); }
    void setWritable(bool on) const
    {
        QFile::Permissions p = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                               QFile::ReadOther | QFile::ExeOther;
        if (on)
            p |= QFile::WriteOwner;
        QFile::setPermissions(dir_.path(), p);
    }

private:
    QTemporaryDir dir_;
};

struct FolderCase {
    const char *name;
    bool writable;
    bool hasTable;
    TDataFolderKind kind;
    bool userFolder; // the decided folder is the user's
};

TEST(DataFolder, DecidedFromTheRealFolder)
{
    const FolderCase cases[] = {
        {"build or unpacked copy", true, false, TDataFolderKind::Program, false},
        {"portable copy with its table", true, true, TDataFolderKind::Program, false},
        {"read-only copy with its table", false, true, TDataFolderKind::ProgramReadOnly, false},
        {"installed program", false, false, TDataFolderKind::User, true},
    };
    for (const FolderCase &c : cases) {
        SCOPED_TRACE(c.name);
        Folder program;
        QTemporaryDir user;
        if (c.hasTable)
            Touch(program.path() + QStringLiteral("kwirdel.db"));
        // history and placement files alone do not make a folder the program's data folder
        Touch(program.path() + QStringLiteral("history1"));
        program.setWritable(c.writable);
        EXPECT_EQ(FolderIsWritable(program.path()), c.writable);

        const TDataFolder decided = DecideDataFolder(program.path(), user.path());
        EXPECT_EQ(decided.kind, c.kind);
        EXPECT_EQ(decided.dir, c.userFolder ? user.path() + QLatin1Char('/') : program.path());
        // deciding creates nothing
        EXPECT_EQ(QDir(user.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
    }
}

TEST(DataFolder, WhatIsNotAWritableFolder)
{
    QTemporaryDir dir;
    EXPECT_TRUE(FolderIsWritable(dir.path()));
    EXPECT_FALSE(FolderIsWritable(dir.path() + QStringLiteral("/missing")));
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

    EXPECT_EQ(FindProgramFile(bin, HelpFileName), bin + HelpFileName) << "neither: the file beside";
    Touch(share + HelpFileName);
    EXPECT_EQ(FindProgramFile(bin, HelpFileName), share + HelpFileName);
    EXPECT_EQ(FindProgramFile(root.path() + QStringLiteral("/usr/bin"), HelpFileName), share + HelpFileName)
        << "a folder without its slash";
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

    EXPECT_EQ(SampleWordSource(bin, wordnet), QString()) << "no words at all";
    Touch(share + WordListFileName);
    EXPECT_EQ(SampleWordSource(bin, wordnet), share + WordListFileName)
        << "a WordNet folder without its data";
    EXPECT_EQ(SampleWordSource(bin, QString()), share + WordListFileName);
    Touch(wordnet + QStringLiteral("/data.noun"));
    EXPECT_EQ(SampleWordSource(bin, wordnet), wordnet);
    EXPECT_EQ(SampleWordSource(bin, wordnet + QLatin1Char('/')), wordnet);
}

} // namespace
