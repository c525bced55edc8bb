/*
 * Starts two processes that save window settings into one folder at the same time and checks that
 * neither loses the other's keys. The parent test runs this same test program twice, filtered to
 * the child test, and passes the folder and the choice of window in environment variables. Each
 * child reads back what it saved last before saving again and prints how many values were missing.
 * The parent looks for a count of zero, then reads the final values under both file names.
 */
#include "settings/FormStorage.h"
#include "settings/PLACEMNT2.h"
#include "settings/ProfileFile.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// Shared by the child's loop and the parent's expected values: with 150 saves the last column
// width is 50 + 149 = 199 and the last position is 149.
constexpr int Saves = 150;

// One running copy of the program, as far as its settings go: a window with a grid whose first
// column's width and whose position change before every save.
TEST(SettingsSharing, ChildSavesItsWindowOverAndOver)
{
    const QString folder = qEnvironmentVariable("KW_SHARING_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    // Anything but "editor", an unset variable included, selects the main window.
    const bool editor = qEnvironmentVariable("KW_SHARING_WINDOW") == QLatin1String("editor");
    const QString className = editor ? QStringLiteral("TEditorForm") : QStringLiteral("TMainForm");
    const QString section = editor ? QStringLiteral("EditorForm") : QStringLiteral("MainForm");

    QWidget window;
    window.setObjectName(section);
    // Without a frame the point given to move is also the corner of the client area, so the stored
    // left edge can be compared with k itself.
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(300, 200);
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Word"), QStringLiteral("Description")});
    auto *grid = new QTableView(&window);
    grid->setModel(&model);
    TFormStorage storage(&window, className, grid);
    storage.IniFileName = folder + QStringLiteral("/kwirdel.INI");
    TMyPlacement placement(&window);
    placement.IniFileName = folder + QStringLiteral("/kwirdel.ini");

    int lost = 0;
    for (int k = 0; k < Saves; ++k) {
        // On the first pass nothing has been saved yet.
        if (k > 0) {
            // Only this copy writes its own keys: they must still hold what it saved last.
            const TProfileFile stored(storage.IniFileName);
            // On pass 3 the text must be "0,52", the width set on pass 2.
            if (stored.readString(className + QStringLiteral("RxDBGrid1"),
                                  QStringLiteral("RxDBGrid1.Word")) != QStringLiteral("0,%1").arg(50 + k - 1))
                ++lost;
            const TProfileFile placed(placement.IniFileName);
            if (placed.readString(section, QStringLiteral("PlaceNormPosL")) != QString::number(k - 1))
                ++lost;
        }
        grid->setColumnWidth(0, 50 + k);
        window.move(k, 10);
        storage.Save();
        placement.SavePlacement();
    }
    std::printf("LOST %d\n", lost);
    std::fflush(stdout);
}

TEST(SettingsSharing, TwoCopiesSavingAtOnceKeepEachOthersKeys)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::unique_ptr<QProcess> children[2];
    const char *windows[2] = {"main", "editor"};
    for (int i = 0; i < 2; ++i) {
        children[i] = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KW_SHARING_DIR"), dir.path());
        env.insert(QStringLiteral("KW_SHARING_WINDOW"), QLatin1String(windows[i]));
        children[i]->setProcessEnvironment(env);
    }
    // Both children are started before either is waited for, so that their saves overlap; waiting
    // in this loop would run them one after the other.
    for (auto &child : children)
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=SettingsSharing.ChildSavesItsWindowOverAndOver")});
    for (auto &child : children) {
        // Up to five minutes for each child; if the test gives up here, destroying the QProcess
        // kills a child that still runs.
        ASSERT_TRUE(child->waitForFinished(300000));
        EXPECT_EQ(child->exitCode(), 0);
        const QByteArray out = child->readAllStandardOutput();
        EXPECT_TRUE(out.contains("LOST 0\n")) << out.constData();
    }
    // A child checks a save only on its next pass, so the result of its last pass is checked here,
    // once both have ended.
    const TProfileFile stored(dir.filePath(QStringLiteral("kwirdel.INI")));
    const QString last = QStringLiteral("0,%1").arg(50 + Saves - 1);
    EXPECT_EQ(stored.readString(QStringLiteral("TMainFormRxDBGrid1"), QStringLiteral("RxDBGrid1.Word")),
              last);
    EXPECT_EQ(stored.readString(QStringLiteral("TEditorFormRxDBGrid1"), QStringLiteral("RxDBGrid1.Word")),
              last);
    const TProfileFile placed(dir.filePath(QStringLiteral("kwirdel.ini")));
    EXPECT_EQ(placed.readString(QStringLiteral("MainForm"), QStringLiteral("PlaceNormPosL")),
              QString::number(Saves - 1));
    EXPECT_EQ(placed.readString(QStringLiteral("EditorForm"), QStringLiteral("PlaceNormPosL")),
              QString::number(Saves - 1));
}

} // namespace
