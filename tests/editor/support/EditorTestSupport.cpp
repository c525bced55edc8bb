/*
 * Gives the editor tests a temporary word table on disk and timers that deal with modal dialogs
 * while exec blocks the test. Writing and reading each use a table object of their own, closed
 * before the function returns. The dialog helpers poll the active modal widget from timer
 * callbacks, which run inside the dialog's event loop, so they have to be created before the call
 * that shows the dialog.
 */
#include "EditorTestSupport.h"

#include "store/TTableDBF.h"
#include "store/WordTable.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

ProgramDir::ProgramDir(const QList<WordRecord> &records)
{
    // Throws because GoogleTest's fatal assertions cannot be used in a constructor. The directory
    // is deleted together with this object, so paths taken from it must not outlive it.
    if (!dir_.isValid())
        throw std::runtime_error("no temporary directory");
    CreateWordTable(tablePath(), records);
}

QString ProgramDir::path() const
{
    return dir_.path() + QLatin1Char('/');
}

QString ProgramDir::tablePath() const
{
    return path() + QStringLiteral("kwirdel.db");
}

void CreateWordTable(const QString &tablePath, const QList<WordRecord> &records)
{
    TTableDBF table;
    table.setTableName(tablePath);
    table.fieldDefs() = WordTable::Fields();
    table.indexDefs() = {{QString(), QStringLiteral("Counter"), ixPrimary}};
    table.createTable();
    table.addIndex(QStringLiteral("byWord"), QStringLiteral("Word"), ixCaseInsensitive);
    table.addIndex(QStringLiteral("byDescription"), QStringLiteral("Description"), ixCaseInsensitive);
    table.addIndex(QStringLiteral("byWordDescription"), QStringLiteral("Word;Description"),
                   ixCaseInsensitive);
    table.open();
    // Counter is passed as an empty QVariant, so the caller's records supply no number of their
    // own.
    for (const WordRecord &r : records)
        table.appendRecord({QVariant(), r.word, r.description});
    table.flushBuffers();
    table.close();
}

QList<StoredRecord> ReadRecords(const QString &tablePath)
{
    TTableDBF table;
    table.setTableName(tablePath);
    table.open();
    QList<StoredRecord> out;
    for (table.first(); !table.eof(); table.next()) {
        out.append({table.fieldAsString(QStringLiteral("Counter")).toInt(),
                    table.fieldAsString(QStringLiteral("Word")),
                    table.fieldAsString(QStringLiteral("Description"))});
    }
    table.close();
    return out;
}

bool WaitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the time, so one that already holds returns at once without
    // running events, and it gets a last look after the final wait.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    return true;
}

struct ModalAnswer::State {
    const QMetaObject *type = nullptr;
    std::function<void(QWidget *)> action;
    QTimer timer;
    QElapsedTimer clock;
    bool answered = false;
    bool running = false;
};

ModalAnswer::ModalAnswer(const QMetaObject &type, std::function<void(QWidget *)> action)
    : state_(std::make_shared<State>())
{
    // Only the address is kept, so the meta object must outlive this helper, as a class's
    // staticMetaObject does.
    state_->type = &type;
    state_->action = std::move(action);
    state_->timer.setInterval(10);
    state_->clock.start();
    // The state owns the timer and the timer's connection owns this lambda. A shared pointer
    // captured here would close a circle and the state would never be freed.
    std::weak_ptr<State> weak = state_;
    QObject::connect(&state_->timer, &QTimer::timeout, [weak] {
        const auto state = weak.lock();
        if (!state || state->running)
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && modal->metaObject()->inherits(state->type)) {
            // Stopped before the action, which may run events itself; one object thus answers a
            // single dialog.
            state->timer.stop();
            state->answered = true;
            state->running = true;
            state->action(modal);
            state->running = false;
            return;
        }
        if (state->clock.elapsed() > 10000) {
            state->timer.stop();
            ADD_FAILURE() << "no " << state->type->className() << " came up";
            // Rejects whichever dialog is up instead, so that a blocked exec can return and the
            // test can end.
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        }
    });
    state_->timer.start();
}

ModalAnswer::~ModalAnswer()
{
    state_->timer.stop();
}

bool ModalAnswer::answered() const
{
    return state_->answered;
}

void ModalAnswer::expectAnswered(bool expected) const
{
    EXPECT_EQ(state_->answered, expected) << state_->type->className();
}

void ClickButton(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

ModalWatchdog::ModalWatchdog()
{
    timer_.setInterval(100);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        QWidget *modal = QApplication::activeModalWidget();
        // A change of the modal widget, also to none, restarts the count. The same one must then
        // stay for 151 ticks of 100 ms, about 15 seconds. That exceeds the 10 seconds of
        // ModalAnswer, so one created before the dialog opens reports first.
        if (modal != seen_) {
            seen_ = modal;
            ticks_ = 0;
            return;
        }
        if (modal && ++ticks_ > 150) {
            ADD_FAILURE() << "unanswered " << modal->metaObject()->className();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            ticks_ = 0;
        }
    });
    timer_.start();
}

ModalWatchdog::~ModalWatchdog()
{
    timer_.stop();
}

// GoogleTest finds this function through the namespace of StoredRecord and uses it to print
// records in failed comparisons.
void PrintTo(const StoredRecord &record, std::ostream *out)
{
    *out << '{' << record.counter << ", " << record.word.toStdString() << ", "
         << record.description.toStdString() << '}';
}
