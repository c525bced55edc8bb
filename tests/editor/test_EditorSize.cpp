/*
 * Checks how the editor window resizes and how its size and position survive in the placement
 * file. Each test opens a real editor on a temporary program directory through open(), and the
 * expected positions depend on the two screens that SetUp asks for.
 */
#include "support/WindowTestSupport.h"

#include "app/QuestUnit.h"
#include "controls/StretchForm.h"
#include "controls/TDFWImageButton.h"
#include "controls/TDragBlotter.h"
#include "editor/EditUnit.h"
#include "editor/EditorUnit.h"
#include "editor/TUpperEdit.h"
#include "settings/PLACEMNT2.h"
#include "settings/ProfileFile.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSizeGrip>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

// These tests run on a small screen of 800 x 500 and a large one of 1600 x 1200 to its right.

namespace {

// Both the designed size and the minimum; all expected rectangles are this layout plus the growth.
const QSize kDesigned(801, 544);

class EditorSize : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::screens().size(), 2)
            << "the screens of tests/support/small_and_large_screens.json";
    }
    // Runs after a failed assertion too, so an editor still open is closed here without saving its
    // placement.
    void TearDown() override
    {
        if (editor && editor->isVisible()) {
            editor->SavePlacement = nullptr;
            editor->close();
        }
        editor.reset();
    }
    void open()
    {
        editor = std::make_unique<TEditorForm>();
        editor->setRecordDialog(&recordDialog);
        editor->setQuestionDialog(&question);
        editor->setProgramDir(dir.path());
        editor->show();
        ASSERT_TRUE(WaitUntil([&] { return editor->Edit1->hasFocus(); }));
    }
    QString placementFile() const
    {
        // Uses the test program's own file name inside the temporary directory, so the settings go
        // with the directory.
        return PlacementFileFor(dir.path() + QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    }

    ProgramFolder dir{QList<Row>{{"CAT", "pet"}, {"DOG", "barks"}}};
    TEForm recordDialog;
    TQForm question;
    ModalWatchdog watchdog;
    // Declared after the dialogs and the directory it uses, so it would also be destroyed before
    // them.
    std::unique_ptr<TEditorForm> editor;
};

TEST_F(EditorSize, ALargerEditorGivesTheGridTheRoom)
{
    open();
    EXPECT_EQ(editor->minimumSize(), kDesigned);
    ASSERT_NE(editor->Stretch, nullptr);
    // The second size is below the minimum width, so 700 becomes 801 while the height of 900 is
    // granted.
    const struct {
        QSize asked;
        QSize got;
    } sizes[] = {{{1001, 744}, {1001, 744}}, {{700, 900}, {801, 900}}, {kDesigned, kDesigned}};
    for (const auto &s : sizes) {
        editor->resize(s.asked);
        QApplication::processEvents();
        ASSERT_EQ(editor->size(), s.got);
        // At 1001 x 744 both are 200: the grid grows from 619 x 343 to 819 x 543, the lower panel
        // moves from 417 to 617 and keeps its height of 73, and Label3 stays put.
        const int dw = s.got.width() - kDesigned.width();
        const int dh = s.got.height() - kDesigned.height();
        const std::pair<QWidget *, QRect> places[] = {
            {editor->Image1, {0, 0, 801 + dw, 544 + dh}},
            {editor->DragBlotter1, {148, 56, 637 + dw, 361 + dh}},
            {editor->RxDBGrid1, {9, 9, 619 + dw, 343 + dh}},
            {editor->DragBlotter2, {148, 417 + dh, 637 + dw, 73}},
            {editor->Edit1, {8, 32, 621 + dw, 33}},
            {editor->DFWImageButton1, {15, 326 + dh, 120, 45}},
            {editor->DFWImageButton4, {15, 452 + dh, 120, 45}},
            {editor->Label3, {18, 178, 112, 36}},
        };
        for (const auto &[widget, rect] : places)
            EXPECT_EQ(widget->geometry(), rect)
                << widget->metaObject()->className() << " at " << s.got.width();
        EXPECT_EQ(editor->Stretch->grip()->geometry().bottomRight(), editor->rect().bottomRight());
    }
}

TEST_F(EditorSize, TheSizeIsKeptInThePlacementFile)
{
    open();
    editor->move(900, 100);
    editor->resize(1000, 700);
    QApplication::processEvents();
    editor->close();
    ASSERT_FALSE(editor->isVisible());
    const TProfileFile file(placementFile());
    // The file holds edges, not sizes: 900 + 1000 = 1900 and 100 + 700 = 800.
    EXPECT_EQ(file.readString("EditorForm", "PlaceNormPosR"), "1900");
    EXPECT_EQ(file.readString("EditorForm", "PlaceNormPosB"), "800");
    // A new editor object has to get the rectangle from the file, not from memory.
    editor.reset();
    open();
    EXPECT_EQ(editor->frameGeometry(), QRect(900, 100, 1000, 700));
}

TEST_F(EditorSize, LargerThanItsScreenItOpensAtTheTopLeftCorner)
{
    // The stored rectangle is 801 x 544, one wider and 44 higher than the small screen, so it
    // cannot fit wherever it is put; the stored top of 200 gives way to 0.
    dir.writeFile(QFileInfo(placementFile()).fileName(),
                  "[EditorForm]\r\nPlaceShowCmd=1\r\nPlaceNormPosL=0\r\nPlaceNormPosT=200\r\n"
                  "PlaceNormPosR=801\r\nPlaceNormPosB=744\r\n");
    open();
    EXPECT_EQ(editor->frameGeometry(), QRect(QPoint(0, 0), kDesigned));
}

} // namespace
