/*
 * Checks how the main window behaves at sizes other than the designed one: which controls move or
 * grow, how the background picture is stretched, and how size and position are stored and limited
 * to the screens. The window tests build it through a fixture that can write a placement file
 * first and can put the window on the small screen. One test does without the window and checks
 * the stretching arithmetic alone, pixel by pixel. Expected places are worked out from the
 * designed size plus the growth in width and height.
 */
#include "support/WindowTestSupport.h"

#include "controls/StretchForm.h"
#include "controls/TCharLed.h"
#include "controls/TDFWImageButton.h"
#include "search/MainUnit.h"
#include "settings/FormStorage.h"
#include "settings/PLACEMNT2.h"
#include "settings/ProfileFile.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QSizeGrip>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

// These tests run on two screens side by side: a small one of 800 x 500 (a 1600 x 1000 screen at a
// scale factor of 2), smaller than the window, and a large one of 1600 x 1200 to its right.

namespace {

const QList<Row> kWords = {{"CAT", "Small domestic animal"}, {"DOG", "Domestic animal that barks"}};
// Two pixels wider and 45 higher than the small screen, so the window does not fit there even at
// its smallest.
const QSize kDesigned(802, 545);
const QRect kSmall(0, 0, 800, 500);
// Begins where the small screen ends, so an x of 800 or more lies on this one and its right edge
// is at 2400.
const QRect kLarge(800, 0, 1600, 1200);

class MainWindowSize : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::screens().size(), 2)
            << "the screens of tests/support/small_and_large_screens.json";
        ASSERT_NE(smallScreen(), nullptr);
        folder.createTable(kWords);
    }
    void TearDown() override
    {
        if (form && form->isVisible())
            form->hide();
        form.reset();
    }

    // Finds the screen by its area, since the order in the list of screens is not relied on. Null
    // when none matches, which SetUp turns into a failure before a test can pass it on.
    static QScreen *smallScreen()
    {
        for (QScreen *screen : QGuiApplication::screens())
            if (screen->availableGeometry() == kSmall)
                return screen;
        return nullptr;
    }
    // A new main window, shown as at the start of the program; on the small screen when asked.
    TMainForm &start(bool onTheSmallScreen = false)
    {
        form = std::make_unique<TMainForm>(folder.path());
        form->setQuestionDialog(questions.form());
        QFile::remove(form->FormStorage1->fileName());
        // Set before show(), so that the first placement of the window already reckons with this
        // screen.
        if (onTheSmallScreen)
            form->setScreen(smallScreen());
        form->show();
        QApplication::processEvents();
        return *form;
    }
    // Destroys the window as well, so a reference obtained from start() must not be used after
    // this call.
    void closeWithYes()
    {
        questions.answer(1);
        form->DFWImageButton4Click();
        QApplication::processEvents();
        form.reset();
    }
    QString placementFile() const
    {
        return PlacementFileFor(folder.path() +
                                QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    }
    // The far edges are left plus width and top plus height. QRect::right() and bottom() would be
    // one less: for a frame at 900 that is 802 wide the file needs 1702, while right() gives 1701.
    void writePlacement(const QRect &frame)
    {
        folder.writeFile(
            QFileInfo(placementFile()).fileName(),
            QStringLiteral("[MainForm]\r\nPlaceShowCmd=1\r\nPlaceNormPosL=%1\r\nPlaceNormPosT=%2\r\n"
                           "PlaceNormPosR=%3\r\nPlaceNormPosB=%4\r\n")
                .arg(frame.left())
                .arg(frame.top())
                .arg(frame.left() + frame.width())
                .arg(frame.top() + frame.height())
                .toLatin1());
    }

    ProgramFolder folder;
    QuestionAnswers questions;
    std::unique_ptr<TMainForm> form;
};

TEST_F(MainWindowSize, ALargerWindowGivesTheGridTheRoomAndTheRestFollows)
{
    TMainForm &f = start();
    EXPECT_EQ(f.minimumSize(), kDesigned);
    ASSERT_NE(f.Stretch, nullptr);
    QSizeGrip *grip = f.Stretch->grip();
    ASSERT_NE(grip, nullptr);
    EXPECT_TRUE(grip->isVisible());
    EXPECT_EQ(grip->geometry().bottomRight(), f.rect().bottomRight());

    // The window grows, shrinks and is asked for less than its minimum, so places that summed up
    // from one resize to the next would show as wrong in a later case.
    const struct {
        QSize asked;
        QSize got;
    } sizes[] = {{{1002, 845}, {1002, 845}},
                 {{902, 545}, {902, 545}},
                 {{600, 400}, kDesigned},
                 {kDesigned, kDesigned}};
    for (const auto &s : sizes) {
        f.resize(s.asked);
        QApplication::processEvents();
        ASSERT_EQ(f.size(), s.got) << "never smaller than designed";
        // The growth over the design, 200 and 300 for the first size. The grid then measures 889 x
        // 509, controls on the right move by 200, the bottom row goes down to 724, and the middle
        // button moves by half the growth, from 332 to 432.
        const int dw = s.got.width() - kDesigned.width();
        const int dh = s.got.height() - kDesigned.height();
        const std::pair<QWidget *, QRect> places[] = {
            {f.Image1, {0, 0, 802 + dw, 545 + dh}},
            {f.RxDBGrid1, {56, 200, 689 + dw, 209 + dh}},
            {f.ComboBox1, {62, 119, 267, 34}},
            {f.Bevel1, {46, 64, 351, 31}},
            {f.ComboBox2, {420 + dw, 119, 269, 34}},
            {f.Bevel2, {404 + dw, 64, 351, 31}},
            {f.CharLed4, {717 + dw, 116, 20, 40}},
            {f.DFWImageButton1, {45, 424 + dh, 138, 58}},
            {f.DFWImageButton2, {332 + dw / 2, 424 + dh, 138, 58}},
            {f.DFWImageButton4, {620 + dw, 424 + dh, 138, 58}},
            {f.FoundLabel, {560 + dw, 496 + dh, 200, 40}},
        };
        for (const auto &[widget, rect] : places)
            EXPECT_EQ(widget->geometry(), rect)
                << widget->metaObject()->className() << " at " << s.got.width();
        EXPECT_EQ(grip->geometry().bottomRight(), f.rect().bottomRight());
    }
}

TEST_F(MainWindowSize, TheBackgroundKeepsItsCornersAndStretchesInside)
{
    TMainForm &f = start();
    // Both images are brought to one format, so that comparing them compares their pixels.
    const QImage picture = f.Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), kDesigned);
    f.resize(1102, 745);
    QApplication::processEvents();
    const QImage shown = f.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(1102, 745));
    // The four corners of the picture are drawn as they are, each at its corner of the window.
    const QSize corner(100, 120);
    const struct {
        QPoint from;
        QPoint to;
    } corners[] = {{{0, 0}, {0, 0}},
                   {{802 - 100, 0}, {1102 - 100, 0}},
                   {{0, 545 - 120}, {0, 745 - 120}},
                   {{802 - 100, 545 - 120}, {1102 - 100, 745 - 120}}};
    for (const auto &c : corners)
        EXPECT_EQ(shown.copy(QRect(c.to, corner)), picture.copy(QRect(c.from, corner)))
            << c.from.x() << "," << c.from.y();
    // Inside the grid's frame the stretched lines repeat what the picture has there.
    EXPECT_EQ(shown.pixel(900, 500), picture.pixel(400, 300));
}

TEST(StretchPieces, CoverTheWholeTargetOnceAndKeepTheRest)
{
    const QSize design(100, 60);
    const QList<TStretchBand> bands = {{0, {20, 70}}, {30, {50}}};
    // The sizes run from no growth through a single pixel and growth in one direction to more than
    // three times the design. The last one, 50 x 40, is below the design and counts as 100 x 60.
    const struct {
        QSize size;
    } cases[] = {{{100, 60}}, {{101, 61}}, {{157, 60}}, {{100, 99}}, {{333, 222}}, {{50, 40}}};
    for (const auto &c : cases) {
        const QSize target = c.size.expandedTo(design);
        // One counter for each target pixel, row after row, so the pixel x, y is at y * width + x.
        std::vector<int> covered(size_t(target.width()) * size_t(target.height()), 0);
        qint64 area = 0;
        for (const auto &[source, to] : StretchPieces(design, c.size, 40, bands)) {
            EXPECT_TRUE(QRect(QPoint(), design).contains(source));
            // Only a one-pixel line is ever drawn larger, and only across itself.
            EXPECT_TRUE(source.width() == to.width() || source.width() == 1);
            EXPECT_TRUE(source.height() == to.height() || source.height() == 1);
            // An assertion that ends the test, because a piece outside the target would index past
            // the counters.
            ASSERT_TRUE(QRect(QPoint(), target).contains(to));
            for (int y = to.top(); y <= to.bottom(); ++y)
                for (int x = to.left(); x <= to.right(); ++x)
                    ++covered[size_t(y) * size_t(target.width()) + size_t(x)];
            area += qint64(to.width()) * to.height();
        }
        EXPECT_EQ(area, qint64(target.width()) * target.height()) << c.size.width() << "x" << c.size.height();
        // The area alone is not enough: a gap and an overlap of the same size would cancel out in
        // the sum, but not in the counters.
        const bool once = std::all_of(covered.begin(), covered.end(), [](int n) { return n == 1; });
        EXPECT_TRUE(once) << c.size.width() << "x" << c.size.height();
    }
}

// Placement and size -----------------------------------------------------------------------------

TEST_F(MainWindowSize, TheSizeComesBackWithThePositionInTheSameKeys)
{
    // Placed on the large screen, where the window still fits after the resize: it ends at 900 +
    // 1200 = 2100 and 100 + 900 = 1000, the numbers expected in the file.
    writePlacement(QRect(QPoint(900, 100), kDesigned));
    TMainForm &f = start();
    ASSERT_EQ(f.frameGeometry(), QRect(QPoint(900, 100), kDesigned));
    f.resize(1200, 900);
    closeWithYes();
    const TProfileFile file(placementFile());
    EXPECT_EQ(file.readString("MainForm", "PlaceNormPosL"), "900");
    EXPECT_EQ(file.readString("MainForm", "PlaceNormPosR"), "2100");
    EXPECT_EQ(file.readString("MainForm", "PlaceNormPosB"), "1000");
    // start() leaves the placement file alone, so this window opens from what the close has just
    // saved.
    EXPECT_EQ(start().frameGeometry(), QRect(900, 100, 1200, 900));
}

TEST_F(MainWindowSize, StoredSizesWithinTheLimits)
{
    // The designed size outweighs the screen: 1200 x 900 on the small screen shrinks no further
    // than 802 x 545, though the screen has 800 x 500. A window cut down to the large screen keeps
    // its left edge at 900, even if it then reaches past the screen's right side.
    const struct {
        const char *name;
        QRect stored;
        QRect expected;
    } cases[] = {
        {"a file of the fixed-size window", {1000, 50, 802, 545}, {1000, 50, 802, 545}},
        {"smaller than designed", {1000, 50, 300, 200}, {1000, 50, 802, 545}},
        {"larger than its screen shrinks to it", {900, 0, 2000, 1500}, {900, 0, 1600, 1200}},
        {"larger than the small screen", {0, 0, 1200, 900}, {0, 0, 802, 545}},
    };
    for (const auto &c : cases) {
        writePlacement(c.stored);
        EXPECT_EQ(start().frameGeometry(), c.expected) << c.name;
        form->hide();
        form.reset();
    }
}

TEST_F(MainWindowSize, AWindowLargerThanItsScreenOpensAtTheTopLeftCorner)
{
    // Centring 802 x 545 on 800 x 500 would put the corner at negative coordinates, with the top
    // of the window out of view. The last case shows that a stored place on the large screen wins
    // over the screen set by start().
    const struct {
        const char *name;
        std::function<void()> prepare;
        QPoint expected;
    } cases[] = {
        {"first start, centred on the small screen", [] {}, kSmall.topLeft()},
        {"stored low on the small screen", [&] { writePlacement(QRect(QPoint(0, 300), kDesigned)); },
         kSmall.topLeft()},
        {"stored left of the small screen", [&] { writePlacement(QRect(QPoint(-200, 10), kDesigned)); },
         kSmall.topLeft()},
        // One that fits is placed as before.
        {"stored on the large screen", [&] { writePlacement(QRect(QPoint(1000, 300), kDesigned)); },
         QPoint(1000, 300)},
    };
    for (const auto &c : cases) {
        // Drops the file of the case before, so that each case meets just what its own prepare
        // step writes.
        QFile::remove(placementFile());
        c.prepare();
        EXPECT_EQ(start(true).frameGeometry().topLeft(), c.expected) << c.name;
        form->hide();
        form.reset();
    }
}

} // namespace
