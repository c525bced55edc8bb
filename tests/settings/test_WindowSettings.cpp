/*
 * Opens the real editor on a temporary program folder and checks that its position, grid font and
 * column width come back after closing, the position in a new process too. A typical test shows an
 * editor, changes it and closes it, which saves, and then shows a second editor on the same
 * folder. Two tests prepare the settings file themselves: one puts a folder in its place to make
 * saving fail, the other writes positions that lie off the screens.
 */
#include "editor/EditorUnit.h"
#include "settings/FormStorage.h"
#include "settings/PLACEMNT2.h"
#include "store/TTableDBF.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Closes every error box that appears and keeps its text.
class ErrorBoxes {
public:
    // The code that opens a modal box waits in the box's own event loop. The timer fires there
    // too, so the box is answered and the test goes on without a user.
    ErrorBoxes()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The cast gives null when no modal widget is open or when it is not a message box;
            // both are left alone.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts.append(box->text());
                box->accept();
            }
        });
        timer_.start(20);
    }
    QStringList texts;

private:
    // Its handler uses texts, so it is declared after it and destroyed first.
    QTimer timer_;
};

// Only the folder is set here; the stored settings are applied when the editor is shown, so a test
// can still change the window in between.
std::unique_ptr<TEditorForm> EditorIn(const QString &programDir)
{
    auto editor = std::make_unique<TEditorForm>();
    editor->setProgramDir(programDir);
    return editor;
}

// The move comes after showing, because showing puts the window where the settings file says and
// would undo an earlier move.
void ShowAndClose(TEditorForm &editor, const QPoint &moveTo)
{
    editor.show();
    QCoreApplication::processEvents();
    editor.move(moveTo);
    editor.close();
    QCoreApplication::processEvents();
}

// The names are simply joined, so programDir must end with a slash.
QString PlacementFileIn(const QString &programDir)
{
    return PlacementFileFor(programDir + QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

TEST(EditorSettings, ClosedAt100By80ReopensThere)
{
    QTemporaryDir dir;
    const QString programDir = dir.path() + QLatin1Char('/');
    {
        // The block destroys this editor before the second one is made, so nothing but the file
        // links the two.
        auto editor = EditorIn(programDir);
        EXPECT_EQ(editor->objectName(), QStringLiteral("EditorForm"));
        ShowAndClose(*editor, QPoint(100, 80));
        EXPECT_FALSE(editor->isVisible());
    }
    EXPECT_TRUE(QFileInfo::exists(PlacementFileIn(programDir)));
    auto editor = EditorIn(programDir);
    // Moved elsewhere first, so that (100, 80) can only come from the settings file.
    editor->move(400, 300);
    editor->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->pos(), QPoint(100, 80));
    editor->hide();
}

// Run by the test below in a process of its own.
TEST(EditorSettings, ChildReportsWhereTheEditorOpens)
{
    const QString programDir = qEnvironmentVariable("KW_SETTINGS_CHILD_DIR");
    if (programDir.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    auto editor = EditorIn(programDir);
    editor->show();
    QCoreApplication::processEvents();
    // The parent searches the output for this text, as the test framework prints lines of its own
    // around it.
    printf("POSITION %d %d\n", editor->pos().x(), editor->pos().y());
    fflush(stdout);
    editor->hide();
}

TEST(EditorSettings, PositionComesBackInANewProcess)
{
    QTemporaryDir dir;
    const QString programDir = dir.path() + QLatin1Char('/');
    {
        auto editor = EditorIn(programDir);
        ShowAndClose(*editor, QPoint(100, 80));
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KW_SETTINGS_CHILD_DIR"), programDir);
    // The same screens as this process.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")));
    // In a build with the address sanitizer a leak report would change the exit code, which is
    // checked below.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=EditorSettings.ChildReportsWhereTheEditorOpens")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(child.readAllStandardOutput().contains("POSITION 100 80"));
}

TEST(EditorSettings, GridFontAndColumnWidthComeBack)
{
    QTemporaryDir dir;
    const QString programDir = dir.path() + QLatin1Char('/');
    // QFont keeps the family name it was asked for, so the comparison below does not need the font
    // to be installed.
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPixelSize(19);
    font.setBold(true);
    {
        auto editor = EditorIn(programDir);
        editor->show();
        QCoreApplication::processEvents();
        editor->RxDBGrid1->setFont(font); // as "Change font" leaves it
        editor->RxDBGrid1->setColumnWidth(0, 260);
        editor->close();
    }
    auto editor = EditorIn(programDir);
    editor->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->RxDBGrid1->font().family(), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(editor->RxDBGrid1->font().pixelSize(), 19);
    EXPECT_TRUE(editor->RxDBGrid1->font().bold());
    EXPECT_EQ(editor->RxDBGrid1->columnWidth(0), 260);
    editor->hide();
}

TEST(EditorSettings, UnwritablePlacementFileIsReportedAndTheEditorStillCloses)
{
    QTemporaryDir dir;
    const QString programDir = dir.path() + QLatin1Char('/');
    // A folder under the settings file's name cannot be written as a file, even by the superuser.
    ASSERT_TRUE(QDir().mkdir(PlacementFileIn(programDir)));
    auto editor = EditorIn(programDir);
    // Set up before the editor is shown, so that a box raised by opening or by closing is
    // answered.
    ErrorBoxes boxes;
    editor->show();
    QCoreApplication::processEvents();
    editor->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->isVisible());
    // The failed save must not keep the rest of the closing from running: the table is closed as
    // well.
    EXPECT_FALSE(editor->TableDBF1->active());
    // Asserted, since first() below may not be called on an empty list.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(
        boxes.texts.first().startsWith(QStringLiteral("Unable to write to ") + PlacementFileIn(programDir)))
        << boxes.texts.first().toStdString();
}

void WriteEditorPlacement(const QString &programDir, const QPoint &at)
{
    QFile file(PlacementFileIn(programDir));
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds edges, not a size: right less left gives the width of 801 that the expected
    // positions count on.
    file.write(QStringLiteral("[EditorForm]\r\nPlaceNormPosL=%1\r\nPlaceNormPosT=%2\r\nPlaceNormPosR=%3\r\n"
                              "PlaceNormPosB=%4\r\n")
                   .arg(at.x())
                   .arg(at.y())
                   .arg(at.x() + 801)
                   .arg(at.y() + 544)
                   .toLatin1());
}

// The screens are those of tests/support/two_screens.json: 1280 x 1024, and 1024 x 768 on its right.
TEST(EditorSettings, StoredPlacementAlwaysLeavesTheTitleBandOnAScreen)
{
    // The expected positions are worked out for two screens side by side.
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    const struct {
        const char *name;
        QPoint stored;
        QPoint expected;
    } cases[] = {
        {"on the right screen", {1350, 100}, {1350, 100}},
        {"right of every screen", {4000, 100}, {2304 - 801, 100}},
        {"left of every screen", {-2000, 500}, {0, 500}},
        {"below the left screen", {200, 1500}, {200, 1024 - 48}},
    };
    // The right screen ends at 1280 + 1024 = 2304, so a window 801 wide stored at x 4000 comes
    // back to 1503. Below the left screen only the band, 48 high, has to fit, which gives y = 1024
    // - 48 = 976 and leaves the window's body off the screen.
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString programDir = dir.path() + QLatin1Char('/');
        WriteEditorPlacement(programDir, c.stored);
        auto editor = EditorIn(programDir);
        editor->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(editor->pos(), c.expected) << c.name;
        editor->hide();
    }
}

} // namespace
