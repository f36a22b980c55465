#pragma once

#include "error_report.h"
#include "message_recorder.h"
#include "regional_settings.h"

#include <QTest>

// The application's forms, built once per test program as the program builds them, with the main window
// shown and connected to the test command's server; message boxes go to the recorder.
// The regional settings are French unless a test asks for others (those of its environment, say): the
// texts most tests expect are French.
void start_application(const RegionalSettings& settings = RegionalSettings::french());

class TPickComboBox;

// Opens a list's drop-down and chooses an item, as a click in the drop-down does.
void pick(TPickComboBox* cbo, const QString& text);
// Opens a list's drop-down and closes it without a choice.
void close_without_choice(TPickComboBox* cbo);

// A GUI test program: the application object of the program (with its error report), then the test class.
#define GESTINTERV_GUI_TEST_MAIN(TestClass)                                                                  \
    int main(int argc, char** argv) {                                                                        \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                             \
        TApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestClass test;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
