/*
 * Checks that the data directory ends in one slash, starts out as the program's own directory,
 * ignores the current directory and follows SetAppDir.
 */
#include "common/TextUtils.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

TEST(AppDir, IsTheProgramsDirectoryWithOneSlash)
{
    const QString dir = AppDir();
    EXPECT_TRUE(dir.endsWith(QLatin1Char('/')));
    EXPECT_FALSE(dir.endsWith(QLatin1String("//")));
    EXPECT_EQ(QDir(dir).canonicalPath(), QDir(QCoreApplication::applicationDirPath()).canonicalPath());
}

TEST(AppDir, DoesNotDependOnTheCurrentDirectory)
{
    const QString before = AppDir();
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));
    EXPECT_EQ(AppDir(), before);
    QDir::setCurrent(old);
}

TEST(AppDir, FollowsTheFolderChosenAtStartUp)
{
    const QString program = ExecutableDir();
    EXPECT_EQ(AppDir(), program);
    // The folder is given without a slash and comes back with one. The setting outlasts the test,
    // so the empty string at the end must return it to the program's directory.
    SetAppDir(QStringLiteral("/home/someone/.local/share/kwirdel"));
    EXPECT_EQ(AppDir(), QStringLiteral("/home/someone/.local/share/kwirdel/"));
    EXPECT_EQ(ExecutableDir(), program) << "the program itself stays where it is";
    SetAppDir(QStringLiteral("/data/"));
    EXPECT_EQ(AppDir(), QStringLiteral("/data/"));
    SetAppDir(QString());
    EXPECT_EQ(AppDir(), program);
}
