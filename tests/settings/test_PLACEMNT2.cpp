#include "common/Errors.h"
#include "settings/PLACEMNT2.h"
#include "settings/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct IntCase {
    const char *text;
    std::int32_t expected;
};

class ProfileInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(ProfileInt, ReadsDecimalOrHexOrGivesTheDefault)
{
    EXPECT_EQ(ReadProfileInt(QString::fromLatin1(GetParam().text), 7), GetParam().expected)
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileInt,
                         ::testing::Values(IntCase{"100", 100}, IntCase{"0x64", 100}, IntCase{"0X1f", 31},
                                           IntCase{"-250", -250}, IntCase{" 42 ", 42}, IntCase{"abc", 7},
                                           IntCase{"", 7}, IntCase{"12abc", 7}, IntCase{"0x", 7},
                                           IntCase{"0xZZ", 7}, IntCase{"0xFFFFFFFF", -1},
                                           IntCase{"2147483647", 2147483647}, IntCase{"2147483648", 7},
                                           IntCase{"--3", 7}, IntCase{"1.5", 7}));

TEST(PlacementFile, ReplacesTheProgramsExtension)
{
    EXPECT_EQ(PlacementFileFor(QStringLiteral("/opt/k/kwirdel")), QStringLiteral("/opt/k/kwirdel.ini"));
    EXPECT_EQ(PlacementFileFor(QStringLiteral("/opt/k/kwirdel.exe")), QStringLiteral("/opt/k/kwirdel.ini"));
    EXPECT_EQ(PlacementFileFor(QStringLiteral("/opt/k.d/kwirdel")), QStringLiteral("/opt/k.d/kwirdel.ini"));
}

class Placement : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        window.setObjectName(QStringLiteral("MainForm"));
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        window.setFixedSize(300, 200);
        window.move(40, 30);
        placement = new TMyPlacement(&window);
        placement->IniFileName = iniPath();
    }
    QString iniPath() const { return dir.filePath(QStringLiteral("kwirdel.ini")); }
    void writeIni(const QByteArray &text)
    {
        QFile file(iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir dir;
    QWidget window;
    TMyPlacement *placement = nullptr;
};

TEST_F(Placement, SectionIsTheOwnersName)
{
    EXPECT_EQ(placement->Section, QStringLiteral("MainForm"));
}

TEST_F(Placement, FirstRunAppliesNothingAndTheCloseWritesTheTenKeys)
{
    placement->RestorePlacement();
    EXPECT_EQ(window.pos(), QPoint(40, 30));
    EXPECT_FALSE(QFile::exists(iniPath()));

    window.move(120, 90);
    placement->SavePlacement();
    const TProfileFile file(iniPath());
    EXPECT_EQ(file.sections(), QStringList{QStringLiteral("MainForm")});
    QStringList expectedKeys;
    for (const char *key : TMyPlacement::Keys)
        expectedKeys << QLatin1String(key);
    EXPECT_EQ(file.keys(QStringLiteral("MainForm")), expectedKeys);
    const auto value = [&](const char *key) {
        return file.readString(QStringLiteral("MainForm"), QLatin1String(key));
    };
    EXPECT_EQ(value("PlaceShowCmd"), QStringLiteral("1"));
    EXPECT_EQ(value("PlaceNormPosL"), QStringLiteral("120"));
    EXPECT_EQ(value("PlaceNormPosT"), QStringLiteral("90"));
    EXPECT_EQ(value("PlaceNormPosR"), QStringLiteral("420"));
    EXPECT_EQ(value("PlaceNormPosB"), QStringLiteral("290"));
}

TEST_F(Placement, SavedPlacementComesBackInAnotherWindow)
{
    window.move(100, 80);
    placement->SavePlacement();

    QWidget other;
    other.setObjectName(QStringLiteral("MainForm"));
    other.setFixedSize(300, 200);
    other.move(5, 5);
    TMyPlacement again(&other);
    again.IniFileName = iniPath();
    again.RestorePlacement();
    EXPECT_EQ(other.pos(), QPoint(100, 80));
}

TEST_F(Placement, SectionWithoutAWidthIsIgnored)
{
    for (const QByteArray &text :
         {QByteArray("[MainForm]\nPlaceNormPosL=0\nPlaceNormPosT=0\nPlaceNormPosR=0\n"),
          QByteArray("[MainForm]\nPlaceNormPosL=500\nPlaceNormPosT=50\nPlaceNormPosR=500\n"),
          QByteArray("[MainForm]\nPlaceNormPosL=500\nPlaceNormPosT=50\nPlaceNormPosR=-20\n")}) {
        writeIni(text);
        placement->RestorePlacement();
        EXPECT_EQ(window.pos(), QPoint(40, 30)) << text.constData();
    }
}

TEST_F(Placement, HexValuesApplyAndBadValuesTakeTheDefault)
{
    writeIni("[Other]\nPlaceNormPosL=900\n[mainform]\nPlaceNormPosL=0x64\nPlaceNormPosT=abc\n"
             "PlaceNormPosR=400\nPlaceNormPosB=200\nPlaceShowCmd=zz\n");
    placement->RestorePlacement();
    EXPECT_EQ(window.pos(), QPoint(100, 0));
    EXPECT_FALSE(window.isMaximized());
}

TEST_F(Placement, ShowCommandGivesTheState)
{
    writeIni("[MainForm]\nPlaceShowCmd=3\nPlaceNormPosL=10\nPlaceNormPosT=20\nPlaceNormPosR="
             "310\nPlaceNormPosB=220\n");
    placement->RestorePlacement();
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);

    WindowPlacement record;
    ASSERT_TRUE(GetWindowPlacement(&window, record));
    EXPECT_EQ(record.showCmd, 3);
    EXPECT_EQ(record.length, 44);
}

TEST_F(Placement, OtherSectionsAndLinesAreKept)
{
    writeIni("[EditorForm]\r\nPlaceNormPosL=7\r\nnote=a,b (c)\r\n");
    placement->SavePlacement();
    const TProfileFile file(iniPath());
    EXPECT_EQ(file.readString(QStringLiteral("EditorForm"), QStringLiteral("PlaceNormPosL")),
              QStringLiteral("7"));
    EXPECT_EQ(file.readString(QStringLiteral("EditorForm"), QStringLiteral("note")),
              QStringLiteral("a,b (c)"));
    EXPECT_EQ(file.readString(QStringLiteral("MainForm"), QStringLiteral("PlaceNormPosL")),
              QStringLiteral("40"));
}

TEST_F(Placement, UnwritableFileRaisesTheWriteError)
{
    // A folder in the file's place cannot be written, whoever runs the test.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("kwirdel.ini")));
    try {
        placement->SavePlacement();
        FAIL() << "no error";
    } catch (const EWriteError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Unable to write to ") + iniPath());
    }
}

TEST_F(Placement, NoWindowIsASilentAbortWritingNothing)
{
    TMyPlacement orphan(nullptr);
    orphan.IniFileName = iniPath();
    orphan.Section = QStringLiteral("X");
    try {
        orphan.SavePlacement();
        FAIL() << "no abort";
    } catch (const EAbort &abort) {
        EXPECT_EQ(abort.message(), QStringLiteral("Unable to retrieve window placement"));
    }
    EXPECT_FALSE(QFile::exists(iniPath()));
}

TEST_F(Placement, EmptyFileNameIsComputedOnceAndKept)
{
    TMyPlacement p(&window);
    p.RestorePlacement();
    EXPECT_TRUE(p.IniFileName.endsWith(QStringLiteral(".ini")));
    p.IniFileName = iniPath();
    p.RestorePlacement();
    EXPECT_EQ(p.IniFileName, iniPath());
}

} // namespace
