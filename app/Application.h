#pragma once

#include <QApplication>

#include <concepts>
#include <exception>
#include <utility>

// The application object: any exception that leaves an event handler is shown in the standard
// error box (caption "Kwirdel", error icon, one OK) and the program goes on. EAbort shows nothing.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The standard error box for one exception; EAbort shows nothing. The message gets a full stop
// when its last character has a higher code than ".".
void ShowException(const std::exception &error);
QString ErrorBoxText(const QString &message);

// Wraps a handler so that an exception leaving it reaches the standard error box instead of
// unwinding through Qt. Use it on every connect to a handler that may throw. The constraint lets
// Qt find how many of a signal's arguments the handler takes.
template <typename F> auto Guarded(F handler)
{
    return [handler = std::move(handler)]<typename... Args>(
        Args && ...args) requires std::invocable<const F &, Args...>
    {
        try {
            handler(std::forward<decltype(args)>(args)...);
        } catch (const std::exception &error) {
            ShowException(error);
        }
    };
}
