/*
 * Checks what the main window keeps from one run to the next: its placement, in a file in the data
 * folder, and the grid's font, in the stored-settings file. A test either closes the window with
 * YES, so that the files are written, or writes a file itself, and then shows a window and looks
 * at the outcome. The helper that starts a window removes the stored settings but leaves the
 * placement file, so tests about the font build their window by hand.
 */
#include "support/WindowTestSupport.h"

#include "search/MainUnit.h"
#include "settings/FormStorage.h"
#include "settings/PLACEMNT2.h"
#include "settings/ProfileFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

// These tests run on two screens side by side: 1280 x 1024 on the left, 1024 x 768 on the right.

namespace {

const QList<Row> kWords = {{"CAT", "Small domestic animal"}, {"DOG", "Domestic animal that barks"}};

class MainWindowSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the screens of tests/support/two_screens.json";
        folder.createTable(kWords);
    }
    void TearDown() override
    {
        // hide() sends no close event, so no exit question comes up here for which a test has set
        // no answer.
        if (form && form->isVisible())
            form->hide();
        form.reset();
    }

    // A new main window on the folder, shown as the program shows it at start.
    TMainForm &start()
    {
        // The new window is built before the assignment destroys the one held so far. The settings
        // file is removed in between because its name is asked of the form, and before show() so
        // that the window opens without it.
        form = std::make_unique<TMainForm>(folder.path());
        form->setQuestionDialog(questions.form());
        // The stored-settings file lives in the configuration folder that every test here shares.
        QFile::remove(form->FormStorage1->fileName());
        form->show();
        QApplication::processEvents();
        return *form;
    }
    // Close, then YES, as the user ends the program.
    void closeWithYes()
    {
        questions.answer(1);
        form->DFWImageButton4Click();
        QApplication::processEvents();
    }
    QString placementFile() const
    {
        return PlacementFileFor(folder.path() +
                                QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    }
    // Right and bottom are left plus 802 and top plus 545, the size of the window, and so lie one
    // past its last pixel: 150, 40 is stored with 952 and 585.
    void writePlacement(int left, int top)
    {
        folder.writeFile(
            QFileInfo(placementFile()).fileName(),
            QStringLiteral("[MainForm]\r\nPlaceShowCmd=1\r\nPlaceNormPosL=%1\r\nPlaceNormPosT=%2\r\n"
                           "PlaceNormPosR=%3\r\nPlaceNormPosB=%4\r\n")
                .arg(left)
                .arg(top)
                .arg(left + 802)
                .arg(top + 545)
                .toLatin1());
    }

    // The window is declared last and reset in TearDown, so it is gone before the folder and the
    // question dialog it was given.
    ProgramFolder folder;
    QuestionAnswers questions;
    std::unique_ptr<TMainForm> form;
};

TEST_F(MainWindowSettings, CloseSavesThePlacementAndTheNextStartRestoresIt)
{
    start().move(150, 40);
    closeWithYes();
    EXPECT_EQ(questions.questions(), QStringList{"Exit. Are you sure?"});
    EXPECT_FALSE(form->isVisible());
    const TProfileFile saved(placementFile());
    const auto key = [&](const char *name) {
        return saved.readString(QStringLiteral("MainForm"), QLatin1String(name));
    };
    EXPECT_EQ(key("PlaceShowCmd"), "1");
    EXPECT_EQ(key("PlaceNormPosL"), "150");
    EXPECT_EQ(key("PlaceNormPosT"), "40");
    EXPECT_EQ(key("PlaceNormPosR"), "952");
    EXPECT_EQ(key("PlaceNormPosB"), "585");

    form.reset();
    EXPECT_EQ(start().pos(), QPoint(150, 40));
    EXPECT_FALSE(form->isMaximized());
}

TEST_F(MainWindowSettings, GridFontComesBackAtTheNextStart)
{
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(19);
    start().RxDBGrid1->setFont(font);
    closeWithYes();
    form.reset();
    // Built without start(), which would remove the settings file that holds the font just saved.
    form = std::make_unique<TMainForm>(folder.path());
    form->setQuestionDialog(questions.form());
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(form->RxDBGrid1->font().family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(form->RxDBGrid1->font().pixelSize(), 19);
}

TEST_F(MainWindowSettings, UnwritablePlacementFileIsReportedAndTheProgramStillEnds)
{
    // A folder in the file's place cannot be written, whoever runs the test.
    ASSERT_TRUE(QDir().mkdir(placementFile()));
    start();
    // Caught from here on, so that the message of the failed save, which comes during the close,
    // is recorded.
    const MessageBoxes boxes;
    closeWithYes();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Unable to write to ") + placementFile() + "."});
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindowSettings, StoredPlacementAlwaysLeavesTheTitleBandOnAScreen)
{
    // The screens end at x = 1280 + 1024 = 2304, so the window that was on a third screen moves
    // left to 2304 - 802 = 1502 and fits again. Downwards 56 pixels of its top must stay in view:
    // y becomes 768 - 56 = 712 on the right screen and 1024 - 56 = 968 on the taller left one. A
    // window that lies across both screens is left where it is.
    const struct {
        const char *name;
        QPoint stored;
        QPoint expected;
    } cases[] = {
        {"on the right screen", {1400, 300}, {1400, 300}},
        {"across both screens", {900, 100}, {900, 100}},
        {"on a third screen that is gone", {2600, 200}, {2304 - 802, 200}},
        {"below the right screen", {1500, 900}, {1500, 768 - 56}},
        {"above every screen", {300, -400}, {300, 0}},
        {"far out", {-30000, 30000}, {0, 1024 - 56}},
        {"beyond any screen's coordinates", {100000, 100}, {-1, -1}},
    };
    for (const auto &c : cases) {
        writePlacement(c.stored.x(), c.stored.y());
        start();
        // The expected point -1, -1 is a marker for a placement that is ignored, not a position to
        // compare.
        if (c.expected == QPoint(-1, -1)) {
            // Ignored: the window opens centred on its screen, as with nothing stored.
            const QRect area = form->screen()->availableGeometry();
            EXPECT_TRUE(area.contains(form->frameGeometry())) << c.name;
        } else {
            EXPECT_EQ(form->pos(), c.expected) << c.name;
        }
        form->hide();
    }
}

TEST_F(MainWindowSettings, AbsurdStoredGridFontIsIgnoredAndNotSavedBack)
{
    form = std::make_unique<TMainForm>(folder.path());
    form->setQuestionDialog(questions.form());
    const QString stored = form->FormStorage1->fileName();
    {
        // The block closes the file, so its bytes are written out before show().
        QFile file(stored);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[TMainForm]\r\nRxDBGrid1_FontHeight=-1000000\r\nRxDBGrid1_FontName=Liberation Sans\r\n");
    }
    form->show();
    QApplication::processEvents();
    // The grid keeps its own 23 pixels. The height is stored as a negative number, so the close
    // writes -23 over the absurd value.
    EXPECT_EQ(form->RxDBGrid1->font().pixelSize(), 23);
    closeWithYes();
    EXPECT_EQ(
        TProfileFile(stored).readString(QStringLiteral("TMainForm"), QStringLiteral("RxDBGrid1_FontHeight")),
        QStringLiteral("-23"));
}

} // namespace
