#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QMetaObject;
class QWidget;
class TMainForm;
class TQForm;

struct Row {
    QString word;
    QString description;
    bool operator==(const Row &) const = default;
};

// A temporary program directory, optionally with a word table "kwirdel.db" and all its indexes.
class ProgramFolder {
public:
    ProgramFolder();
    QString path() const; // ends with "/"
    QString file(const QString &name) const;
    void createTable(const QList<Row> &rows);
    void writeFile(const QString &name, const QByteArray &bytes) const;
    QByteArray readFile(const QString &name) const;
    bool exists(const QString &name) const;

private:
    QTemporaryDir dir_;
};

// The rows the main grid shows, read through its model.
QList<Row> GridRows(const TMainForm &form);

// Appends records to, or deletes records from, the table file through a table object of its own.
void AppendRows(const QString &tablePath, const QList<Row> &rows);
void DeleteWords(const QString &tablePath, const QString &word);

// Answers every modal dialog of the given class that comes up while it lives with the action
// given, and counts them. A dialog of another class left up for long is rejected and fails the
// test, so a test cannot hang.
class ModalResponder {
public:
    ModalResponder(const QMetaObject &type, std::function<void(QWidget *)> action);
    ~ModalResponder();
    ModalResponder(const ModalResponder &) = delete;
    ModalResponder &operator=(const ModalResponder &) = delete;
    int count() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// The question dialog exists for the lifetime of this object and answers YES (1) or NO (2).
class QuestionAnswers {
public:
    QuestionAnswers();
    ~QuestionAnswers();
    void answer(int result) { result_ = result; }
    int asked() const;
    QStringList questions() const { return *questions_; }

private:
    std::unique_ptr<TQForm> form_;
    int result_ = 2;
    std::shared_ptr<QStringList> questions_ = std::make_shared<QStringList>();
    std::unique_ptr<ModalResponder> responder_;
};
