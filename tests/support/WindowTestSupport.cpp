/*
 * Gives the window tests a folder on disk, table access that bypasses the windows, and timers that
 * deal with modal dialogs. An executed modal dialog blocks the call that opened it, so ModalAnswer
 * polls from a QTimer, which still fires in the dialog's event loop; MessageBoxes and
 * QuestionAnswers build on it and must exist before the dialog comes up. MainWindowTest makes the
 * table first, then the window on that folder, with its question dialog handed over before it is
 * shown.
 */
#include "support/WindowTestSupport.h"

#include "app/QuestUnit.h"
#include "search/MainUnit.h"
#include "store/TDataSource.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

void PrintTo(const StoredRecord &record, std::ostream *out)
{
    *out << '{' << record.counter << ", " << record.word.toStdString() << ", "
         << record.description.toStdString() << '}';
}

ProgramFolder::ProgramFolder()
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary directory");
}

ProgramFolder::ProgramFolder(const QList<Row> &rows) : ProgramFolder()
{
    // The delegated constructor has finished by now, so if making the table throws, the destructor
    // still runs and removes the temporary folder.
    createTable(rows);
}

QString ProgramFolder::path() const
{
    return dir_.path() + QLatin1Char('/');
}

QString ProgramFolder::file(const QString &name) const
{
    return path() + name;
}

QString ProgramFolder::tablePath() const
{
    return file(QStringLiteral("kwirdel.db"));
}

void ProgramFolder::createTable(const QList<Row> &rows)
{
    CreateWordTable(tablePath(), rows);
}

void ProgramFolder::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a fixture file");
}

QByteArray ProgramFolder::readFile(const QString &name) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool ProgramFolder::exists(const QString &name) const
{
    return QFile::exists(file(name));
}

void CreateWordTable(const QString &tablePath, const QList<Row> &rows)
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
    table.close();
    AppendRows(tablePath, rows);
}

void AppendRows(const QString &tablePath, const QList<Row> &rows)
{
    TTableDBF table;
    table.setTableName(tablePath);
    table.open();
    for (const Row &r : rows)
        table.appendRecord({QVariant(), r.word, r.description});
    table.flushBuffers();
    table.close();
}

void DeleteWords(const QString &tablePath, const QString &word)
{
    TTableDBF table;
    table.setTableName(tablePath);
    table.open();
    table.first();
    // The cursor is moved on only when nothing was deleted: this relies on deleteRecord leaving it
    // on the record that followed, so that two matches in a row both go. The comparison is exact,
    // so "Cat" stays when "CAT" is deleted.
    while (!table.eof()) {
        if (table.fieldAsString(QStringLiteral("Word")) == word)
            table.deleteRecord();
        else
            table.next();
    }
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

QList<Row> GridRows(const TMainForm &form)
{
    QList<Row> rows;
    const TDataSource *model = form.DataSource1;
    for (int r = 0; r < model->rowCount(); ++r)
        rows.append({model->index(r, 0).data().toString(), model->index(r, 1).data().toString()});
    return rows;
}

bool WaitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Tested before any event is run, and once more after the last wait before the time is found
    // to be up.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    return true;
}

void ClickButton(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

// Kept apart from ModalAnswer so that a handler in progress can keep it alive on its own.
struct ModalAnswer::State {
    const QMetaObject *type = nullptr;
    std::function<void(QWidget *)> action;
    Times times = Once;
    QTimer timer;
    QElapsedTimer clock;
    QWidget *stranger = nullptr;
    QElapsedTimer strangerClock;
    int count = 0;
    bool running = false;
};

ModalAnswer::ModalAnswer(const QMetaObject &type, std::function<void(QWidget *)> action, Times times)
    : state_(std::make_shared<State>())
{
    state_->type = &type;
    state_->action = std::move(action);
    state_->times = times;
    state_->timer.setInterval(5);
    state_->clock.start();
    // The handler belongs to a timer inside State; a shared pointer captured here would make State
    // own itself and never be freed.
    std::weak_ptr<State> weak = state_;
    QObject::connect(&state_->timer, &QTimer::timeout, [weak] {
        const auto state = weak.lock();
        // The action may run events, and the timer can fire meanwhile; this keeps one dialog from
        // being answered twice.
        if (!state || state->running)
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && !modal->isVisible())
            modal = nullptr;
        if (modal && modal->metaObject()->inherits(state->type)) {
            ++state->count;
            // Stopped before the action runs, so a further dialog raised by the action is not
            // answered here.
            if (state->times == Once)
                state->timer.stop();
            state->running = true;
            state->action(modal);
            state->running = false;
            return;
        }
        // The 10 s run from construction, not from the appearance of a dialog. Another dialog that
        // is up gets rejected so that the call it blocks can return.
        if (state->times == Once && state->clock.elapsed() > 10000) {
            state->timer.stop();
            ADD_FAILURE() << "no " << state->type->className() << " came up";
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            return;
        }
        if (!modal)
            return;
        // A different stranger restarts the clock. This branch matters for Every; with Once, the
        // clock above started earlier and reaches its limit first.
        if (modal != state->stranger) {
            state->stranger = modal;
            state->strangerClock.start();
        } else if (state->strangerClock.elapsed() > 10000) {
            ADD_FAILURE() << "unexpected " << modal->metaObject()->className();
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

int ModalAnswer::count() const
{
    return state_->count;
}

void ModalAnswer::expectAnswered(bool expected) const
{
    EXPECT_EQ(state_->count > 0, expected) << state_->type->className();
}

MessageBoxes::MessageBoxes()
{
    // The action holds the shared list itself and needs no pointer to this object. Its static_cast
    // holds because ModalAnswer passes on just widgets that inherit QMessageBox.
    auto texts = texts_;
    answer_ = std::make_unique<ModalAnswer>(
        QMessageBox::staticMetaObject,
        [texts](QWidget *w) {
            auto *box = static_cast<QMessageBox *>(w);
            texts->append(box->text());
            box->accept();
        },
        ModalAnswer::Every);
}

void ExpectOnItsPaintedSlot(const QImage &background, const QWidget *widget)
{
    // geometry() is in the parent's coordinates, so the picture must start at the parent's origin
    // and have its scale.
    const QColor slot = background.pixelColor(widget->geometry().center());
    const QColor base = widget->palette().color(QPalette::Base);
    // The differences of the three channels are summed: 8 in each gives 24 and passes; 10, 10 and
    // 5 give 25 and fail.
    const int distance = std::abs(slot.red() - base.red()) + std::abs(slot.green() - base.green()) +
                         std::abs(slot.blue() - base.blue());
    EXPECT_LE(distance, 24) << widget->metaObject()->className() << ": " << base.name().toStdString()
                            << " on " << slot.name().toStdString();
}

ModalWatchdog::ModalWatchdog()
{
    timer_.setInterval(100);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        QWidget *modal = QApplication::activeModalWidget();
        // The first tick that sees a dialog sets the count to 0, and the 151st after it fails the
        // test, about 15 s later. ModalAnswer, with its 10 s, thus reports first.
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

QuestionAnswers::QuestionAnswers() : form_(std::make_unique<TQForm>())
{
    auto questions = questions_;
    // The result is read when a question comes up, so answer() can change the reply between
    // questions. Any TQForm is answered, not just the one held here.
    answer_ = std::make_unique<ModalAnswer>(
        TQForm::staticMetaObject,
        [this, questions](QWidget *w) {
            auto *q = static_cast<TQForm *>(w);
            questions->append(q->Label1->text());
            q->done(result_);
        },
        ModalAnswer::Every);
}

QuestionAnswers::~QuestionAnswers()
{
    // The handler reads result_ through this object, so answering ends while the members still
    // exist.
    answer_.reset();
}

int QuestionAnswers::asked() const
{
    return answer_->count();
}

MainWindowTest::MainWindowTest(QList<Row> words) : words_(std::move(words)) {}

// Defined here because unique_ptr needs the complete TMainForm to delete it. As form_ is declared
// after folder and questions, the window is destroyed before both.
MainWindowTest::~MainWindowTest() = default;

TMainForm &MainWindowTest::form()
{
    // Made late, so a test can put files into the folder before the window exists.
    if (!form_) {
        form_ = std::make_unique<TMainForm>(folder.path());
        form_->setQuestionDialog(questions.form());
        show(*form_);
    }
    return *form_;
}

void MainWindowTest::show(TMainForm &f)
{
    f.show();
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    QApplication::processEvents();
}

void MainWindowTest::search(const QString &word, const QString &clue)
{
    form().ComboBox1->setEditText(word);
    form().ComboBox2->setEditText(clue);
    form().DFWImageButton1Click();
}
