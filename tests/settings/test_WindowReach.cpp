/*
 * Checks how far a stored window position is moved so that the window's caption band can be
 * reached on a screen again. A table of cases runs through one parameterized test, each with its
 * own position, band and screen areas but the same window size. Two plain tests cover the range
 * accepted for stored coordinates and the default band.
 */
#include "settings/WindowReach.h"

#include <gtest/gtest.h>

namespace {

const QRect Wide(0, 0, 1920, 1040); // a 1920 x 1080 screen less a task bar
const QRect Right(1920, 0, 1280, 1024);
const QRect ShortRight(1920, 0, 1280, 720);
const QRect Tall(0, 0, 1920, 1080);
const QRect Small(0, 0, 640, 480);
const QSize Window(800, 545);
const QRect TopBand(0, 0, 800, 56);

// The band is relative to the window's corner, while the areas and both positions are in desktop
// coordinates.
struct ReachCase {
    const char *name;
    QPoint stored;
    QRect band;
    QList<QRect> areas;
    QPoint expected;
};

class Reach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(Reach, MovesTheLeastThatBringsTheCaptionBandBack)
{
    const ReachCase &c = GetParam();
    EXPECT_EQ(ReachablePosition(QRect(c.stored, Window), c.band, c.areas), c.expected) << c.name;
}

// The window moves only by what the band lacks. At y 1000 a band 56 high would end at 1056, past
// 1040, so the window goes to 984. A band starting 100 inside the window needs only x = -100 to
// touch the left edge. On a screen narrower than the band, the band has to cover the screen
// instead: x = -100 spans -100 to 700 and stays, while x = 100 leaves a gap and becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Table, Reach,
    ::testing::Values(
        ReachCase{"inside one screen", {100, 100}, TopBand, {Wide, Right}, {100, 100}},
        ReachCase{"body below the screen, band on it", {100, 900}, TopBand, {Wide}, {100, 900}},
        ReachCase{"band across two screens", {1500, 100}, TopBand, {Wide, Right}, {1500, 100}},
        ReachCase{"band partly under the task bar", {100, 1000}, TopBand, {Wide}, {100, 984}},
        ReachCase{"band above the top edge", {100, -10}, TopBand, {Wide}, {100, 0}},
        ReachCase{"band past the left edge", {-100, 50}, TopBand, {Wide}, {0, 50}},
        ReachCase{"on a monitor that was removed", {2500, 300}, TopBand, {Wide}, {1120, 300}},
        ReachCase{"far beyond every screen", {-5000, -3000}, TopBand, {Wide, Right}, {0, 0}},
        ReachCase{"past the right screen", {3300, 100}, TopBand, {Wide, Right}, {2400, 100}},
        // Into the tall screen is 580 pixels, up onto the short one about 322: the short one wins.
        ReachCase{"nearest screen, not the first", {1700, 900}, TopBand, {Tall, ShortRight}, {1920, 664}},
        ReachCase{"screen narrower than the band, band over it", {-100, 10}, TopBand, {Small}, {-100, 10}},
        ReachCase{"screen narrower than the band, band short of it", {100, 10}, TopBand, {Small}, {0, 10}},
        ReachCase{"band inside the frame", {-250, 10}, QRect(100, 0, 200, 30), {Wide}, {-100, 10}},
        ReachCase{"no screen at all", {-5000, 70}, TopBand, {}, {-5000, 70}}));

TEST(StoredCoordinates, SaneRange)
{
    // Both ends, -32768 and 32767, are accepted and their outer neighbours refused.
    const struct {
        std::int64_t value;
        bool sane;
    } cases[] = {{0, true},      {-32768, true},  {32767, true},          {1920, true},       {-32769, false},
                 {32768, false}, {100000, false}, {-2147483648LL, false}, {2147483647, false}};
    for (const auto &c : cases)
        EXPECT_EQ(SaneCoordinate(c.value), c.sane) << c.value;
}

TEST(CaptionBand, DefaultIsTheTopStrip)
{
    // The strip is 32 high, but no higher than the window itself.
    EXPECT_EQ(DefaultCaptionBand(QSize(400, 300)), QRect(0, 0, 400, 32));
    EXPECT_EQ(DefaultCaptionBand(QSize(400, 20)), QRect(0, 0, 400, 20));
}

} // namespace
