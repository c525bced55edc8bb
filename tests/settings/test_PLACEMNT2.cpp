/*
 * Checks TMyPlacement, which keeps a window's placement as ten integer keys in an INI section,
 * together with the integer reader and the file naming it is tested beside. The Placement fixture
 * sets up a frameless 300 x 200 window at (40, 30) with a placement whose file lies in a temporary
 * folder. A typical test writes the file by hand, calls RestorePlacement and compares the window's
 * position, or calls SavePlacement and reads the keys back. A position still at (40, 30) is the
 * sign that nothing was applied.
 */
#include "common/Errors.h"
#include "settings/PLACEMNT2.h"
#include "settings/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct IntCase {
    const char *text;
    std::int32_t expected;
};

class ProfileInt : public ::testing::TestWithParam<IntCase> {};

// The default passed is 7, which no valid text in the table yields, so a 7 means the text was
// refused. The whole text must be a number apart from blanks around it. Hex is taken as a 32-bit
// pattern, so 0xFFFFFFFF is -1, but the decimal 2147483648 is one too large and gives the default.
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
    // The dot belongs to the folder k.d, so it must not be taken for the start of an extension.
    EXPECT_EQ(PlacementFileFor(QStringLiteral("/opt/k.d/kwirdel")), QStringLiteral("/opt/k.d/kwirdel.ini"));
}

class Placement : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The placement gets no Section in this fixture, so the window's object name decides which
        // section is read and written.
        window.setObjectName(QStringLiteral("MainForm"));
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        window.setFixedSize(300, 200);
        window.move(40, 30);
        // The window is passed as the owner; the fixture keeps only a plain pointer to the
        // placement.
        placement = new TMyPlacement(&window);
        placement->IniFileName = iniPath();
    }
    QString iniPath() const { return dir.filePath(QStringLiteral("kwirdel.ini")); }
    // Each call replaces the whole file, so cases in a loop do not see keys of the previous one.
    // The file is closed on return, before RestorePlacement opens it.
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

TEST_F(Placement, FirstRunAppliesNothingAndTheCloseWritesTheTenKeys)
{
    placement->RestorePlacement();
    EXPECT_EQ(window.pos(), QPoint(40, 30));
    // Restoring without a file must not create one either; only SavePlacement writes.
    EXPECT_FALSE(QFile::exists(iniPath()));

    window.move(120, 90);
    placement->SavePlacement();
    const TProfileFile file(iniPath());
    EXPECT_EQ(file.sections(), QStringList{QStringLiteral("MainForm")});
    QStringList expectedKeys;
    for (const char *key : TMyPlacement::Keys)
        expectedKeys << QLatin1String(key);
    // Comparing the lists checks the order of the keys too, and that the section holds nothing
    // besides them.
    EXPECT_EQ(file.keys(QStringLiteral("MainForm")), expectedKeys);
    const auto value = [&](const char *key) {
        return file.readString(QStringLiteral("MainForm"), QLatin1String(key));
    };
    EXPECT_EQ(value("PlaceShowCmd"), QStringLiteral("1"));
    EXPECT_EQ(value("PlaceNormPosL"), QStringLiteral("120"));
    EXPECT_EQ(value("PlaceNormPosT"), QStringLiteral("90"));
    // Right and bottom are stored as edges and not as sizes: 120 + 300 = 420 and 90 + 200 = 290.
    EXPECT_EQ(value("PlaceNormPosR"), QStringLiteral("420"));
    EXPECT_EQ(value("PlaceNormPosB"), QStringLiteral("290"));

    // The section is the owner's name: another window writes its own beside it.
    QWidget editor;
    editor.setObjectName(QStringLiteral("EditorForm"));
    editor.setFixedSize(200, 100);
    TMyPlacement editorPlacement(&editor);
    editorPlacement.IniFileName = iniPath();
    editorPlacement.SavePlacement();
    // A new TProfileFile is needed, as the one above was made before the editor's section was
    // written. The new section comes after the one already there.
    EXPECT_EQ(TProfileFile(iniPath()).sections(),
              (QStringList{QStringLiteral("MainForm"), QStringLiteral("EditorForm")}));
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

// The right edge must lie beyond the left one, or the stored position is not used. The three texts
// give widths of 0, 0 and -520.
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

// Section names match whatever their case, so [mainform] serves MainForm, and the 900 under
// [Other] is not picked up. 0x64 gives a left of 100, while abc falls back to 0 for the top; the
// width is 400 - 100 = 300, so the position counts.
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
    // Reads the state back through the function that fills a record from the window, so the show
    // command 3 is checked in both directions.
    ASSERT_TRUE(GetWindowPlacement(&window, record));
    EXPECT_EQ(record.showCmd, 3);
    EXPECT_EQ(record.length, 44);
}

// Saving merges into the file: another window's section stays, and so does a key that is no part
// of a placement. The commas and brackets in its value must come through unchanged.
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
    // EXPECT_THROW would check only the type. Catching the error by hand allows the message to be
    // compared too, which must end in the full file path.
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
    // Without an owner there is no object name to take the section from, so it is set here.
    orphan.Section = QStringLiteral("X");
    try {
        orphan.SavePlacement();
        FAIL() << "no abort";
    } catch (const EAbort &abort) {
        // The failure arrives as EAbort, not as EWriteError, and it comes before the file is
        // touched, as the last check shows.
        EXPECT_EQ(abort.message(), QStringLiteral("Unable to retrieve window placement"));
    }
    EXPECT_FALSE(QFile::exists(iniPath()));
}

// An empty IniFileName is filled in by the first RestorePlacement and stays in the field. A name
// that is already set is left alone, so the caller may still change it between two calls.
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

namespace {

// Where a stored placement goes on the screen the test runs on, in terms of its available area.
struct ReachCase {
    const char *name;
    // Both places are functions of the available area because its size and origin are known only
    // once the test runs.
    std::function<QPoint(const QRect &area)> stored;
    std::function<QPoint(const QRect &area)> expected;
};

// The window moves no further than its band needs. With an area of 1920 x 1040 at (0, 0), a top at
// 999 puts the band's end at 1031 and stays, although the body hangs below. A top at 1019 would
// put it at 1051, so the window goes up to 1008.
TEST_F(Placement, RestoredWindowKeepsItsCaptionBandOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The test window is 300 x 200; its caption band is the top strip, 32 pixels high.
    const ReachCase cases[] = {
        {"on the screen", [](const QRect &a) { return a.topLeft() + QPoint(50, 60); },
         [](const QRect &a) { return a.topLeft() + QPoint(50, 60); }},
        {"body below the bottom edge, band above it",
         [](const QRect &a) { return QPoint(a.x() + 10, a.bottom() - 40); },
         [](const QRect &a) { return QPoint(a.x() + 10, a.bottom() - 40); }},
        {"band across the bottom edge", [](const QRect &a) { return QPoint(a.x() + 10, a.bottom() - 20); },
         [](const QRect &a) { return QPoint(a.x() + 10, a.bottom() + 1 - 32); }},
        {"beyond the right and bottom edges",
         [](const QRect &a) { return a.bottomRight() + QPoint(2000, 1000); },
         [](const QRect &a) { return QPoint(a.right() + 1 - 300, a.bottom() + 1 - 32); }},
        {"above and left of the screen", [](const QRect &a) { return a.topLeft() - QPoint(5000, 700); },
         [](const QRect &a) { return a.topLeft(); }},
        {"only the top off the screen", [](const QRect &a) { return a.topLeft() + QPoint(70, -12); },
         [](const QRect &a) { return a.topLeft() + QPoint(70, 0); }},
    };
    for (const ReachCase &c : cases) {
        const QPoint stored = c.stored(area);
        writeIni(QStringLiteral("[MainForm]\nPlaceNormPosL=%1\nPlaceNormPosT=%2\nPlaceNormPosR=%3\n"
                                "PlaceNormPosB=%4\n")
                     .arg(stored.x())
                     .arg(stored.y())
                     .arg(stored.x() + 300)
                     .arg(stored.y() + 200)
                     .toLatin1());
        // All cases share one window, so it returns to its starting place before each restore.
        window.move(40, 30);
        placement->RestorePlacement();
        EXPECT_EQ(window.pos(), c.expected(area)) << c.name;
    }
}

// The band is given in the window's own coordinates. The stored left puts it 50 pixels left of the
// area (-150 + 100), so the window moves right by 50, to -100. The default band spans the full
// width and would have pulled the window to the area's edge.
TEST_F(Placement, NamedCaptionBandIsTheOneKeptOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A band in the middle of the window's top: the window may hang out on both sides.
    placement->CaptionBand = QRect(100, 0, 100, 20);
    const QPoint stored(area.x() - 150, area.y() + 10);
    writeIni(
        QStringLiteral("[MainForm]\nPlaceNormPosL=%1\nPlaceNormPosT=%2\nPlaceNormPosR=%3\nPlaceNormPosB=%4\n")
            .arg(stored.x())
            .arg(stored.y())
            .arg(stored.x() + 300)
            .arg(stored.y() + 200)
            .toLatin1());
    placement->RestorePlacement();
    EXPECT_EQ(window.pos(), QPoint(area.x() - 100, area.y() + 10));
}

struct AbsurdCase {
    const char *name;
    QByteArray keys;
    // For a refused position this is the fixture's (40, 30); otherwise it is the stored place with
    // 0 for the coordinate that was out of range.
    QPoint expected;
    Qt::WindowStates state;
};

// Each value is judged by itself and becomes its default when out of range, and the width is
// checked after that. In the first case left and right both become 0, so there is no width and the
// window stays. In the second only the left becomes 0, the right stays 300, and the window goes to
// (0, 10).
TEST_F(Placement, AbsurdValuesReadAsTheirDefaultsAndAreNotWrittenBack)
{
    const AbsurdCase cases[] = {
        {"left far out",
         "PlaceNormPosL=100000\nPlaceNormPosT=10\nPlaceNormPosR=100300\nPlaceNormPosB=210\n",
         {40, 30},
         Qt::WindowNoState},
        {"left at the smallest integer",
         "PlaceNormPosL=-2147483648\nPlaceNormPosT=10\nPlaceNormPosR=300\nPlaceNormPosB=210\n",
         {0, 10},
         Qt::WindowNoState},
        {"top at the largest integer",
         "PlaceNormPosL=20\nPlaceNormPosT=2147483647\nPlaceNormPosR=320\nPlaceNormPosB=210\n",
         {20, 0},
         Qt::WindowNoState},
        {"unknown show command",
         "PlaceShowCmd=99\nPlaceNormPosL=20\nPlaceNormPosT=10\nPlaceNormPosR=320\nPlaceNormPosB=210\n",
         {20, 10},
         Qt::WindowNoState},
        {"negative show command",
         "PlaceShowCmd=-3\nPlaceNormPosL=20\nPlaceNormPosT=10\nPlaceNormPosR=320\nPlaceNormPosB=210\n",
         {20, 10},
         Qt::WindowNoState},
    };
    for (const AbsurdCase &c : cases) {
        // The state is reset as well as the position, since a state left by one case would be
        // compared in the next.
        window.setWindowState(Qt::WindowNoState);
        window.move(40, 30);
        writeIni("[MainForm]\n" + c.keys);
        placement->RestorePlacement();
        EXPECT_EQ(window.pos(), c.expected) << c.name;
        EXPECT_EQ(window.windowState(), c.state) << c.name;

        // Saving over the same file shows that the window's actual placement replaces the absurd
        // numbers instead of letting them stay in the file.
        placement->SavePlacement();
        const TProfileFile file(iniPath());
        for (const char *key : TMyPlacement::Keys) {
            const std::int32_t value =
                ReadProfileInt(file.readString(QStringLiteral("MainForm"), QLatin1String(key)), 0);
            // The bounds are those of a signed 16-bit number, and they hold for all the keys, not
            // just for the one the case spoiled.
            EXPECT_GE(value, -32768) << c.name << " " << key;
            EXPECT_LE(value, 32767) << c.name << " " << key;
        }
        // The saved left must be where the window really is: 40 in the first case, not the 100000
        // that was read.
        EXPECT_EQ(file.readString(QStringLiteral("MainForm"), QStringLiteral("PlaceNormPosL")),
                  QString::number(c.expected.x()))
            << c.name;
    }
}

} // namespace
