#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <ostream>

class QWidget;
class QMetaObject;

struct WordRecord {
    QString word;
    QString description;
};

struct StoredRecord {
    int counter = 0;
    QString word;
    QString description;
    bool operator==(const StoredRecord &) const = default;
};
void PrintTo(const StoredRecord &record, std::ostream *out);

// A temporary program directory holding a word table ("kwirdel.db") with all its indexes.
class ProgramDir {
public:
    explicit ProgramDir(const QList<WordRecord> &records = {});
    QString path() const; // with one trailing "/"
    QString tablePath() const;

private:
    QTemporaryDir dir_;
};

void CreateWordTable(const QString &tablePath, const QList<WordRecord> &records);
// Every record of the file in the order of Counter, read through a table object of its own.
QList<StoredRecord> ReadRecords(const QString &tablePath);

// Runs events until the condition holds or the time is up; returns the condition.
bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = 3000);

// Answers the next modal dialog of the given class that appears, with the action given (which
// clicks one of its buttons). A dialog that never appears is a failure of the test; one that
// appears but is never answered by the action is rejected after a while, so a test cannot hang.
class ModalAnswer {
public:
    ModalAnswer(const QMetaObject &type, std::function<void(QWidget *)> action);
    ~ModalAnswer();
    ModalAnswer(const ModalAnswer &) = delete;
    ModalAnswer &operator=(const ModalAnswer &) = delete;

    bool answered() const;
    // Fails the test when the dialog has not been answered (when expected is true) or has been.
    void expectAnswered(bool expected = true) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Clicks an image button as the mouse does: press and release of the left button over it.
void ClickButton(QWidget *button);

// While it lives, a modal dialog that stays up for long without being answered is rejected and
// fails the test, so an unexpected box cannot hang the test program.
class ModalWatchdog {
public:
    ModalWatchdog();
    ~ModalWatchdog();

private:
    QTimer timer_;
    QWidget *seen_ = nullptr;
    int ticks_ = 0;
};
