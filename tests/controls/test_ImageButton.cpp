/*
 * Drives an image button with synthetic mouse and key events, reading its state, signals and
 * painted pixels, and then checks the pictures that the art functions deliver. The fixture makes
 * the up face red and the down face blue, so that one pixel tells which is painted. A line edit in
 * the same window holds the focus that the button must leave alone. The two tests at the end use
 * no fixture window.
 */
#include "controls/Art.h"
#include "controls/TDFWImageButton.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QPixmap solid(const QColor &color)
{
    QPixmap pixmap(40, 20);
    pixmap.fill(color);
    return pixmap;
}

struct ButtonFixture : ::testing::Test {
    // Must stay the first member, because the two children below take its address as their parent.
    // It also deletes them, so the raw pointers need no cleanup.
    QWidget window;
    QLineEdit *edit = new QLineEdit(&window);
    TDFWImageButton *button = new TDFWImageButton(&window);
    void SetUp() override
    {
        button->setPictures(solid(Qt::red), solid(Qt::blue));
        // Moves the button below the line edit, which stays at the window's top left corner.
        button->move(0, 40);
        window.resize(200, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Renders the button anew at each call, so the colour belongs to its present state. The point
    // (5, 5) lies inside the 40 by 20 faces.
    QColor shown() { return button->grab().toImage().pixelColor(5, 5); }
};

} // namespace

TEST_F(ButtonFixture, ClicksOnLeftReleaseOverIt)
{
    QSignalSpy clicks(button, &TDFWImageButton::clicked);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(button->isDown());
    EXPECT_EQ(shown(), QColor(Qt::blue));
    EXPECT_EQ(clicks.count(), 0); // not on the press
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(shown(), QColor(Qt::red));
}

TEST_F(ButtonFixture, ReleaseAwayFromItDoesNotClick)
{
    QSignalSpy clicks(button, &TDFWImageButton::clicked);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    // The faces are 40 pixels wide, so x = 100 is off the button. The button was pressed properly
    // before, which leaves the place of the release as the only reason for no click.
    QTest::mouseMove(button, QPoint(100, 10));
    EXPECT_FALSE(button->isDown()); // the up face while the mouse is away
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(ButtonFixture, OtherButtonsDoNotClick)
{
    QSignalSpy clicks(button, &TDFWImageButton::clicked);
    for (Qt::MouseButton other : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(button, other, {}, QPoint(10, 10));
        EXPECT_FALSE(button->isDown());
    }
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(ButtonFixture, NeverTakesTheFocus)
{
    edit->setFocus();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_Tab); // tabbing passes it by
    EXPECT_NE(QApplication::focusWidget(), static_cast<QWidget *>(button));
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(ButtonFixture, HintIsTheTooltipWithTheShortcutAdded)
{
    button->setHint(QStringLiteral("Search"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Search"));
    button->setHintShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Search (Ctrl+F)"));
    // The key is the window's: the button shows it but does not answer it.
    QSignalSpy clicks(button, &TDFWImageButton::clicked);
    // No shortcut is registered in this window, so a click counted after Ctrl+F could only come
    // from the button answering the key itself.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(clicks.count(), 0);
}

// Every picture the windows load exists at the size its place needs.
TEST(Art, EveryPictureHasItsSize)
{
    struct Case {
        const char *name;
        QSize size;
    };
    const Case backgrounds[] = {{"main.jpg", {802, 545}},
                                {"editor.jpg", {801, 544}},
                                {"record.jpg", {605, 208}},
                                {"question.jpg", {293, 114}},
                                {"about.jpg", {529, 246}}};
    for (const Case &c : backgrounds)
        EXPECT_EQ(ArtPixmap(QString::fromLatin1(c.name)).size(), c.size) << c.name;

    const Case faces[] = {
        {"main_search", {138, 58}}, {"main_editor", {138, 58}},   {"main_help", {138, 58}},
        {"main_about", {138, 58}},  {"main_close", {138, 58}},    {"editor_add", {120, 45}},
        {"editor_edit", {120, 45}}, {"editor_delete", {120, 45}}, {"editor_exit", {120, 45}},
        {"record_save", {115, 43}}, {"record_cancel", {115, 43}}, {"question_yes", {117, 43}},
        {"question_no", {117, 43}}};
    for (const Case &c : faces) {
        // Each base name stands for two files: main_search gives main_search_up.png and
        // main_search_down.png.
        const QString base = QString::fromLatin1(c.name);
        const QImage up = ArtPixmap(base + "_up.png").toImage();
        const QImage down = ArtPixmap(base + "_down.png").toImage();
        EXPECT_EQ(up.size(), c.size) << c.name;
        EXPECT_EQ(down.size(), c.size) << c.name;
        // Images are compared by content, so a pair made of the same picture twice fails here
        // although both sizes are right.
        EXPECT_NE(up, down) << c.name << ": the pressed face must differ";
    }
}

TEST(Art, LoadFacesSizesTheButton)
{
    TDFWImageButton button;
    // Given the base name alone, the button takes the 117 by 43 listed for question_yes above,
    // with no resize call.
    button.loadFaces(QStringLiteral("question_yes"));
    EXPECT_EQ(button.size(), QSize(117, 43));
}
