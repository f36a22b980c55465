/*
 * Qt Test functions that drive the intervention form through the interventions list and check it
 * against a test database server. They cover the form's state in each mode, lookups of contract
 * and advisor numbers, refused entries, saves, failed saves, deletes and the history. Each test
 * opens the form, types or clicks, then compares widgets, error labels, the dialogs and messages
 * caught by recorder(), and the rows read back as administrator through the helpers of
 * TestDetailInterventions. All tests share the T-DETAIL- fixtures rebuilt by init before every
 * row, the list and form widgets, and recorder(), which a test clears after checking what it
 * expected so that cleanup finds nothing left.
 */
#include "admin_connection.h"
#include "controls.h"
#include "detail_interventions.h"
#include "facture_ajout.h"
#include "facture_list.h"
#include "gabarit.h"
#include "gui_fixture.h"
#include "list_interventions.h"
#include "modele.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// Interventions of this program's own, made afresh before each test (see reset_fixtures).
const std::string mine = "T-DETAIL-";

// Clicks the interventions menu item as a user would; saving_after_the_list_changed relies on this
// redrawing the list while an unchanged form stays open.
void choose_interventions() {
    f_gabarit->mnu_item_Click(f_gabarit->item_interventions);
}

// Fills the interventions list with a search result, handing over the test's own reference to the
// dataset.
void show_list(std::shared_ptr<TLoadDataSet> dataset) {
    f_list_interventions->affi_data(std::move(dataset));
}

// The grid row of the current page that shows intervention num; -1 when none does.
int row_of(const QString& num) {
    // Starts at row 1, where the first listed intervention sits (list_line(1) is compared with
    // 1001's line in saving_after_the_list_changed); column 0 holds the number. Only the page now
    // shown is searched, so a line on another page also gives -1.
    for (int row = 1; row < f_list_interventions->sg_liste->RowCount(); ++row)
        if (f_list_interventions->sg_liste->Cells(0, row) == num) return row;
    return -1;
}

QToolButton* list_button(const QString& mode) {
    // Any mode other than "detail" or "edit" falls through to the add button;
    // an_intervention_deleted_meanwhile_is_not_shown passes only those two.
    if (mode == "detail") return f_list_interventions->btn_line_detail;
    if (mode == "edit") return f_list_interventions->btn_line_edit;
    return f_list_interventions->btn_line_add;
}

// Moves the focus on to a field without a handler of its own.
void leave() {
    enter(fd()->edt_hdeb);
}

void mine_type_typed(const QString& text) {
    // Selecting all first makes the typed text replace the type instead of being added to it.
    fd()->mmo_type->selectAll();
    QTest::keyClicks(fd()->mmo_type, text);
}

QStringList error_texts() {
    // Same order as the errors column of refused_entry: number, contract, advisor, invoice; the
    // hours error lives in lbl_hdeb_erreur and is checked apart.
    return {fd()->lbl_numident_erreur->text(), fd()->lbl_numcontratsite_erreur->text(),
            fd()->lbl_numconseiller_erreur->text(), fd()->lbl_facture_erreur->text()};
}

QString day(const QDate& date) {
    // Same day/month/year form as DATE_FORMAT '%d/%m/%Y' in record, so today's date can be spliced
    // into an expected record; 2 May 2017 gives 02/05/2017.
    return date.toString("dd/MM/yyyy");
}

} // namespace

// Each private slot is a test function, and each slot ending in _data supplies the rows of the
// test of the same name; the helpers above the slots read the database as administrator so a test
// can compare what the form saved with what the server holds.
class TestDetailInterventions : public QObject {
    Q_OBJECT

    QString scalar(const std::string& statement) { return QString::fromStdString(admin().scalar(statement)); }

    // The intervention's values as stored.
    QString record(const std::string& num) {
        // Fields come out in the order number, date, arrival, departure, type, contract, advisor;
        // CONCAT_WS drops NULL fields, and the times are cut to hours and minutes, so 12:30:00
        // reads 12:30.
        return scalar("SELECT CONCAT_WS('|', num_interv, DATE_FORMAT(date_interv, '%d/%m/%Y'), "
                      "TIME_FORMAT(heure_arr, '%H:%i'), TIME_FORMAT(heure_dep, '%H:%i'), objet, num_contrat, "
                      "num_cons) FROM intervention WHERE num_interv = '" +
                      num + "'");
    }
    // Its invoice lines in order: code, quantity, amount.
    QString lines(const std::string& num) {
        // Ordering by id keeps the lines in the order they were written, for example 'MO01 2.50
        // 145.00;DEP01 1.00 95.00'; quantities and amounts come back with a dot and two decimals.
        return scalar(
            "SELECT GROUP_CONCAT(CONCAT_WS(' ', code_prest, qte, montant) ORDER BY id SEPARATOR ';') "
            "FROM ligne_facture WHERE num_interv = '" +
            num + "'");
    }
    // Everything stored for an intervention, the lines' own keys included: equal only when untouched.
    QString stored(const std::string& num) {
        // After a delete both halves come back empty, leaving just '#' (delete_asks_first); an
        // intervention without lines ends on '#', as the rival's row in
        // a_number_taken_meanwhile_is_refused_by_the_server does.
        return record(num) + "#" +
               scalar("SELECT GROUP_CONCAT(CONCAT_WS(' ', id, code_prest, qte, montant) ORDER BY id "
                      "SEPARATOR ';') FROM ligne_facture WHERE num_interv = '" +
                      num + "'");
    }
    // Counts every intervention, not only this program's, so a refused or failed add shows as a
    // changed total.
    int interventions() { return scalar("SELECT COUNT(*) FROM intervention").toInt(); }

    // The list's line as the administrator reads it from the base tables.
    QString expected_line(const std::string& num) {
        // Joins the intervention to its contract, site, client and advisor as the list shows them;
        // NULLIF turns an empty first name into NULL, which CONCAT_WS skips, so no leading space
        // is left before the upper-cased surname, as in 'Hélène GARNIER'.
        return scalar(
            "SELECT CONCAT_WS('|', i.num_interv, DATE_FORMAT(i.date_interv, '%d/%m/%Y'), i.num_contrat, "
            "s.ville, c.num_cl, cl.nom_cl, i.num_cons, CONCAT_WS(' ', NULLIF(co.prenom_cons, ''), "
            "UPPER(co.nom_cons))) FROM intervention i JOIN contrat c ON c.num_contrat = i.num_contrat "
            "JOIN site s ON s.num_site = c.num_site JOIN client cl ON cl.num_cl = c.num_cl "
            "JOIN conseiller co ON co.num_cons = i.num_cons WHERE i.num_interv = '" +
            num + "'");
    }

    // Wraps the global insert_intervention with a date and a fixed type; the :: call reaches the
    // global one, and the fields not named here are left to it.
    static void insert_intervention(const std::string& num, const std::string& date) {
        ::insert_intervention({.num = num, .date = date, .objet = "Fuite sous l'évier"});
    }

    // 2: on contract CT0001, three lines; 3: twenty-two lines, more than a page of the invoice list;
    // 5 and 6: two lines each.
    void reset_fixtures() {
        // Removing first means fixtures changed or added by the last test, or left by an
        // interrupted run, cannot leak into the next one.
        remove_interventions(mine);
        insert_intervention(mine + "2", "2015-06-01");
        insert_line(mine + "2", "MO01", "2.5");
        insert_line(mine + "2", "DEP05", "1");
        insert_line(mine + "2", "PIE05", "3");
        insert_intervention(mine + "3", "2015-06-02");
        // Copies the first 22 services by code at quantity 2, amount tarif * 2 and rate 20, so the
        // long invoice comes straight from the price table without typing.
        admin().run(
            "INSERT INTO ligne_facture (num_interv, code_prest, libelle, tarif, unite, qte, montant, "
            "taux_tva) "
            "SELECT '" +
            mine +
            "3', code_prest, libelle, tarif, unite, 2, tarif * 2, 20 FROM prestation ORDER BY code_prest "
            "LIMIT 22");
        // 5 and 6 are alike; delete_asks_first deletes 6, and
        // an_intervention_deleted_meanwhile_is_not_shown removes 5 behind the list's back.
        for (const char* n : {"5", "6"}) {
            insert_intervention(mine + n, "2015-06-03");
            insert_line(mine + n, "DEP01", "1");
            insert_line(mine + n, "MO02", "1.5");
        }
    }

private slots:
    void initTestCase() {
        // Every test needs the server, so this check comes before the application is started.
        REQUIRE_TEST_SERVER();
        start_application();
    }

    void cleanupTestCase() {
        // The server may be gone by now; the fixtures are removed only if it still answers.
        if (test_server_running()) remove_interventions(mine);
    }

    void init() {
        // Qt Test calls init before each test function and before each of its data rows, so every
        // row starts from the same fixtures and from the interventions list.
        reset_fixtures();
        back_to_interventions();
    }

    // Runs after each row; tests that expect a dialog or message check it and then call
    // recorder().clear(), so anything still recorded here is something no test expected.
    void cleanup() { verify_no_message(); }

    // affi is true only for the read-only detail display; focus is the object name of the widget
    // expected to hold the focus once the form opens.
    void each_mode_sets_the_form_up_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("affi");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("focus");
        QTest::newRow("detail") << "detail" << true << "Détail d'une infraction"
                                << "btn_retour";
        QTest::newRow("edit") << "edit" << false << "Modification d'une intervention"
                              << "edt_dt";
        QTest::newRow("add") << "add" << false << "Nouvelle intervention"
                             << "edt_numident";
    }
    void each_mode_sets_the_form_up() {
        QFETCH(QString, mode);
        QFETCH(bool, affi);
        QFETCH(QString, title);
        QFETCH(QString, focus);
        // 1002 is passed in every row; in add mode id() must still come back empty.
        open_intervention(mode, "1002");
        // Add mode drives the number field and the date checks below; the other modes load 1002.
        const bool adding = mode == "add";

        QVERIFY(fd()->isVisible());
        QCOMPARE(fd()->parentWidget(), f_gabarit->pnl_safezone);
        // In front of the list, which it covers.
        auto* safezone = f_gabarit->pnl_safezone;
        QVERIFY(fd()->isAncestorOf(safezone->childAt(safezone->rect().center())));
        QCOMPARE(fd()->pnl_titre->Caption(), title);
        QCOMPARE(QString::fromStdString(fd()->id()), adding ? QString() : QString("1002"));
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);

        // The number can be typed only for a new intervention; once saved it is what record and
        // stored look the intervention up by, so it stays read-only in edit mode too.
        QCOMPARE(fd()->edt_numident->isReadOnly(), !adding);
        // Date and both hours are read-only only in the detail display; the initializer_list is
        // spelled out because the three widgets have different types.
        for (QAbstractSpinBox* picker :
             std::initializer_list<QAbstractSpinBox*>{fd()->edt_dt, fd()->edt_hdeb, fd()->edt_hfin})
            QCOMPARE(picker->isReadOnly(), affi);
        QCOMPARE(fd()->edt_numcontratsite->isReadOnly(), affi);
        QCOMPARE(fd()->edt_numconseiller->isReadOnly(), affi);
        QCOMPARE(fd()->mmo_type->isReadOnly(), affi);
        // The four looked-up texts are never typed into, in any mode; they are filled from the
        // contract and advisor numbers.
        for (auto* memo :
             {fd()->mmo_adressesite, fd()->mmo_client, fd()->mmo_installateur, fd()->mmo_conseiller})
            QVERIFY(memo->isReadOnly());
        QVERIFY(!fd()->edt_dt->calendarPopup());
        QVERIFY(fd()->lbl_client->isVisible());
        QVERIFY(fd()->lbl_installateur->isVisible());
        // No error text is left on opening, in any of the three modes.
        QCOMPARE(error_texts(), QStringList(4, QString()));

        QCOMPARE(fd()->btn_retour->isVisible(), affi);
        QCOMPARE(fd()->btn_valider->isVisible(), !affi);
        QCOMPARE(fd()->btn_annuler->isVisible(), !affi);

        // The invoice list sits inside the form, with its line buttons only where the invoice can
        // be changed; the panel for adding a line is hidden on opening.
        QCOMPARE(f_facture_list->parentWidget(), fd()->pnl_facture_list);
        QVERIFY(f_facture_list->isVisible());
        QCOMPARE(f_facture_list->pnl_btn_ligne->isVisible(), !affi);
        QCOMPARE(f_facture_ajout->parentWidget(), fd()->pnl_facture_ajout);
        QVERIFY(!f_facture_ajout->isVisible());

        // A new intervention gets today's date; the values checked below belong to 1002 only.
        if (adding) {
            QCOMPARE(fd()->edt_dt->date(), QDate::currentDate());
            return;
        }
        QCOMPARE(fd()->edt_numident->text(), QString("1002"));
        QCOMPARE(fd()->edt_dt->date(), QDate(2014, 1, 30));
        QCOMPARE(fd()->edt_hdeb->time(), QTime(12, 30));
        QCOMPARE(fd()->edt_hfin->time(), QTime(14, 15));
        QCOMPARE(fd()->mmo_type->toPlainText(), QString("Contrôle de la pompe à chaleur"));
        QCOMPARE(fd()->edt_numcontratsite->text(), QString("CT0030"));
        QCOMPARE(fd()->mmo_adressesite->toPlainText(), QString("127 rue Mercière, 69009 Lyon"));
        QCOMPARE(fd()->mmo_client->toPlainText(), QString("C0030 - Dubois Gérard"));
        QCOMPARE(fd()->mmo_installateur->toPlainText(), QString("INST04 - Plomberie Rivière"));
        QCOMPARE(fd()->edt_numconseiller->text(), QString("CONS01"));
        QCOMPARE(fd()->mmo_conseiller->toPlainText(), QString("CONS01 - Hélène GARNIER"));
        // Four invoice lines totalling 567,00 € TTC, shown with a comma decimal and two leading
        // spaces.
        QCOMPARE(f_facture_list->flux()->Count(), 4);
        QCOMPARE(f_facture_list->lbl_facture_total->text(), QString("  567,00 € TTC"));
    }

    // Nothing of the intervention shown before stays in the form: not its values, its invoice, its mode,
    // nor the error texts of a refused change.
    void add_after_a_display_starts_afresh_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("display") << "detail";
        QTest::newRow("refused change") << "edit";
    }
    void add_after_a_display_starts_afresh() {
        QFETCH(QString, mode);
        // Taken with the lines' ids, so even a rewrite of unchanged lines would show as a change.
        const QString kept = stored("1002");
        open_intervention(mode, "1002");
        QCOMPARE(fd()->edt_numident->text(), QString("1002"));
        QVERIFY(!fd()->mmo_client->toPlainText().isEmpty());
        QVERIFY(f_facture_list->flux()->Count() > 0);
        // Detail is left by the back button; a refused change is left by cancelling, and neither
        // may write anything.
        if (mode == "detail") {
            QVERIFY(fd()->edt_numconseiller->isReadOnly());
            fd()->btn_retour->click();
        } else {
            // An empty contract and an unknown advisor give two error texts; the warning dialog is
            // then cleared before cancelling.
            fd()->edt_numcontratsite->clear();
            fd()->edt_numconseiller->setText("ZZ");
            fd()->btn_valider->click();
            QCOMPARE(error_texts(), QStringList({"", "Le numéro contrat doit être rempli.",
                                                 "Aucun conseiller ne porte ce numéro.", ""}));
            recorder().clear();
            fd()->btn_annuler->click();
        }
        QVERIFY(!fd()->isVisible());
        QCOMPARE(stored("1002"), kept);

        // The add button on the list is used here instead of open_intervention, as a user would
        // after closing the form.
        f_list_interventions->btn_line_add->click();
        QVERIFY(fd()->isVisible());
        QVERIFY(!fd()->edt_numconseiller->isReadOnly());
        QVERIFY(fd()->id().empty());
        for (auto* edit : {fd()->edt_numident, fd()->edt_numcontratsite, fd()->edt_numconseiller})
            QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
        for (auto* memo : {fd()->mmo_type, fd()->mmo_adressesite, fd()->mmo_client, fd()->mmo_installateur,
                           fd()->mmo_conseiller})
            QVERIFY2(memo->toPlainText().isEmpty(), qPrintable(memo->objectName()));
        QCOMPARE(error_texts(), QStringList(4, QString()));
        QCOMPARE(fd()->edt_dt->date(), QDate::currentDate());
        // Fresh hours, on the hour, not the 12:30 to 14:15 displayed last.
        QCOMPARE(fd()->edt_hdeb->time().minute(), 0);
        QCOMPARE(fd()->edt_hdeb->time().hour(), QTime::currentTime().hour());
        // Departure after arrival, so the new form does not open with reversed hours.
        QVERIFY(fd()->edt_hdeb->time() < fd()->edt_hfin->time());
        // 1002's invoice is gone too: no lines and a total of 0,00 € TTC.
        QCOMPARE(f_facture_list->flux()->Count(), 0);
        QCOMPARE(f_facture_list->lbl_facture_total->text(), QString("  0,00 € TTC"));
        QVERIFY(fd()->btn_valider->isVisible());
        QVERIFY(fd()->btn_annuler->isVisible());
        QVERIFY(!fd()->btn_retour->isVisible());
    }

    void leaving_a_number_looks_up_only_a_change_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QStringList>("other_texts");
        QTest::addColumn<QStringList>("unknown_texts");
        QTest::newRow("contract") << "edt_numcontratsite"
                                  << "CT0001"
                                  << QStringList{"150 rue Mercière, 69600 Oullins", "C0001 - Martin Bernard",
                                                 "INST07 - Bâti-Therm"}
                                  << QStringList{"Adresse non identifiée.", "Client inconnu.",
                                                 "Installateur inconnu."};
        QTest::newRow("advisor") << "edt_numconseiller"
                                 << "CONS03" << QStringList{"CONS03 - Jérôme BÉZIER"}
                                 << QStringList{"Conseiller inconnu."};
    }
    void leaving_a_number_looks_up_only_a_change() {
        QFETCH(QString, field);
        QFETCH(QString, other);
        QFETCH(QStringList, other_texts);
        QFETCH(QStringList, unknown_texts);
        open_intervention("edit", "1002");
        // The row names the field by object name; the memos it drives follow from it: three for
        // the contract, one for the advisor.
        auto* edit = fd()->findChild<QLineEdit*>(field);
        const bool contract = edit == fd()->edt_numcontratsite;
        const auto memos =
            contract ? QList<QPlainTextEdit*>{fd()->mmo_adressesite, fd()->mmo_client, fd()->mmo_installateur}
                     : QList<QPlainTextEdit*>{fd()->mmo_conseiller};
        // A sentinel written over the memos: if it is still there after leaving the field, no
        // lookup ran.
        const QStringList untouched(memos.size(), "(pas relu)");
        auto overwrite = [&] {
            for (auto* memo : memos)
                memo->setPlainText(untouched[0]);
        };
        auto shown = [&] {
            QStringList texts;
            for (auto* memo : memos)
                texts << memo->toPlainText();
            return texts;
        };
        // The number as loaded, the reference for deciding whether a later value is a change.
        const QString loaded = edit->text();

        // Entering and leaving without typing is no change, so no lookup.
        overwrite();
        enter(edit);
        leave();
        QCOMPARE(shown(), untouched);

        enter(edit);
        // Spaces around the same number are trimmed on leaving, and the trimmed value equals the
        // loaded one, so it still counts as unchanged.
        edit->setText("  " + loaded + " ");
        leave();
        QCOMPARE(edit->text(), loaded);
        QCOMPARE(shown(), untouched);

        enter(edit);
        edit->selectAll();
        // Letters are upper-cased as they are typed, before the field is left: 'zz9' reads 'ZZ9'
        // at once.
        QTest::keyClicks(edit, "zz9");
        QCOMPARE(edit->text(), QString("ZZ9"));
        leave();
        QCOMPARE(shown(), unknown_texts);

        enter(edit);
        edit->clear();
        // Typed in lower case to check the upper-casing again; leaving then looks the number up
        // and fills the memos with its texts.
        QTest::keyClicks(edit, other.toLower());
        QCOMPARE(edit->text(), other);
        leave();
        QCOMPARE(shown(), other_texts);

        // Emptied after a number: a change too, looked up with the empty number.
        overwrite();
        enter(edit);
        edit->clear();
        leave();
        QCOMPARE(shown(), unknown_texts);
    }

    // keep, an invalid QTime, leaves an hour as loaded; messages lists what recorder().shown must
    // hold, apart from the one warning dialog counted in dialogs.
    void refused_entry_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("contrat");
        QTest::addColumn<QString>("conseiller");
        QTest::addColumn<bool>("empty_invoice");
        QTest::addColumn<QTime>("hdeb");
        QTest::addColumn<QTime>("hfin");
        QTest::addColumn<int>("days_from_today"); // 0: the date the form shows
        QTest::addColumn<QStringList>("errors");  // number, contract, advisor, invoice
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("beside_hours");
        const QTime keep;
        const QString no_number = "Veuilez saisir un numéro d'intervention !";
        const QString no_contract = "Veuilez saisir un numéro de contrat !";
        const QString no_advisor = "Veuilez saisir un numéro de conseiller !";
        const QStringList all_empty = {"Le numéro doit être rempli.", "Le numéro contrat doit être rempli.",
                                       "Le numéro conseiller doit être rempli.",
                                       "La facture doit être renseignée."};
        // All empty in add mode: four error texts, focus on the number, and one message per empty
        // number; the empty invoice gets an error text but no message.
        QTest::newRow("new, all empty") << "add"
                                        << ""
                                        << ""
                                        << "" << true << keep << keep << 0 << all_empty << "edt_numident"
                                        << QStringList{no_number, no_contract, no_advisor} << QString();
        // Reversed hours add 'Heure impossible !' second among the messages and the text beside
        // the hours; tomorrow's date adds nothing, as a date to come is accepted.
        QTest::newRow("new, all empty, hours reversed, tomorrow")
            << "add"
            << ""
            << ""
            << "" << true << QTime(16, 0) << QTime(15, 0) << 1 << all_empty << "edt_numident"
            << QStringList{no_number, "Heure impossible !", no_contract, no_advisor}
            << "L'arrivée suit le départ.";
        // 1001 already exists: only the number is in error, the rest is valid, and no message is
        // shown beside the dialog.
        QTest::newRow("new, number in use")
            << "add"
            << "1001"
            << "CT0001"
            << "CONS03" << false << keep << keep << 0 << QStringList{"Le numéro existe déjà", "", "", ""}
            << "edt_numident" << QStringList() << QString();
        // Unknown numbers get their own texts, not the empty-field ones, and no messages; this row
        // expects the focus on the advisor.
        QTest::newRow("unknown contract and advisor")
            << "edit"
            << ""
            << "ZZ"
            << "ZZ" << false << keep << keep << 0
            << QStringList{"", "numéro de contrat inexistant.", "Aucun conseiller ne porte ce numéro.", ""}
            << "edt_numconseiller" << QStringList() << QString();
        QTest::newRow("empty contract") << "edit"
                                        << ""
                                        << ""
                                        << "CONS03" << false << keep << keep << 0
                                        << QStringList{"", "Le numéro contrat doit être rempli.", "", ""}
                                        << "edt_numcontratsite" << QStringList{no_contract} << QString();
        // Only the invoice is wrong; the focus is expected on the date field.
        QTest::newRow("empty invoice") << "edit"
                                       << ""
                                       << "CT0001"
                                       << "CONS03" << true << keep << keep << 0
                                       << QStringList{"", "", "", "La facture doit être renseignée."}
                                       << "edt_dt" << QStringList() << QString();
        // 10:31 to 10:30: none of the four field error texts, only the hours' own text and
        // message, with the focus on the arrival.
        QTest::newRow("arrival after departure")
            << "edit"
            << ""
            << "CT0001"
            << "CONS03" << false << QTime(10, 31) << QTime(10, 30) << 0 << QStringList(4, QString())
            << "edt_hdeb" << QStringList{"Heure impossible !"} << "L'arrivée suit le départ.";
    }
    void refused_entry() {
        QFETCH(QString, mode);
        QFETCH(QString, numero);
        QFETCH(QString, contrat);
        QFETCH(QString, conseiller);
        QFETCH(bool, empty_invoice);
        QFETCH(QTime, hdeb);
        QFETCH(QTime, hfin);
        QFETCH(int, days_from_today);
        QFETCH(QStringList, errors);
        QFETCH(QString, focus);
        QFETCH(QStringList, messages);
        QFETCH(QString, beside_hours);
        // Every row works on T-DETAIL-2; stored(num) and the total of interventions together show
        // that nothing was written in either mode.
        const std::string num = mine + "2";
        const QString before = stored(num);
        const int count = interventions();

        open_intervention(mode, num);
        if (mode == "add") {
            fd()->edt_numident->setText(numero);
            // Add mode starts with no lines, so a row meant to be otherwise valid needs one; edit
            // mode starts with T-DETAIL-2's three lines.
            if (!empty_invoice)
                f_facture_list->line_add(std::vector<std::string>{"code", "DEP01", "qté", "1"});
        } else if (empty_invoice) {
            // Deletes the first row until none is left, emptying the three loaded lines one at a
            // time.
            while (f_facture_list->flux()->Count() > 0) {
                f_facture_list->sg_liste->setRow(1);
                f_facture_list->btn_line_delete->click();
            }
        }
        fd()->edt_numcontratsite->setText(contrat);
        fd()->edt_numconseiller->setText(conseiller);
        // An invalid QTime or a zero day offset leaves the loaded value in place.
        if (hdeb.isValid()) fd()->edt_hdeb->setTime(hdeb);
        if (hfin.isValid()) fd()->edt_hfin->setTime(hfin);
        if (days_from_today) fd()->edt_dt->setDate(QDate::currentDate().addDays(days_from_today));

        fd()->btn_valider->click();
        QCOMPARE(error_texts(), errors);
        QCOMPARE(fd()->lbl_hdeb_erreur->text(), beside_hours);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // Exactly one warning dialog, its two sentences split by '\r', with only an Ok button.
        QCOMPARE(recorder().dialogs.size(), std::size_t(1));
        const auto& dialog = recorder().dialogs[0];
        QCOMPARE(dialog.title, QString("Erreur enregistrement Intervention"));
        QCOMPARE(dialog.text,
                 QString("La saisie est incorrecte.\rVeuillez corriger la saisie, et validez à nouveau."));
        QCOMPARE(dialog.type, QMessageBox::Warning);
        QCOMPARE(dialog.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(recorder().shown, messages);
        recorder().clear();

        // A refused entry leaves the form open and writes nothing.
        QVERIFY(fd()->isVisible());
        QCOMPARE(stored(num), before);
        QCOMPARE(interventions(), count);
    }

    void a_new_intervention_is_saved() {
        // '1' is not among the fixtures, so this number is free.
        const std::string num = mine + "1";
        open_intervention("add", "");
        const int listed = f_list_interventions->flux()->Count();

        // Typed in lower case with spaces around: upper-cased as typed, the spaces kept until the
        // field is left, then trimmed to T-DETAIL-1.
        QTest::keyClicks(fd()->edt_numident, " t-detail-1 ");
        QCOMPARE(fd()->edt_numident->text(), QString(" T-DETAIL-1 "));
        leave();
        QCOMPARE(fd()->edt_numident->text(), QString::fromStdString(num));
        enter(fd()->edt_numcontratsite);
        QTest::keyClicks(fd()->edt_numcontratsite, "ct0001");
        leave();
        QCOMPARE(fd()->mmo_client->toPlainText(), QString("C0001 - Martin Bernard"));
        enter(fd()->edt_numconseiller);
        QTest::keyClicks(fd()->edt_numconseiller, "cons03");
        leave();
        // Return in the type starts a new line, stored as '\n' inside objet, as the record checked
        // below shows.
        QTest::keyClicks(fd()->mmo_type, "Reglage");
        QTest::keyClick(fd()->mmo_type, Qt::Key_Return);
        QTest::keyClicks(fd()->mmo_type, "bruleur");
        fd()->mmo_type->insertPlainText(" à chaud"); // QTest types ASCII only
        // Equal hours and today's date are no mistake.
        fd()->edt_hdeb->setTime(QTime(10, 0));
        fd()->edt_hfin->setTime(QTime(10, 0));

        // Refused first for want of a line; the error goes once the entry is right.
        fd()->btn_valider->click();
        QCOMPARE(error_texts(), QStringList({"", "", "", "La facture doit être renseignée."}));
        QCOMPARE(recorder().dialogs.size(), std::size_t(1));
        recorder().clear();
        // Quantities are typed with a comma: '2,5' is stored as 2.50, and an empty quantity as
        // 1.00; 145.00 for 2.5 means 58.00 a unit of MO01.
        add_service("MO01", "2,5");
        add_service("DEP01", "");
        fd()->btn_valider->click();

        QVERIFY(recorder().dialogs.empty());
        QVERIFY(!fd()->isVisible());
        QCOMPARE(error_texts(), QStringList(4, QString()));
        // Equal arrival and departure at 10:00 are saved as they are, with today's date.
        QCOMPARE(record(num), QString("T-DETAIL-1|%1|10:00|10:00|Reglage\nbruleur à chaud|CT0001|CONS03")
                                  .arg(day(QDate::currentDate())));
        QCOMPARE(lines(num), QString("MO01 2.50 145.00;DEP01 1.00 95.00"));

        // The new intervention is added to the list in place, shown on its last page and selected
        // in the grid's last row.
        QCOMPARE(f_list_interventions->flux()->Count(), listed + 1);
        QCOMPARE(f_list_interventions->page(), f_list_interventions->pages());
        const int row = f_list_interventions->sg_liste->Row();
        QCOMPARE(row, f_list_interventions->sg_liste->RowCount() - 1);
        QCOMPARE(list_line(row), expected_line(num));
    }

    void an_intervention_is_updated() {
        const std::string num = mine + "2";
        // CT0001's search includes T-DETAIL-2, whose contract is CT0001 before this test changes
        // it.
        show_list(modele.intervention_liste_contratsite("CT0001"));
        const int row = row_of(QString::fromStdString(num));
        QVERIFY(row > 0);
        // Every other row's line is kept, with an empty placeholder at the edited row so that
        // others[r - 1] matches grid row r.
        QStringList others;
        for (int r = 1; r < f_list_interventions->sg_liste->RowCount(); ++r)
            others << (r == row ? QString() : list_line(r));
        const int listed = f_list_interventions->flux()->Count();
        f_list_interventions->sg_liste->setRow(row);
        f_list_interventions->btn_line_edit->click();

        fd()->edt_dt->setDate(QDate(2017, 5, 2));
        fd()->edt_hdeb->setTime(QTime(8, 15));
        fd()->edt_hfin->setTime(QTime(11, 45));
        fd()->mmo_type->selectAll();
        QTest::keyClicks(fd()->mmo_type, "Fuite reprise");
        enter(fd()->edt_numcontratsite);
        fd()->edt_numcontratsite->selectAll();
        QTest::keyClicks(fd()->edt_numcontratsite, "ct0002");
        enter(fd()->edt_numconseiller);
        fd()->edt_numconseiller->selectAll();
        QTest::keyClicks(fd()->edt_numconseiller, "cons04");
        leave();
        // Lines: MO01 2,5 -> 3; DEP05 removed; PIE05 kept; PIE01 added.
        f_facture_list->sg_liste->setRow(1);
        f_facture_list->btn_line_edit->click();
        // MO01 at 3 gives 174.00, the same 58.00 a unit as 145.00 for 2.5.
        f_facture_ajout->mskedt_prest_qte->setText("3");
        f_facture_ajout->btn_prest_valider->click();
        // DEP05 is still the second row after the edit; deleting it leaves PIE05, whose 119.70 for
        // 3 is 39.90 a unit.
        f_facture_list->sg_liste->setRow(2);
        f_facture_list->btn_line_delete->click();
        // The stored 35.63 for 1.25 is rounded to cents: 35.63 / 1.25 is 28.504, which no
        // whole-cent price gives exactly.
        add_service("PIE01", "1,25");
        fd()->btn_valider->click();

        QVERIFY(recorder().dialogs.empty());
        QVERIFY(!fd()->isVisible());
        QCOMPARE(record(num), QString("T-DETAIL-2|02/05/2017|08:15|11:45|Fuite reprise|CT0002|CONS04"));
        QCOMPARE(lines(num), QString("MO01 3.00 174.00;PIE05 3.00 119.70;PIE01 1.25 35.63"));

        // The line is replaced where it stood, though it no longer belongs to the search.
        QCOMPARE(f_list_interventions->flux()->Count(), listed);
        // Each other row must read exactly as before, so the save refreshed only the edited line.
        for (int r = 1; r < f_list_interventions->sg_liste->RowCount(); ++r)
            QCOMPARE(list_line(r), r == row ? expected_line(num) : others[r - 1]);
    }

    // The selection panel stays usable while the form is open: a search there, or the list drawn again by
    // the menu, must not make the save of the intervention fail or refresh another line.
    void saving_after_the_list_changed_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("other search, line not in it") << "search elsewhere";
        QTest::newRow("other search, line on its second page") << "search all";
        QTest::newRow("list drawn again by the menu") << "menu";
    }
    void saving_after_the_list_changed() {
        QFETCH(QString, change);
        const std::string num = mine + "2";
        open_intervention("edit", num);
        // The menu leaves an unchanged form open (a changed one, it asks about first).
        if (change == "menu") choose_interventions();
        mine_type_typed("Controle apres recherche");
        if (change != "menu") {
            // Replaces the list under the open form: CT0001's search holds T-DETAIL-2 on its
            // second page, which the last-page button shows; the search for 1001 leaves it out
            // altogether.
            show_list(change == "search all" ? modele.intervention_liste_contratsite("CT0001")
                                             : modele.intervention_liste_num("1001"));
            if (change == "search all") f_list_interventions->btn_page_last->click();
        }
        fd()->btn_valider->click();
        QVERIFY(recorder().dialogs.empty());
        // The joined messages are printed on failure, to show which one appeared.
        QVERIFY2(recorder().shown.isEmpty(), qPrintable(recorder().shown.join("; ")));
        QVERIFY(!fd()->isVisible());
        QVERIFY(record(num).contains("Controle apres recherche"));
        // row_of looks only at the page now shown: -1 when the intervention is not in the current
        // search.
        const int row = row_of(QString::fromStdString(num));
        if (change == "search elsewhere") {
            QCOMPARE(row, -1);
            QCOMPARE(list_line(1), expected_line("1001"));
        } else {
            QVERIFY(row > 0);
            QCOMPARE(f_list_interventions->sg_liste->Row(), row);
            QCOMPARE(list_line(row), expected_line(num));
        }
    }

    // Tab in the type goes on to the next field; the type keeps no tab character.
    void tab_leaves_the_type() {
        open_intervention("edit", mine + "2");
        enter(fd()->mmo_type);
        fd()->mmo_type->selectAll();
        // The whole type is replaced by 'Z', so a kept tab would show in the text.
        QTest::keyClicks(fd()->mmo_type, "Z");
        QTest::keyClick(fd()->mmo_type, Qt::Key_Tab);
        QCOMPARE(fd()->mmo_type->toPlainText(), QString("Z"));
        QVERIFY(QApplication::focusWidget() != fd()->mmo_type);
    }

    // A time typed over the one shown is taken whole, or refused with a message; never half of it. Tab
    // leaves an hour field at once: one stop per field.
    void a_typed_time_is_taken_whole_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved"); // the arrival stored; empty: refused
        QTest::newRow("colon") << "14:15"
                               << "14:15";
        QTest::newRow("digits") << "1415"
                                << "14:15";
        QTest::newRow("h") << "7h05"
                           << "07:05";
        QTest::newRow("no such hour") << "25:00"
                                      << "";
        QTest::newRow("one-digit minutes") << "9:5"
                                           << "";
    }
    void a_typed_time_is_taken_whole() {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        const std::string num = mine + "2";
        open_intervention("edit", num);
        // A departure of 18:00 lies after every accepted arrival, so no hours error can refuse the
        // save.
        fd()->edt_hfin->setTime(QTime(18, 0));
        enter(fd()->edt_hdeb);
        QTest::keyClicks(fd()->edt_hdeb, typed);
        QTest::keyClick(fd()->edt_hdeb, Qt::Key_Tab);
        if (saved.isEmpty()) {
            QCOMPARE(recorder().shown.size(), 1);
            // The message quotes the text exactly as typed between « and ».
            QCOMPARE(recorder().shown[0], "« " + typed +
                                              " » n'est pas une heure : saisissez les heures et les minutes, "
                                              "par exemple 14:15 ou 14h15.");
            recorder().clear();
            // Refused: the field shows 09:00 again, not any part of the typed text.
            QCOMPARE(fd()->edt_hdeb->time(), QTime(9, 0));
            QCOMPARE(fd()->edt_hdeb->text(), QString("09:00"));
            return;
        }
        // Tab went from the arrival straight to the departure, with no stop on the minutes.
        QCOMPARE(QApplication::focusWidget(), fd()->edt_hfin);
        // Over the departure, then Tab to the type: no stop on the minutes.
        QTest::keyClicks(fd()->edt_hfin, "1630");
        QTest::keyClick(fd()->edt_hfin, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), fd()->mmo_type);
        fd()->btn_valider->click();
        QVERIFY(!fd()->isVisible());
        // The arrival sits between the date and the departure in record, so '|07:05|16:30|' pins
        // both hours.
        QVERIFY2(record(num).contains("|" + saved + "|16:30|"), qPrintable(record(num)));
    }

    // Enter validates the form, Escape gives it up; in a read-only display either goes back to the list.
    void enter_validates_and_escape_cancels_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("key");
        QTest::newRow("edit, Enter") << "edit" << int(Qt::Key_Return);
        QTest::newRow("edit, keypad Enter") << "edit" << int(Qt::Key_Enter);
        QTest::newRow("edit, Escape") << "edit" << int(Qt::Key_Escape);
        QTest::newRow("detail, Enter") << "detail" << int(Qt::Key_Return);
        QTest::newRow("detail, Escape") << "detail" << int(Qt::Key_Escape);
    }
    void enter_validates_and_escape_cancels() {
        QFETCH(QString, mode);
        QFETCH(int, key);
        const std::string num = mine + "2";
        const QString before = record(num);
        open_intervention(mode, num);
        if (mode == "edit") {
            enter(fd()->edt_numconseiller);
            fd()->edt_numconseiller->selectAll();
            QTest::keyClicks(fd()->edt_numconseiller, "cons04");
        } else {
            enter(fd()->btn_retour);
        }
        // The key goes to whatever holds the focus: the advisor field in edit, the back button in
        // detail.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(!fd()->isVisible());
        // Only Enter or keypad Enter in edit saves, changing the advisor from CONS03 to CONS04;
        // every other case leaves the record as it was.
        QCOMPARE(record(num), mode == "edit" && key != Qt::Key_Escape
                                  ? QString(before).replace("|CONS03", "|CONS04")
                                  : before);
    }

    // An error stays beside its field only while it holds: correcting the field takes it away at once.
    void a_corrected_field_loses_its_error() {
        open_intervention("add");
        // Arrival after departure and every number empty, so all five error texts appear.
        fd()->edt_hdeb->setTime(QTime(11, 0));
        fd()->edt_hfin->setTime(QTime(10, 0));
        fd()->btn_valider->click();
        recorder().clear();
        QVERIFY(!fd()->lbl_numcontratsite_erreur->text().isEmpty());
        QVERIFY(!fd()->lbl_numconseiller_erreur->text().isEmpty());
        QVERIFY(!fd()->lbl_numident_erreur->text().isEmpty());
        QVERIFY(!fd()->lbl_hdeb_erreur->text().isEmpty());
        QVERIFY(!fd()->lbl_facture_erreur->text().isEmpty());

        enter(fd()->edt_numcontratsite);
        // Typing alone, without leaving the field, clears the contract's error.
        QTest::keyClicks(fd()->edt_numcontratsite, "CT0001");
        QCOMPARE(fd()->lbl_numcontratsite_erreur->text(), QString());
        QVERIFY(!fd()->lbl_numconseiller_erreur->text().isEmpty()); // not corrected yet

        fd()->edt_hfin->setTime(QTime(10, 30)); // still before the arrival
        QVERIFY(!fd()->lbl_hdeb_erreur->text().isEmpty());
        // 12:00 is after the 11:00 arrival, so the hours error goes.
        fd()->edt_hfin->setTime(QTime(12, 0));
        QCOMPARE(fd()->lbl_hdeb_erreur->text(), QString());

        add_service("MO01", "1");
        QCOMPARE(fd()->lbl_facture_erreur->text(), QString());
        fd()->btn_annuler->click();
    }

    // A date outside the contract's period is saved only once the clerk confirms it.
    void a_date_outside_the_contract_asks_first_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("confirmed") << int(QMessageBox::Yes);
        QTest::newRow("not confirmed") << int(QMessageBox::No);
    }
    void a_date_outside_the_contract_asks_first() {
        QFETCH(int, answer);
        const std::string num = mine + "2";
        const QString before = record(num);
        open_intervention("edit", num);
        enter(fd()->edt_dt);
        // Typed over the date shown; 01/01/2012 comes before CT0001's start.
        QTest::keyClicks(fd()->edt_dt, "01/01/2012"); // CT0001 starts on 08/02/2013
        // Queued before the click, so the question is answered from here.
        recorder().answers.push_back(QMessageBox::StandardButton(answer));
        fd()->btn_valider->click();
        QCOMPARE(recorder().dialogs.size(), std::size_t(1));
        QCOMPARE(recorder().dialogs[0].title, QString("Intervention hors contrat"));
        QCOMPARE(recorder().dialogs[0].text,
                 QString("L'intervention est datée du 01/01/2012, en dehors de la période du contrat CT0001 "
                         "(à partir du 08/02/2013).\rEnregistrer quand même ?"));
        const bool saved = answer == QMessageBox::Yes;
        QCOMPARE(fd()->isVisible(), !saved);
        // T-DETAIL-2 was made on 2015-06-01, so only its date changes, from 01/06/2015 to
        // 01/01/2012.
        QCOMPARE(record(num), saved ? QString(before).replace("01/06/2015", "01/01/2012") : before);
        // Hides the form the No answer left open.
        fd()->hide();
    }

    // Enter or a double-click on a line of the list opens it; Tab leaves the invoice grid.
    void opening_a_line_by_the_keyboard_or_a_double_click() {
        show_list(modele.intervention_liste_num(mine + "2"));
        activate();
        enter(f_list_interventions->sg_liste);
        f_list_interventions->sg_liste->setRow(1);
        // Return on the selected row opens it read-only, as the detail title shows.
        QTest::keyClick(f_list_interventions->sg_liste, Qt::Key_Return);
        QVERIFY(fd()->isVisible());
        QCOMPARE(fd()->pnl_titre->Caption(), QString("Détail d'une infraction"));
        QCOMPARE(fd()->edt_numident->text(), QString::fromStdString(mine + "2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!fd()->isVisible());

        auto* grid = f_list_interventions->sg_liste;
        // Centre of column 2 of the model's first row; a click there, then a double-click, opens
        // the same intervention again.
        const QRect cell = grid->visualRect(grid->model()->index(0, 2));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(fd()->isVisible());
        QCOMPARE(fd()->edt_numident->text(), QString::fromStdString(mine + "2"));

        fd()->hide();
        open_intervention("edit", mine + "2");
        enter(f_facture_list->sg_liste);
        // Tab takes the focus out of the grid but keeps it inside the invoice list.
        QTest::keyClick(f_facture_list->sg_liste, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != f_facture_list->sg_liste);
        QVERIFY(f_facture_list->isAncestorOf(QApplication::focusWidget()));
        fd()->btn_annuler->click();
    }

    // The date of the intervention typed whole over the one shown.
    // A date to come is a visit planned: saved like any other, with no warning.
    void a_typed_date_is_saved_data() {
        QTest::addColumn<QDate>("date");
        QTest::newRow("past") << QDate(2015, 12, 31);
        QTest::newRow("to come") << QDate::currentDate().addMonths(2);
    }
    void a_typed_date_is_saved() {
        QFETCH(QDate, date);
        const std::string num = mine + "2";
        open_intervention("edit", num);
        enter(fd()->edt_dt);
        // Only the digits are typed, as 31122015 for 31/12/2015.
        QTest::keyClicks(fd()->edt_dt, date.toString("ddMMyyyy"));
        fd()->btn_valider->click();
        // No question about the contract and no message, even for a date two months ahead.
        QVERIFY(recorder().dialogs.empty());
        QCOMPARE(recorder().shown, QStringList());
        QVERIFY(record(num).contains("|" + date.toString("dd/MM/yyyy") + "|"));
    }

    void every_line_of_a_long_invoice_is_written() {
        const std::string num = mine + "3";
        const QString before = lines(num);
        open_intervention("edit", num);
        QCOMPARE(f_facture_list->flux()->Count(), 22);
        // A 23rd line, past the first page of the invoice list; the save must still write every
        // line.
        add_service("PIE10", "4");
        QVERIFY(f_facture_list->page() > 1);
        fd()->btn_valider->click();
        QVERIFY(!fd()->isVisible());
        // Earlier lines unchanged and in their order, then PIE10: 4 at 32.00 gives 128.00.
        QCOMPARE(lines(num), before + ";PIE10 4.00 128.00");
    }

    void a_failure_while_saving_writes_nothing_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("new") << "add";
        QTest::newRow("existing") << "edit";
    }
    void a_failure_while_saving_writes_nothing() {
        QFETCH(QString, mode);
        // '7' is not a fixture, so in add mode stored(num) starts as '#' and must stay so.
        const std::string num = mine + (mode == "add" ? "7" : "2");
        const QString before = stored(num);
        const int count = interventions();
        open_intervention(mode, num);
        const int listed = f_list_interventions->flux()->Count();
        // The list's current row and its line, to show the failed save refreshes nothing there.
        const int row = f_list_interventions->sg_liste->Row();
        const QString line = list_line(row);
        if (mode == "add") {
            fd()->edt_numident->setText(QString::fromStdString(num));
            f_facture_list->line_add(std::vector<std::string>{"code", "DEP01", "qté", "1"});
        }
        fd()->edt_numcontratsite->setText("CT0002");
        fd()->edt_numconseiller->setText("CONS04");
        fd()->mmo_type->setPlainText("Ne sera pas enregistré");
        // A service the server does not know, after good ones: the server refuses it mid-save.
        f_facture_list->line_add(std::vector<std::string>{"code", "ZZ-INCONNU", "qté", "1"});
        // Counted with the bad line, which must still be in the invoice after the failure.
        const int invoice_lines = f_facture_list->flux()->Count();
        fd()->btn_valider->click();

        // One message naming the unknown code, and no warning dialog.
        QCOMPARE(recorder().shown, QStringList{"Prestation inconnue : « ZZ-INCONNU »."});
        recorder().clear();
        QVERIFY(recorder().dialogs.empty());
        // Nothing stored, not the intervention nor the good lines written before the bad one.
        QCOMPARE(stored(num), before);
        QCOMPARE(interventions(), count);
        // Open, as typed: the user may correct and try again.
        QVERIFY(fd()->isVisible());
        QCOMPARE(fd()->edt_numcontratsite->text(), QString("CT0002"));
        QCOMPARE(fd()->mmo_type->toPlainText(), QString("Ne sera pas enregistré"));
        QCOMPARE(f_facture_list->flux()->Count(), invoice_lines);
        QCOMPARE(f_list_interventions->flux()->Count(), listed);
        QCOMPARE(list_line(row), line);
    }

    void a_number_taken_meanwhile_is_refused_by_the_server() {
        const std::string num = mine + "4";
        open_intervention("add", "");
        const int listed = f_list_interventions->flux()->Count();
        fd()->edt_numident->setText(QString::fromStdString(num));
        fd()->edt_numcontratsite->setText("CT0001");
        fd()->edt_numconseiller->setText("CONS03");
        f_facture_list->line_add(std::vector<std::string>{"code", "DEP01", "qté", "1"});

        // Another user saves the same number once the form has found it free (its check empties the
        // number's error text), just before the form's own insert reaches the server.
        bool rival_saved = false;
        // Set to a non-empty text, so an empty label later can only mean the form's own number
        // check ran and found the number free.
        fd()->lbl_numident_erreur->setText("(pas encore vérifié)");
        // Called as the model turns busy or idle; the rival is saved once, at the first busy
        // moment after that check.
        modele.set_busy_indicator([&](bool busy) {
            if (!busy || rival_saved || !fd()->lbl_numident_erreur->text().isEmpty()) return;
            rival_saved = true;
            ::insert_intervention({.num = num,
                                   .date = "2016-01-04",
                                   .objet = "Saisie concurrente",
                                   .contrat = "CT0002",
                                   .conseiller = "CONS04",
                                   .arrivee = "08:00:00",
                                   .depart = "09:00:00"});
        });
        fd()->btn_valider->click();
        // Unset at once, so no later call to the server saves another rival.
        modele.set_busy_indicator({});
        QVERIFY(rival_saved);

        QCOMPARE(recorder().shown, QStringList{"Le numéro d'intervention existe déjà."});
        recorder().clear();
        // Only the rival's row, with no lines after '#': none of the form's data reached the
        // server.
        QCOMPARE(stored(num), QString("T-DETAIL-4|04/01/2016|08:00|09:00|Saisie concurrente|CT0002|CONS04#"));
        QVERIFY(fd()->isVisible());
        QCOMPARE(f_list_interventions->flux()->Count(), listed);
    }

    void delete_asks_first() {
        const std::string num = mine + "6";
        const QString qnum = QString::fromStdString(num);
        show_list(modele.intervention_liste_contratsite("CT0001"));
        const int listed = f_list_interventions->flux()->Count();
        const int row = row_of(qnum);
        QVERIFY(row > 0);
        f_list_interventions->sg_liste->setRow(row);
        const QString before = stored(num);
        // The form's number before deleting, to show the delete leaves the form as it was.
        const QString form_number = fd()->edt_numident->text();

        // No is answered first: nothing deleted, and the line still at the same row.
        recorder().answers.push_back(QMessageBox::No);
        f_list_interventions->btn_line_delete->click();
        QCOMPARE(recorder().dialogs.size(), std::size_t(1));
        const auto& dialog = recorder().dialogs[0];
        QCOMPARE(dialog.title, QString("Demande de confirmation"));
        QCOMPARE(dialog.text, "Confirmez-vous la suppression de l'intervention n°" + qnum);
        QCOMPARE(dialog.type, QMessageBox::Question);
        QCOMPARE(dialog.buttons, QMessageBox::Yes | QMessageBox::No);
        // No is the default button, so Enter alone would not delete.
        QCOMPARE(dialog.default_button, QMessageBox::No);
        QCOMPARE(stored(num), before);
        QCOMPARE(f_list_interventions->flux()->Count(), listed);
        QCOMPARE(row_of(qnum), row);

        recorder().clear();
        // Yes deletes the intervention together with its lines, and its line leaves the list.
        recorder().answers.push_back(QMessageBox::Yes);
        f_list_interventions->btn_line_delete->click();
        QCOMPARE(recorder().dialogs.size(), std::size_t(1));
        QCOMPARE(stored(num), QString("#"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM ligne_facture WHERE num_interv = '" + num + "'"), QString("0"));
        QCOMPARE(f_list_interventions->flux()->Count(), listed - 1);
        QCOMPARE(row_of(qnum), -1);
        // Deleting never shows nor changes the form.
        QVERIFY(!fd()->isVisible());
        QCOMPARE(fd()->edt_numident->text(), form_number);
    }

    void an_intervention_deleted_meanwhile_is_not_shown_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("detail") << "detail";
        QTest::newRow("edit") << "edit";
    }
    void an_intervention_deleted_meanwhile_is_not_shown() {
        QFETCH(QString, mode);
        const std::string num = mine + "5";
        show_list(modele.intervention_liste_num(num));
        f_list_interventions->sg_liste->setRow(1);
        // Removed in the database only; the list still shows it, selected in row 1.
        remove_interventions(num);

        list_button(mode)->click();
        QCOMPARE(recorder().shown,
                 QStringList{"L'intervention n°T-DETAIL-5 n'existe plus : elle a sans doute été "
                             "supprimée par un autre utilisateur."});
        recorder().clear();
        QVERIFY(!fd()->isVisible());
        QVERIFY(f_list_interventions->isVisible());
    }

    // « Historique »: who changed the intervention and how, newest first; a new intervention has none yet.
    void history_of_the_intervention() {
        const std::string num = mine + "H";
        ::insert_intervention({.num = num, .date = "2016-05-02", .objet = "Fuite"});
        // The update comes after the insert, so the history holds a creation and then a
        // modification, newest first.
        admin().run("UPDATE intervention SET objet = 'Fuite d''eau' WHERE num_interv = " + sql_text(num));
        open_intervention("detail", num);
        QVERIFY(fd()->btn_historique->isVisible());
        fd()->btn_historique->click();
        QCOMPARE(recorder().tables.size(), std::size_t(1));
        // Column 1 must be the same non-empty value in both rows, as both changes come from the
        // same user; column 2 is the kind of change and column 3 its detail.
        const auto& rows = recorder().tables.front().rows;
        QCOMPARE(rows.size(), std::size_t(2));
        // Both written by the test, as the server's administrator.
        QCOMPARE(rows[0][2], QString("modification"));
        QCOMPARE(rows[0][3], QString("objet : Fuite → Fuite d'eau"));
        QCOMPARE(rows[1][2], QString("création"));
        QVERIFY(rows[0][1] == rows[1][1] && !rows[0][1].isEmpty());
        recorder().clear();
        // A new intervention has no history, so the button is hidden.
        open_intervention("add");
        QVERIFY(!fd()->btn_historique->isVisible());
    }
};

GESTINTERV_GUI_TEST_MAIN(TestDetailInterventions)
#include "test_detail_interventions.moc"
