#pragma once

#include <QString>
#include <stdexcept>

// Every failure of the program is one of these; the application object shows what() in the
// standard error box, except for EAbort, which ends a command without a word.
class EKwirdelError : public std::runtime_error {
public:
    explicit EKwirdelError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A failure of the table layer, carrying the engine's message.
class EDatabaseError : public EKwirdelError {
public:
    using EKwirdelError::EKwirdelError;
};

// A step of the engine failed inside a pack: the UI sounds the warning beep for it.
class EPackEngineError : public EDatabaseError {
public:
    EPackEngineError(int code, const QString &engineMessage)
        : EDatabaseError(QStringLiteral("Table Pack Error: %1.  %2").arg(code).arg(engineMessage)),
          code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// A settings or other file that could not be written.
class EWriteError : public EKwirdelError {
public:
    using EKwirdelError::EKwirdelError;
};

// The silent abort: ends a command and shows nothing.
class EAbort : public EKwirdelError {
public:
    explicit EAbort(const QString &message = QStringLiteral("Operation aborted")) : EKwirdelError(message) {}
};

// A question the user stopped while it ran: the rows shown before stay, and nothing is said.
class EQuestionStopped : public EAbort {
public:
    EQuestionStopped() : EAbort(QStringLiteral("Search stopped")) {}
};
