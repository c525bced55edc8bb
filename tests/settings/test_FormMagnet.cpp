/*
 * Checks the window magnet's arithmetic on plain rectangles, then through a TJvFormMagnet attached
 * to real widgets. Two tables pin the snapping to the work area and to the main window, a third
 * pins the test for touching edges, and the MagnetDrag tests combine the three. In a drag the work
 * area corrects the proposed place first, the distance from the current place to the corrected one
 * becomes the offset for the glued windows, and the main window is considered after that. An edge
 * here means x + width or y + height, one more than QRect::right() or QRect::bottom() returns.
 */
#include "settings/FormMagnet.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QRect WorkArea(0, 0, 1920, 1040);

struct SnapCase {
    const char *what;
    QRect proposed;
    QPoint expected;
};

class WorkAreaSnap : public ::testing::TestWithParam<SnapCase> {};

// The reach is 15 pixels inclusive on either side of an edge, and each axis is settled by itself.
// Only the position may change, never the size: a window at 1511 and 400 wide has its right edge
// at 1911, 9 short of 1920, so its left becomes 1520.
TEST_P(WorkAreaSnap, MovesNearEdgesOntoTheWorkArea)
{
    const SnapCase &c = GetParam();
    const QRect r = Magnet::SnapToWorkArea(c.proposed, WorkArea);
    EXPECT_EQ(r.topLeft(), c.expected) << c.what;
    EXPECT_EQ(r.size(), c.proposed.size()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WorkAreaSnap,
    ::testing::Values(
        SnapCase{"far from every edge", QRect(300, 200, 400, 300), {300, 200}},
        SnapCase{"left within 15", QRect(15, 200, 400, 300), {0, 200}},
        SnapCase{"left 16 away stays", QRect(16, 200, 400, 300), {16, 200}},
        SnapCase{"left beyond the screen", QRect(-12, 200, 400, 300), {0, 200}},
        SnapCase{"right edge within 15", QRect(1920 - 400 - 9, 200, 400, 300), {1520, 200}},
        SnapCase{"right edge past the screen", QRect(1920 - 400 + 15, 200, 400, 300), {1520, 200}},
        SnapCase{"right edge 16 away stays", QRect(1920 - 400 - 16, 200, 400, 300), {1504, 200}},
        SnapCase{"top within 15", QRect(300, 7, 400, 300), {300, 0}},
        SnapCase{"bottom within 15", QRect(300, 1040 - 300 - 14, 400, 300), {300, 740}},
        SnapCase{"corner snaps both ways", QRect(-5, 1040 - 300 + 3, 400, 300), {0, 740}},
        SnapCase{"left wins over right for a wide window", QRect(5, 200, 1915, 300), {0, 200}}));

struct MainCase {
    const char *what;
    QRect proposed;
    QPoint expected;
};

const QRect Main(500, 300, 800, 500); // right edge 1300, bottom edge 800

class MainWindowSnap : public ::testing::TestWithParam<MainCase> {};

// Here the window stays outside the main one, so its top pairs with the main bottom and its left
// with the main right. In the fourth case the top is 185 and the bottom 285, 15 above the main top
// at 300, which gives a new top of 200.
TEST_P(MainWindowSnap, MovesNearEdgesOntoTheFacingEdge)
{
    const MainCase &c = GetParam();
    const QRect r = Magnet::SnapToMainWindow(c.proposed, Main);
    EXPECT_EQ(r.topLeft(), c.expected) << c.what;
    EXPECT_EQ(r.size(), c.proposed.size()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MainWindowSnap,
    ::testing::Values(MainCase{"far away", QRect(0, 0, 200, 100), {0, 0}},
                      MainCase{"top near the main bottom", QRect(600, 812, 200, 100), {600, 800}},
                      MainCase{"top overlapping the main bottom", QRect(600, 790, 200, 100), {600, 800}},
                      MainCase{"bottom near the main top", QRect(600, 300 - 100 - 15, 200, 100), {600, 200}},
                      MainCase{"left near the main right", QRect(1310, 400, 200, 100), {1300, 400}},
                      MainCase{"right near the main left", QRect(500 - 200 + 4, 400, 200, 100), {300, 400}},
                      MainCase{"16 pixels is too far", QRect(1316, 400, 200, 100), {1316, 400}},
                      // Same edges do not attract each other: only facing ones do.
                      MainCase{"left near the main left", QRect(505, 100, 200, 100), {505, 100}}));

struct GlueCase {
    const char *what;
    QRect other;
    bool glued;
};

const QRect Window(100, 100, 300, 200); // right edge 400, bottom edge 300

class Glue : public ::testing::TestWithParam<GlueCase> {};

// Glue needs exactly equal coordinates, unlike the snap with its 15 pixels. The windows need not
// lie side by side: the first case ends at y 50, above this window's top at 100, and still counts
// because its left is 400.
TEST_P(Glue, TouchingEdgesAreGlued)
{
    EXPECT_EQ(Magnet::IsGlued(Window, GetParam().other), GetParam().glued) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Table, Glue,
                         ::testing::Values(GlueCase{"left on my right", QRect(400, 0, 50, 50), true},
                                           GlueCase{"top on my bottom", QRect(900, 300, 50, 50), true},
                                           GlueCase{"right on my left", QRect(50, 600, 50, 50), true},
                                           GlueCase{"bottom on my top", QRect(700, 50, 50, 50), true},
                                           GlueCase{"one pixel apart", QRect(401, 100, 50, 50), false},
                                           GlueCase{"overlapping", QRect(399, 100, 50, 50), false},
                                           GlueCase{"same left edge", QRect(100, 500, 50, 50), false}));

TEST(MagnetDrag, GluedWindowsMoveByTheScreenAdjustedOffset)
{
    const QRect current(100, 100, 300, 200);
    // The first rectangle starts at 400, the right edge of current (100 + 300), and the second
    // touches nothing. The glued list holds positions in this list, so it is expected to be just
    // 0.
    const QList<QRect> others = {QRect(400, 100, 200, 200), QRect(900, 900, 10, 10)};
    // Proposed 8 px from the left of the work area: snapped to 0, so the offset is -100.
    const Magnet::Move move = Magnet::Drag(current, QRect(8, 150, 300, 200), WorkArea, others, -1);
    EXPECT_EQ(move.rect, QRect(0, 150, 300, 200));
    EXPECT_EQ(move.glueOffset, QPoint(-100, 50));
    EXPECT_EQ(move.glued, QList<int>{0});
}

TEST(MagnetDrag, MainWindowSnapComesAfterTheGlue)
{
    // The editor sits below the main window, touching it; both move together and the editor's
    // top stays on the main window's moved bottom.
    const QRect main(200, 100, 400, 300);
    const QRect editor(200, 400, 400, 200);
    // The offset is (260 - 200, 430 - 400) = (60, 30). The main window's bottom goes from 400 to
    // 430 with it, exactly where the editor's top is proposed, so the snap has nothing left to
    // correct.
    const Magnet::Move move = Magnet::Drag(editor, QRect(260, 430, 400, 200), WorkArea, {main}, 0);
    EXPECT_EQ(move.glued, QList<int>{0});
    EXPECT_EQ(move.glueOffset, QPoint(60, 30));
    EXPECT_EQ(move.rect, QRect(260, 430, 400, 200));
}

TEST(MagnetDrag, SnapsToTheMainWindowWhenNotGlued)
{
    const QRect main(200, 100, 400, 300);
    const QRect editor(900, 600, 300, 200);
    // The editor's current left, 900, is far from the main right edge at 600, so nothing is glued.
    // The proposed left, 612, is 12 away and snaps to 600.
    const Magnet::Move move = Magnet::Drag(editor, QRect(612, 200, 300, 200), WorkArea, {main}, 0);
    EXPECT_TRUE(move.glued.isEmpty());
    EXPECT_EQ(move.rect.topLeft(), QPoint(600, 200));
}

TEST(MagnetDrag, OptionsTurnStepsOff)
{
    const QRect main(200, 100, 400, 300);
    const QRect current(600, 100, 300, 200); // glued to main: its left is main's right
    Magnet::Options options;
    options.screen = false;
    options.glue = false;
    options.mainWindow = false;
    // With the steps on, (5, 5) would snap to the corner of the work area and the main window
    // would come along.
    const Magnet::Move move = Magnet::Drag(current, QRect(5, 5, 300, 200), WorkArea, {main}, 0, options);
    EXPECT_EQ(move.rect, QRect(5, 5, 300, 200));
    EXPECT_TRUE(move.glued.isEmpty());
}

TEST(MagnetDrag, NoMovementDragsNothingAlong)
{
    const QRect current(300, 300, 100, 100);
    // The neighbour touches at x 400, yet a zero offset must leave the glued list empty.
    const Magnet::Move move = Magnet::Drag(current, current, WorkArea, {QRect(400, 300, 10, 10)}, -1);
    EXPECT_TRUE(move.glued.isEmpty());
}

TEST(FormMagnet, AdjustMovesGluedWindowsAndSnapsToTheMain)
{
    QWidget main;
    main.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    main.setGeometry(300, 200, 400, 300);
    QWidget editor;
    editor.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    editor.setGeometry(700, 200, 200, 100); // its left on main's right: glued
    main.show();
    editor.show();

    // Declared after the two widgets, so it is destroyed before them.
    TJvFormMagnet magnet(&editor);
    magnet.MainWindowOf = [&] { return &main; };
    magnet.WindowsOf = [&] { return QList<QWidget *>{&main, &editor}; };
    magnet.ScreenMagnet = false;

    // Adjust moves the glued main window itself but hands the editor's rectangle back to the
    // caller. The offset is (20, 30), which takes the main window from (300, 200) to (320, 230).
    const QRect adjusted = magnet.Adjust(QRect(720, 230, 200, 100));
    EXPECT_EQ(main.frameGeometry().topLeft(), QPoint(320, 230));
    EXPECT_EQ(adjusted.topLeft(), QPoint(720, 230));

    // An inactive magnet returns the proposal as it came and leaves the other windows where they
    // are.
    magnet.Active = false;
    EXPECT_EQ(magnet.Adjust(QRect(5, 5, 200, 100)), QRect(5, 5, 200, 100));
    EXPECT_EQ(main.frameGeometry().topLeft(), QPoint(320, 230));
}

} // namespace
