/*
 * Drives the intervention screens under whatever regional settings the environment supplies: dates
 * are typed in that setting's short form, read back from the fields, and checked against what the
 * server stores. initTestCase starts the application from the environment's settings and lays down
 * one intervention, "T-LOCALE-1", dated 2015-01-11, with one line. period_search finds that
 * intervention through a date range and compares the list with a direct SQL count.
 * intervention_saved_and_read_back then changes its date and times, saves, and reopens it, so it
 * relies on the row set up at start. cleanupTestCase removes the row again.
 */
#include "admin_connection.h"
#include "controls.h"
#include "date_field.h"
#include "detail_interventions.h"
#include "gabarit.h"
#include "gui_fixture.h"
#include "list_interventions.h"
#include "modele.h"
#include "select_contrat.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>

// The screens under the desktop's own regional settings (the test runs under fr_FR, de_DE, en_US and fr_CA,
// through LC_ALL): dates are typed and shown in the user's form, and reach the server as the dates meant.
class TestAnyLocale : public QObject {
    Q_OBJECT

    const std::string mine = "T-LOCALE-1";

    // Formats a date with the active regional short date format, so the expected text is what the
    // screens show and what a user of that locale would type.
    static QString shown(const QDate& date) {
        return date.toString(QString::fromStdString(regional().short_date_format));
    }

    // Typing goes through key events rather than setDate, so the field parses the text the way it
    // parses a user's. The window is activated first so the keys reach the field, and Tab moves
    // the focus away as a user leaving the field would.
    static void type_date(TDateEdit* field, const QDate& date) {
        f_gabarit->activateWindow();
        field->setFocus();
        QTest::keyClicks(field, shown(date));
        QTest::keyClick(field, Qt::Key_Tab);
    }

    // Counts rows directly on the server through the admin connection. The condition is pasted
    // into the statement as it stands, so callers pass only fixed SQL.
    int count(const std::string& where) {
        return std::stoi(admin().scalar("SELECT COUNT(*) FROM intervention WHERE " + where));
    }

private slots:
    void initTestCase() {
        REQUIRE_TEST_SERVER();
        // What the program does at start: the settings of the user's environment.
        start_application(RegionalSettings::from_environment());
        qInfo("regional settings: %s, dates %s", regional().locale_name.c_str(),
              regional().short_date_format.c_str());
        // Removing any earlier row first means a run that stopped before cleanup still leaves
        // exactly one known row.
        remove_interventions(mine);
        insert_intervention({.num = mine, .date = "2015-01-11", .objet = "Essai"});
        insert_line(mine, "DEP01", "1");
        // Drops whatever was recorded during start-up, so later checks see only the messages the
        // tests themselves cause.
        recorder().clear();
    }

    void cleanupTestCase() {
        if (test_server_running()) remove_interventions(mine);
    }

    void cleanup() { verify_no_message(); }

    void period_search() {
        f_gabarit->mnu_item_Click(f_gabarit->item_interventions);
        f_select_contrat->pnl_choix_btnClick(f_select_contrat->pnl_periode_btn);
        type_date(f_select_contrat->edt_dtdeb, QDate(2015, 1, 11));
        type_date(f_select_contrat->edt_dtfin, QDate(2015, 3, 1));
        // The date read back must be the one meant, 11 January and not 1 November, whichever day
        // and month order the locale uses.
        QCOMPARE(f_select_contrat->edt_dtdeb->date(), QDate(2015, 1, 11));
        QCOMPARE(f_select_contrat->edt_dtfin->date(), QDate(2015, 3, 1));
        f_select_contrat->btn_rechercher->click();
        wait_until_loaded();
        QVERIFY2(recorder().shown.isEmpty(), qPrintable(recorder().shown.join("; ")));
        // The list must hold as many rows as the server has in that range, and the range includes
        // the seeded row at its lower bound.
        QCOMPARE(f_list_interventions->flux()->Count(),
                 count("date_interv BETWEEN '2015-01-11' AND '2015-03-01'"));
        // The list shows the user's own form of the date.
        QCOMPARE(f_list_interventions->sg_liste->Cells(1, 1), shown(QDate(2015, 1, 11)));
    }

    void intervention_saved_and_read_back() {
        f_gabarit->mnu_item_Click(f_gabarit->item_interventions);
        f_list_interventions->affi_data(modele.intervention_liste_num(mine));
        f_list_interventions->sg_liste->setRow(1);
        f_list_interventions->btn_line_edit->click();
        QCOMPARE(f_detail_interventions->edt_dt->date(), QDate(2015, 1, 11));
        QCOMPARE(f_detail_interventions->edt_hdeb->time(), QTime(9, 0));
        type_date(f_detail_interventions->edt_dt, QDate(2014, 11, 1));
        f_detail_interventions->edt_hdeb->setTime(QTime(14, 5));
        f_detail_interventions->edt_hfin->setTime(QTime(16, 40));
        f_detail_interventions->btn_valider->click();
        QVERIFY(recorder().dialogs.empty());
        QVERIFY2(recorder().shown.isEmpty(), qPrintable(recorder().shown.join("; ")));
        QVERIFY(!f_detail_interventions->isVisible());
        // The three columns come back as text joined by '|'. The expected string shows the date
        // reached the server as 1 November 2014 in ISO form, and the times are stored with
        // seconds.
        QCOMPARE(admin().scalar("SELECT CONCAT_WS('|', date_interv, heure_arr, heure_dep) FROM intervention "
                                "WHERE num_interv = '" +
                                mine + "'"),
                 std::string("2014-11-01|14:05:00|16:40:00"));
        QCOMPARE(f_list_interventions->sg_liste->Cells(1, 1), shown(QDate(2014, 11, 1)));

        // Opened again, the form shows what was saved.
        f_list_interventions->btn_line_detail->click();
        QCOMPARE(f_detail_interventions->edt_dt->date(), QDate(2014, 11, 1));
        QCOMPARE(f_detail_interventions->edt_hfin->time(), QTime(16, 40));
        f_detail_interventions->btn_retour->click();
    }
};

GESTINTERV_GUI_TEST_MAIN(TestAnyLocale)
#include "test_any_locale.moc"
