#pragma once

#include "error_report.h"
#include "message_recorder.h"
#include "regional_settings.h"

#include <QTest>
#include <string>

// The application's forms, built once per test program as the program builds them, with the main window
// shown and connected to the test command's server; message boxes go to the recorder.
// The regional settings are French unless a test asks for others (those of its environment, say): the
// texts most tests expect are French.
// The program signs in through its real sign-in dialog as the sample company's person of the role chosen
// with sign_in_as, "responsable" unless a test chose another: one who may do all that the screens' tests do
// but the users screen.
void start_application(const RegionalSettings& settings = RegionalSettings::french());
// Signs in as the sample company's person of `role`: at start-up when called before start_application, at
// once (a new connection, through the dialog, the screens showing what the role allows) after it.
void sign_in_as(const std::string& role);

class AdminConnection;
class QWidget;
class TPickComboBox;
class Tf_detail_interventions;

// The test command's server as its administrator sees it, on the application's database (the sample
// company's): fixtures write and read the base tables through it. Opened at the first call.
AdminConnection& admin();
// True when the test command's server is there: fixtures clean up after themselves only then.
bool test_server_running();
// A text as a string literal of the administrator's statements: quotes and backslashes doubled.
std::string sql_text(const std::string& text);
// An intervention of a test's own, written straight into the base table.
struct TestIntervention {
    std::string num;
    std::string date; // yyyy-mm-dd
    std::string objet = "Fuite";
    std::string contrat = "CT0001";
    std::string conseiller = "CONS03";
    std::string arrivee = "09:00:00";
    std::string depart = "10:30:00";
};
void insert_intervention(const TestIntervention& intervention);
// An invoice line of intervention num: a service of the catalogue at its price, qte as the server reads it
// ("2.5").
void insert_line(const std::string& num, const std::string& code, const std::string& qte);
// Removes the interventions whose number starts with `prefix`, with their invoice lines.
void remove_interventions(const std::string& prefix);

// Between tests of the interventions: no message recorded, the interventions chosen in the menu, the
// intervention form closed, the main window active.
void back_to_interventions();
// Fails the test when a message was shown (a test that expects one clears the recorder after reading it).
void verify_no_message();

// Focus moves only within the active window; a drop-down that opened and closed may have taken that away.
void activate();
// Puts the focus on a field, as a click in it does.
void enter(QWidget* field);

// The intervention form, which most tests drive.
Tf_detail_interventions* fd();
// Opens the intervention form as the list's line buttons do: "detail" or "edit" on the one line of
// intervention num, "add" over the list of all interventions.
void open_intervention(const QString& mode, const std::string& num = {});
// Waits until the interventions list has loaded: a search shows its first page as soon as it is there and
// takes the rest in the background, and a test that reads the list after a search needs the whole of it.
void wait_until_loaded();
// The cells of one line of the interventions list, joined by '|'.
QString list_line(int row);

// Opens a list's drop-down and chooses an item, as a click in the drop-down does; a service's code chooses
// the item that shows it.
void pick(TPickComboBox* cbo, const QString& text);
// Opens a list's drop-down and closes it without a choice.
void close_without_choice(TPickComboBox* cbo);
// Adds a service line to the invoice of the open intervention through the entry form: the service picked
// by its code, the quantity typed, then "Ajouter".
void add_service(const QString& code, const QString& qte);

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
