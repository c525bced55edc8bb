#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

class QImage;
class QMetaObject;
class QWidget;
class TMainForm;
class TQForm;

// What the window tests share: program folders with a word table, records read and written
// behind the windows' backs, and answers to the modal dialogs the windows raise.

struct Row {
    QString word;
    QString description;
    bool operator==(const Row &) const = default;
};

struct StoredRecord {
    int counter = 0;
    QString word;
    QString description;
    bool operator==(const StoredRecord &) const = default;
};
void PrintTo(const StoredRecord &record, std::ostream *out);

// A temporary program directory; with rows given, it holds a word table "kwirdel.db" with all its
// indexes and those records (none for an empty list).
class ProgramFolder {
public:
    ProgramFolder();
    explicit ProgramFolder(const QList<Row> &rows);
    QString path() const; // ends with "/"
    QString file(const QString &name) const;
    QString tablePath() const;
    void createTable(const QList<Row> &rows);
    void writeFile(const QString &name, const QByteArray &bytes) const;
    QByteArray readFile(const QString &name) const;
    bool exists(const QString &name) const;

private:
    QTemporaryDir dir_;
};

// A word table with every index, holding the rows in order.
void CreateWordTable(const QString &tablePath, const QList<Row> &rows);
// Appends records to, or deletes records from, the table file through a table object of its own.
void AppendRows(const QString &tablePath, const QList<Row> &rows);
void DeleteWords(const QString &tablePath, const QString &word);
// Every record of the file in the order of Counter, read through a table object of its own.
QList<StoredRecord> ReadRecords(const QString &tablePath);

// The rows the main grid shows, read through its model.
QList<Row> GridRows(const TMainForm &form);

// Runs events until the condition holds or the time is up; returns the condition.
bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = 3000);

// Clicks an image button as the mouse does: press and release of the left button over it.
void ClickButton(QWidget *button);

// Answers modal dialogs of the given class with the action given (which closes them), while it
// lives. Once: the next such dialog only; one that never comes up within 10 s fails the test.
// Every: each one that comes up, counted. A dialog of another class left up for 10 s is rejected
// and fails the test, so a test cannot hang.
class ModalAnswer {
public:
    enum Times { Once, Every };
    ModalAnswer(const QMetaObject &type, std::function<void(QWidget *)> action, Times times = Once);
    ~ModalAnswer();
    ModalAnswer(const ModalAnswer &) = delete;
    ModalAnswer &operator=(const ModalAnswer &) = delete;

    int count() const;
    bool answered() const { return count() > 0; }
    // Fails the test when the dialog has not been answered (when expected is true) or has been.
    void expectAnswered(bool expected = true) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Accepts every message box that comes up while it lives and keeps their texts.
class MessageBoxes {
public:
    MessageBoxes();
    QStringList texts() const { return *texts_; }
    int count() const { return answer_->count(); }

private:
    std::shared_ptr<QStringList> texts_ = std::make_shared<QStringList>();
    std::unique_ptr<ModalAnswer> answer_;
};

// Fails the test unless the widget's base colour is, within JPEG noise, the colour painted
// beneath its centre in the background picture.
void ExpectOnItsPaintedSlot(const QImage &background, const QWidget *widget);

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

// The question dialog exists for the lifetime of this object and answers YES (1) or NO (2); the
// windows under test are handed form().
class QuestionAnswers {
public:
    QuestionAnswers();
    ~QuestionAnswers();
    TQForm *form() const { return form_.get(); }
    void answer(int result) { result_ = result; }
    int asked() const;
    QStringList questions() const { return *questions_; }

private:
    std::unique_ptr<TQForm> form_;
    int result_ = 2;
    std::shared_ptr<QStringList> questions_ = std::make_shared<QStringList>();
    std::unique_ptr<ModalAnswer> answer_;
};

// A main window over a program folder whose table holds the fixture's words: made, shown and
// active at the first call of form(), its YES / NO questions answered by `questions`.
class MainWindowTest : public ::testing::Test {
protected:
    explicit MainWindowTest(QList<Row> words);
    ~MainWindowTest() override;
    void SetUp() override { folder.createTable(words_); }

    TMainForm &form();
    // Shows the window and makes it the active one, as a click on it does.
    static void show(TMainForm &f);
    // Types the word and the clue and clicks Search.
    void search(const QString &word, const QString &clue = QString());

    ProgramFolder folder;
    QuestionAnswers questions;
    std::unique_ptr<TMainForm> form_;

private:
    QList<Row> words_;
};
