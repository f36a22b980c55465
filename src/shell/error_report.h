#pragma once

#include "early_start.h"

#include <QApplication>
#include <QObject>
#include <type_traits>
#include <utility>

// The event loop's error report: a failure in a handler ends that handler, its message is shown in a
// message box, and the program goes on. Exceptions never unwind through Qt's own frames.
void report_error(const std::exception& error);

template <class F> void report_errors(F&& handler) {
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& error) {
        report_error(error);
    }
}

// Connects a signal to a handler that runs under the error report; the handler may ignore the signal's
// arguments.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection on(Sender* sender, Signal signal, QObject* context, Handler handler) {
    return QObject::connect(sender, signal, context, [handler](auto&&... args) {
        report_errors([&] {
            if constexpr (std::is_invocable_v<Handler, decltype(args)...>)
                handler(args...);
            else
                handler();
        });
    });
}

// The program's application object. The safety net: whatever escapes an event handler is reported there.
class TApplication : private EarlyStart, public QApplication {
public:
    // Also tunes the allocator for long lists, before any list is made (tune_allocator_for_long_lists).
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows the wait cursor while the connector talks to the server.
void show_wait_cursor_during_database_calls();
