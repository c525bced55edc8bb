// Runs under the program's own application object, which no other test folder program has.
#include "app/Application.h"
#include "common/Errors.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A widget whose event handler throws what it is told to.
class Thrower : public QWidget {
public:
    std::function<void()> action;
    int handled = 0;

protected:
    void customEvent(QEvent *) override
    {
        // Counted before the action runs, so an event whose action throws is counted as well.
        ++handled;
        if (action)
            action();
    }
};

// Counts every message box that appears, notes what it shows and closes it.
class BoxWatcher : public QObject {
public:
    int shown = 0;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter is installed on the application object and so sees the events of every object
        // in this thread; the cast picks out the message boxes.
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                ++shown;
                title = box->windowTitle();
                text = box->text();
                icon = box->icon();
                buttons = box->buttons().size();
                // The click is put off until the event loop runs again, as the box is still being
                // shown at this point. With the box as context the call is dropped if the box is
                // deleted first.
                QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
            }
        }
        // False lets the event go on to the box, which then really appears.
        return false;
    }
};

// Each test gets a new fixture object, so the counts start at zero. The filter is taken off again
// before the watcher is destroyed.
struct ErrorBox : ::testing::Test {
    BoxWatcher watcher;
    Thrower thrower;
    void SetUp() override { qApp->installEventFilter(&watcher); }
    void TearDown() override { qApp->removeEventFilter(&watcher); }
    void deliver()
    {
        // The event queue owns the posted event and deletes it. The second round of processing
        // below handles what the first one has put in the queue.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(ErrorBox, AnExceptionInAHandlerShowsOneBoxAndTheProgramGoesOn)
{
    thrower.action = [] { throw EDatabaseError(QStringLiteral("Table is busy")); };
    deliver();
    EXPECT_EQ(watcher.shown, 1);
    EXPECT_EQ(watcher.title, QStringLiteral("Kwirdel"));
    EXPECT_EQ(watcher.text, QStringLiteral("Table is busy."));
    EXPECT_EQ(watcher.icon, QMessageBox::Critical);
    EXPECT_EQ(watcher.buttons, 1);

    // Still running: the next event is handled normally and shows nothing.
    thrower.action = nullptr;
    deliver();
    // One count for the event that threw and one for the event that did not.
    EXPECT_EQ(thrower.handled, 2);
    EXPECT_EQ(watcher.shown, 1);
}

TEST_F(ErrorBox, AnyStandardExceptionIsShown)
{
    thrower.action = [] { throw std::out_of_range("Index out of range"); };
    deliver();
    EXPECT_EQ(watcher.shown, 1);
    EXPECT_EQ(watcher.text, QStringLiteral("Index out of range."));
}

TEST_F(ErrorBox, SilentAbortShowsNothing)
{
    thrower.action = [] { throw EAbort(); };
    deliver();
    // This shows that the handler did run, so the missing box below is due to the kind of
    // exception and not to an event that never arrived.
    EXPECT_EQ(thrower.handled, 1);
    EXPECT_EQ(watcher.shown, 0);
}

TEST_F(ErrorBox, GuardedHandlerShowsTheBox)
{
    QTimer timer;
    timer.setSingleShot(true);
    // Here the exception starts in a slot called by a timer, and Guarded wraps the function that
    // throws it.
    QObject::connect(&timer, &QTimer::timeout,
                     Guarded([] { throw EKwirdelError(QStringLiteral("Bad filter")); }));
    timer.start(0);
    // Runs the event loop until the box has been counted or the wait times out.
    QTRY_COMPARE(watcher.shown, 1);
    EXPECT_EQ(watcher.text, QStringLiteral("Bad filter."));
}

TEST(ErrorBoxText, FullStopOnlyAfterCharactersAboveIt)
{
    // The last character is compared with the full stop, code 46. "?" is 63 and "/" is 47, so both
    // get a stop; "-" is 45, "!" is 33 and a blank is 32, so they get none, and neither does a
    // full stop itself. An empty text stays empty.
    const struct {
        const char *in, *out;
    } cases[] = {{"Disk full", "Disk full."}, {"Done.", "Done."}, {"Why?", "Why?."},
                 {"Code 42", "Code 42."},     {"Stop!", "Stop!"}, {"a-", "a-"},
                 {"path/", "path/."},         {"", ""},           {"x ", "x "}};
    for (const auto &c : cases)
        EXPECT_EQ(ErrorBoxText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(Application, TitleAndHints)
{
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Kwirdel"));
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
}

int main(int argc, char **argv)
{
    // Made before the application object and so destroyed after it: the settings folder is there
    // for as long as the application is.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // A platform chosen by the caller is kept. Both variables must be set before the application
    // object is made, since Qt picks its platform while constructing it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
