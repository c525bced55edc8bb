/*
 * Checks that a help page opens in a window of its own, that this window is used again while open
 * and made anew after it was closed, and that a page that cannot be read gives a null viewer and
 * one error box naming it. The pages are temporary files from WritePage. Calls that may bring up a
 * box can run inside BoxesDuring, which answers it, so that a modal box does not block the test.
 */
#include "app/HelpWindow.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Accepts the error boxes that come up while act runs and returns their texts.
QStringList BoxesDuring(const std::function<void()> &act)
{
    QStringList texts;
    QTimer timer;
    // The timer goes on firing in the event loop of a modal box, so the box can be accepted while
    // act is still waiting in it.
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&texts] {
        // With no modal widget the cast gets null and gives null, and the tick does nothing.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            texts << box->text();
            box->accept();
        }
    });
    timer.start();
    act();
    return texts;
}

QString WritePage(const QTemporaryDir &dir, const QByteArray &html)
{
    // The name is the same on each call, so a second call for the same folder replaces the page.
    // The file is closed when f goes out of scope, before the caller has the path.
    const QString path = dir.filePath(QStringLiteral("help.htm"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(html);
    return path;
}

TEST(HelpWindow, ShowsThePageInItsOwnViewerOnTheScreen)
{
    QTemporaryDir dir;
    const QString page = WritePage(dir, "<html><head><title>Kwirdel help</title></head><body>"
                                        "<h1>Kwirdel</h1><p>A <code>*</code> stands for one character.</p>"
                                        "<h2 id=\"pack\">Pack</h2></body></html>");
    QWidget owner;
    owner.show();
    QTextBrowser *viewer = nullptr;
    const QStringList boxes = BoxesDuring([&] { viewer = ShowHelpPage(&owner, page); });
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    // The guarded pointer turns null when the window is deleted, which is how the test later sees
    // that closing it also destroyed it.
    const QPointer<QWidget> window = viewer->window();
    EXPECT_NE(window.data(), &owner);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kwirdel - help"));
    EXPECT_EQ(viewer->source(), QUrl::fromLocalFile(page));
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("stands for one character")));
    const QRect area = window->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window->geometry())) << "on the screen";
    EXPECT_GE(viewer->width(), 400);
    // Without a window manager's title bar the window closes by its own button.
    auto *buttons = window->findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Close), nullptr);

    // A second request brings the same window back, on the page's new text.
    WritePage(dir, "<html><body><p>Second text</p></body></html>");
    buttons->button(QDialogButtonBox::Close)->click(); // deleted on close
    // After this, viewer and buttons point to deleted widgets; the test goes on with the pointers
    // that the next calls return.
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull()) << "closed and gone";
    QTextBrowser *again = ShowHelpPage(&owner, page);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->toPlainText().contains(QStringLiteral("Second text")));
    // Asked for while the window is still open, so the same viewer must come back, not a second
    // window.
    QTextBrowser *third = ShowHelpPage(&owner, page);
    EXPECT_EQ(third, again);
    third->window()->close();
}

TEST(HelpWindow, AMissingPageSaysWhichFile)
{
    QTemporaryDir dir;
    // The first file was never written; the second path exists but is a folder, so a test for
    // existence alone would not catch it.
    const struct {
        const char *name;
        QString file;
    } cases[] = {
        {"no such file", dir.filePath(QStringLiteral("help.htm"))},
        {"a folder", dir.path()},
    };
    QWidget owner;
    for (const auto &c : cases) {
        // Starts as a non-null value that is never followed, so the null checked below must have
        // come from the call.
        QTextBrowser *viewer = reinterpret_cast<QTextBrowser *>(1);
        const QStringList boxes = BoxesDuring([&] { viewer = ShowHelpPage(&owner, c.file); });
        EXPECT_EQ(viewer, nullptr) << c.name;
        // Stops here on a wrong count, as front() below needs a box text to read.
        ASSERT_EQ(boxes.size(), 1) << c.name;
        EXPECT_TRUE(boxes.front().contains(c.file)) << c.name << ": " << boxes.front().toStdString();
    }
}

} // namespace
