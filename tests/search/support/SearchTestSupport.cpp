#include "search/support/SearchTestSupport.h"

#include "app/Forms.h"
#include "app/QuestUnit.h"
#include "search/MainUnit.h"
#include "store/TDataSource.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

ProgramFolder::ProgramFolder()
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary directory");
}

QString ProgramFolder::path() const
{
    return dir_.path() + QLatin1Char('/');
}

QString ProgramFolder::file(const QString &name) const
{
    return path() + name;
}

void ProgramFolder::createTable(const QList<Row> &rows)
{
    TTableDBF table;
    table.setTableName(file(QStringLiteral("kwirdel.db")));
    table.fieldDefs() = WordTable::Fields();
    table.indexDefs() = {{QString(), QStringLiteral("Counter"), ixPrimary}};
    table.createTable();
    table.addIndex(QStringLiteral("byWord"), QStringLiteral("Word"), ixCaseInsensitive);
    table.addIndex(QStringLiteral("byDescription"), QStringLiteral("Description"), ixCaseInsensitive);
    table.addIndex(QStringLiteral("byWordDescription"), QStringLiteral("Word;Description"),
                   ixCaseInsensitive);
    // AppendRows opens the same file with another table object, so this one is closed first. The
    // indexes exist by then, and the rows are added with them in place.
    table.close();
    AppendRows(table.filePath(), rows);
}

void ProgramFolder::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a fixture file");
}

// A missing file and an empty one both give an empty array; exists() tells them apart.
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

// Rows come in the order and with the filter the grid has now; column 0 is the word and column 1
// the description.
QList<Row> GridRows(const TMainForm &form)
{
    QList<Row> rows;
    const TDataSource *model = form.DataSource1;
    for (int r = 0; r < model->rowCount(); ++r)
        rows.append({model->index(r, 0).data().toString(), model->index(r, 1).data().toString()});
    return rows;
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
    // The cursor moves on only when a record is kept: after a deletion the following record is the
    // current one, and next() would skip it. The comparison heeds case.
    while (!table.eof()) {
        if (table.fieldAsString(QStringLiteral("Word")) == word)
            table.deleteRecord();
        else
            table.next();
    }
    table.flushBuffers();
    table.close();
}

struct ModalResponder::State {
    const QMetaObject *type = nullptr;
    std::function<void(QWidget *)> action;
    QTimer timer;
    QWidget *stranger = nullptr;
    QElapsedTimer strangerClock;
    int count = 0;
    // Set while the action runs. If the action spins an event loop, the timer fires again for the
    // same dialog, which must be neither counted nor answered twice.
    bool running = false;
};

ModalResponder::ModalResponder(const QMetaObject &type, std::function<void(QWidget *)> action)
    : state_(std::make_shared<State>())
{
    state_->type = &type;
    state_->action = std::move(action);
    state_->timer.setInterval(5);
    // The timer is part of the state and owns this lambda, so a shared pointer in it would keep
    // the state alive for good. Locking it for each tick also holds the state while an action
    // runs.
    std::weak_ptr<State> weak = state_;
    QObject::connect(&state_->timer, &QTimer::timeout, [weak] {
        const auto state = weak.lock();
        if (!state || state->running)
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (modal->metaObject()->inherits(state->type)) {
            ++state->count;
            state->running = true;
            state->action(modal);
            state->running = false;
            return;
        }
        // A dialog of another class gets ten seconds from when it is first seen, as it may be
        // closed by other means.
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

ModalResponder::~ModalResponder()
{
    // A running action may still hold the state, so the timer is stopped here rather than left to
    // the state's end.
    state_->timer.stop();
}

int ModalResponder::count() const
{
    return state_->count;
}

QuestionAnswers::QuestionAnswers() : form_(std::make_unique<TQForm>())
{
    QForm = form_.get();
    auto questions = questions_;
    // result_ is read when a question comes up, so answer() may change the reply between two
    // questions.
    responder_ = std::make_unique<ModalResponder>(TQForm::staticMetaObject, [this, questions](QWidget *w) {
        auto *q = static_cast<TQForm *>(w);
        questions->append(q->Label1->text());
        q->done(result_);
    });
}

QuestionAnswers::~QuestionAnswers()
{
    // The action uses this object, so it goes first. QForm is cleared before form_ is destroyed
    // with the members.
    responder_.reset();
    QForm = nullptr;
}

int QuestionAnswers::asked() const
{
    return responder_->count();
}
