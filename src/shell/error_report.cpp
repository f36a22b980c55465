/*
 * Shows exception text in a message, builds the application object with its style and allocator
 * tuning, and ties the model's busy state to the wait cursor.
 */
#include "error_report.h"

#include "allocator.h"
#include "application_style.h"
#include "errors.h"
#include "messages.h"
#include "modele.h"

#include <QGuiApplication>

void report_error(const std::exception& error) {
    messages().ShowMessage(QString::fromUtf8(error.what()));
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setStyle(new TApplicationStyle(style()->name()));
    tune_allocator_for_long_lists();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        report_error(error);
        // false tells Qt the event went unhandled, and the event loop carries on.
        return false;
    }
}

void show_wait_cursor_during_database_calls() {
    modele.set_busy_indicator([](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
}
