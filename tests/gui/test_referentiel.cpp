/*
 * Drives the screens for clients, sites, contracts, advisors, installers and services through
 * their menus, search panels and record forms, and checks what reaches the database with admin()
 * queries. Helpers in the anonymous namespace map a kind name to its screens and its menu action,
 * type entries as a user would, search by number and read grid rows. Every slot starts with an
 * empty recorder, and the records the slots make use the prefixes C9, S9, CT9, CONS9, INST9 and
 * ZZ, which remove_test_records deletes before the first slot and after the last. Slots that
 * change seeded records put them back by SQL at their end.
 */
#include "admin_connection.h"
#include "clipping.h"
#include "controls.h"
#include "detail_interventions.h"
#include "facture_ajout.h"
#include "facture_list.h"
#include "gabarit.h"
#include "gui_fixture.h"
#include "list_interventions.h"
#include "modele.h"
#include "referentiels.h"
#include "select_contrat.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// Maps a kind name to its screens; any name other than the five tested ones falls through to the
// services screens.
TEcransReferentiel& ecrans_named(const QString& kind) {
    if (kind == "clients") return ecrans_clients;
    if (kind == "sites") return ecrans_sites;
    if (kind == "contrats") return ecrans_contrats;
    if (kind == "conseillers") return ecrans_conseillers;
    if (kind == "installateurs") return ecrans_installateurs;
    return ecrans_prestations;
}

// Maps a kind name to the menu action that opens it; an unknown name gives the services item,
// matching ecrans_named.
QAction* item_named(const QString& kind) {
    if (kind == "clients") return f_gabarit->item_clients;
    if (kind == "sites") return f_gabarit->item_sites;
    if (kind == "contrats") return f_gabarit->item_liste_contrats;
    if (kind == "conseillers") return f_gabarit->item_conseillers;
    if (kind == "installateurs") return f_gabarit->item_installateurs;
    return f_gabarit->item_prestations;
}

// Types "key=value" entries into the form's fields, as the user would.
void fill(Tf_fiche_referentiel* fiche, const QStringList& entries) {
    // The window is activated first, so the focus moves made below reach the form's fields.
    activate();
    for (const auto& entry : entries) {
        const auto at = entry.indexOf('=');
        // The key is the text before the first '='. A key the form does not have fails the test
        // with the whole entry shown.
        auto* champ = fiche->champ(entry.left(at).toStdString());
        QVERIFY2(champ, qPrintable(entry));
        const QString value = entry.mid(at + 1);
        // A check box is checked only by "1"; any other value, "0" included, unchecks it.
        if (champ->chk) {
            champ->chk->setChecked(value == "1");
        } else if (champ->cbo) {
            // A choice is given by the value saved, whatever the list shows of it.
            QVERIFY2(champ->cbo->findData(value) >= 0, qPrintable(entry));
            champ->cbo->setCurrentIndex(champ->cbo->findData(value));
        } else {
            // A text field is emptied by selecting all and pressing Delete before the value is
            // inserted, so an entry such as "date_fin=" simply clears the field.
            champ->edt->setFocus();
            champ->edt->selectAll();
            QTest::keyClick(champ->edt, Qt::Key_Delete);
            champ->edt->insert(value);      // as typed, accents included
            fiche->btn_valider->setFocus(); // leaving the field looks its number up
        }
    }
}

// Searches one record by number in the kind's search panel.
void search(TEcransReferentiel& e, const QString& num) {
    // Name and town are cleared so that only the number filters. An empty number is how the slots
    // list a whole kind before counting it.
    e.selection->edt_num->setText(num);
    e.selection->edt_nom->clear();
    e.selection->edt_ville->clear();
    e.selection->btn_rechercher->click();
}

QStringList row(Tf_liste_referentiel* liste, int r) {
    // Collects the texts of row r across every column, so index c of the result is column c of the
    // grid.
    QStringList cells;
    for (int c = 0; c < liste->sg_liste->ColCount(); ++c)
        cells << liste->sg_liste->Cells(c, r);
    return cells;
}

int count(const std::string& sql) {
    // The scalar comes back as text; std::stoi throws if it is not a number, which ends the test.
    return std::stoi(admin().scalar(sql));
}

} // namespace

class TestReferentiel : public QObject {
    Q_OBJECT

    void remove_test_records() {
        // Rows that point at others go first: invoice lines joined to their intervention, then
        // interventions and contracts by contract number, then clients, sites, advisors,
        // installers and services by their test prefixes.
        for (const char* sql :
             {"DELETE lf FROM ligne_facture lf JOIN intervention i ON i.num_interv = lf.num_interv "
              "WHERE i.num_contrat LIKE 'CT9%'",
              "DELETE FROM intervention WHERE num_contrat LIKE 'CT9%'",
              "DELETE FROM contrat WHERE num_contrat LIKE 'CT9%'",
              "DELETE FROM client WHERE num_cl LIKE 'C9%'", "DELETE FROM site WHERE num_site LIKE 'S9%'",
              "DELETE FROM conseiller WHERE num_cons LIKE 'CONS9%'",
              "DELETE FROM installateur WHERE num_inst LIKE 'INST9%'",
              "DELETE FROM prestation WHERE code_prest LIKE 'ZZ%'"})
            admin().run(sql);
    }

private slots:
    void initTestCase() {
        // The slots write to the database, so the case needs the test server; the cleanup below
        // runs only if the server is still up.
        REQUIRE_TEST_SERVER();
        start_application();
        remove_test_records();
    }

    void cleanupTestCase() {
        if (test_server_running()) remove_test_records();
    }

    // Each slot starts with no recorded dialogs or messages and no queued answers.
    void init() { recorder().clear(); }

    // An error goes once its field is corrected; Escape gives the record up, Enter validates it.
    void the_keys_and_errors_of_a_record() {
        auto& e = ecrans_clients;
        f_gabarit->mnu_item_Click(f_gabarit->item_clients);
        e.liste->btn_line_add->click();
        activate();
        // On an empty form, validation stops at the number, which is the first faulty field, so
        // only that field's error label is checked.
        e.fiche->btn_valider->click(); // refused at its first faulty field, the number
        recorder().clear();
        auto* num = e.fiche->champ("num_cl");
        QVERIFY(!num->lbl_erreur->text().isEmpty());
        // Typing into the faulty field clears its error at once. Escape then closes the form
        // without saving, as the zero count shows.
        enter(num->edt);
        QTest::keyClicks(num->edt, "C9KEY");
        QCOMPARE(num->lbl_erreur->text(), QString());
        QTest::keyClick(num->edt, Qt::Key_Escape);
        QVERIFY(!e.fiche->isVisible());
        QCOMPARE(count("SELECT COUNT(*) FROM client WHERE num_cl = 'C9KEY'"), 0);

        e.liste->btn_line_add->click();
        fill(e.fiche, {"num_cl=C9KEY", "nom_cl=Durand"});
        enter(e.fiche->champ("nom_cl")->edt);
        // Return in the last filled field validates the form; no dialog and a count of one show
        // that the record was saved.
        QTest::keyClick(e.fiche->champ("nom_cl")->edt, Qt::Key_Return);
        QVERIFY(!e.fiche->isVisible());
        QVERIFY(recorder().dialogs.empty());
        QCOMPARE(count("SELECT COUNT(*) FROM client WHERE num_cl = 'C9KEY'"), 1);

        // Enter on a line of the list opens it for reading; Escape goes back.
        search(e, "C9KEY");
        enter(e.liste->sg_liste);
        // Row 1 is the first record of the list, as the comparison with the record's number shows.
        e.liste->sg_liste->setRow(1);
        QTest::keyClick(e.liste->sg_liste, Qt::Key_Return);
        QVERIFY(e.fiche->isVisible());
        QVERIFY(e.fiche->btn_retour->isVisible());
        QCOMPARE(e.fiche->champs().front().edt->text(), QString("C9KEY"));
        // Escape is sent to whichever widget has the focus in the opened form, and that is enough
        // to close it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!e.fiche->isVisible());
    }

    void the_menus_open_each_kind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("breadcrumb");
        QTest::addColumn<QString>("first");
        // Each row gives a kind, the breadcrumb its menu path shows, and the number expected on
        // the first line of its full list.
        QTest::newRow("clients") << "clients"
                                 << " >Contrats >Clients"
                                 << "C0001";
        QTest::newRow("sites") << "sites"
                               << " >Contrats >Sites"
                               << "S0001";
        QTest::newRow("contracts") << "contrats"
                                   << " >Contrats >Liste des contrats"
                                   << "CT0001";
        QTest::newRow("advisors") << "conseillers"
                                  << " >Intervenants >Conseillers"
                                  << "CONS01";
        QTest::newRow("installers") << "installateurs"
                                    << " >Intervenants >Installateurs"
                                    << "INST01";
        QTest::newRow("services") << "prestations"
                                  << " >Prestations"
                                  << "DEP01";
    }
    void the_menus_open_each_kind() {
        QFETCH(QString, kind);
        QFETCH(QString, breadcrumb);
        QFETCH(QString, first);
        auto& e = ecrans_named(kind);
        // The menu action must show the kind's search panel and list, hide the interventions list
        // and set the breadcrumb of that menu path.
        item_named(kind)->trigger();
        QCOMPARE(f_gabarit->pnl_ariane->Caption(), breadcrumb);
        QVERIFY(e.selection->isVisible());
        QVERIFY(e.liste->isVisible());
        QVERIFY(!f_list_interventions->isVisible());
        search(e, "");
        // The full list must hold more than one record, and its first line must show the row's
        // expected number, e.g. C0001 for clients.
        QVERIFY(e.liste->flux()->Count() > 1);
        QCOMPARE(e.liste->sg_liste->Cells(0, 1), first);
        // Back to the interventions: their screens, none of these.
        f_gabarit->item_interventions->trigger();
        QVERIFY(!e.liste->isVisible());
        QVERIFY(!e.selection->isVisible());
        QVERIFY(f_select_contrat->isVisible());
    }

    // Each kind's list, record and refusals show their texts whole (run at 100 % and 150 % by the readable
    // texts' test command line: QT_SCALE_FACTOR).
    void every_text_is_shown_whole_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind :
             {"clients", "sites", "contrats", "conseillers", "installateurs", "prestations"})
            QTest::newRow(kind) << kind;
    }
    // Three states are measured: the list, an existing record opened for editing from row 2, and
    // an empty new record refused on validation. Their clipped texts are gathered and reported
    // only at the end, after the form is closed and the recorder emptied, so a failure leaves
    // nothing open for the next row.
    void every_text_is_shown_whole() {
        QFETCH(QString, kind);
        auto& e = ecrans_named(kind);
        item_named(kind)->trigger();
        search(e, "");
        QCoreApplication::processEvents();
        QStringList clipped = clipped_texts(f_gabarit);
        e.liste->sg_liste->setRow(2);
        e.liste->btn_line_edit->click();
        QCoreApplication::processEvents();
        clipped += clipped_texts(f_gabarit);
        e.fiche->btn_annuler->click();
        e.liste->btn_line_add->click();
        e.fiche->btn_valider->click(); // every required field refused
        QCoreApplication::processEvents();
        clipped += clipped_texts(f_gabarit);
        e.fiche->btn_annuler->click();
        recorder().clear();
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("\n")));
    }

    void searching_combines_the_criteria() {
        auto& e = ecrans_clients;
        f_gabarit->item_clients->trigger();
        e.selection->edt_num->clear();
        e.selection->edt_nom->setText("helene"); // accents and letter case aside
        e.selection->btn_rechercher->click();
        const int by_name = e.liste->flux()->Count();
        QVERIFY(by_name >= 1);
        // Only the first 20 matches are checked; each must hold the accented name in column 1.
        for (int r = 1; r <= std::min(by_name, 20); ++r)
            QVERIFY(e.liste->sg_liste->Cells(1, r).contains("Hélène", Qt::CaseInsensitive));
        // Adding a town that no record has must empty the list, which shows the criteria narrow
        // the search together rather than widen it.
        e.selection->edt_ville->setText("zzz-nulle-part");
        e.selection->btn_rechercher->click();
        QCOMPARE(e.liste->flux()->Count(), 0);
    }

    // Each kind: a record added, changed, refused, then deleted; and a record in use that is not deleted.
    void each_kind_is_managed_on_its_screens_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<int>("column");      // a column of the list that shows the change
        QTest::addColumn<QString>("shown");   // the new record's value there
        QTest::addColumn<QString>("change");  // key=value
        QTest::addColumn<QString>("changed"); // shown there after the change
        QTest::addColumn<QString>("bad");     // key=value
        QTest::addColumn<QString>("error");   // shown beside that field
        QTest::addColumn<QString>("in_use");  // a record that others use
        QTest::addColumn<QString>("refusal"); // the start of the message that refuses its deletion

        // The client number is typed in lower case on purpose; the slot expects it back in
        // capitals, C9001.
        QTest::newRow("client")
            << "clients"
            << QStringList{"num_cl=c9001", "nom_cl=Dupré Élise", "adresse=3 rue Neuve",   "cp=69003",
                           "ville=Lyon",   "tel=04 72 00 00 00", "email=elise@exemple.fr"}
            << 4 << "Lyon"
            << "ville=Villeurbanne"
            << "Villeurbanne"
            << "email=pas-un-courriel"
            << "Adresse de courriel invalide (attendu nom@domaine.fr)."
            << "C0001"
            << "Le client « C0001 » est utilisé par 1 contrat (CT";
        QTest::newRow("site") << "sites"
                              << QStringList{"num_site=S9001", "adresse=12 quai Perrache", "cp=69002",
                                             "ville=Lyon"}
                              << 1 << "12 quai Perrache"
                              << "adresse=14 quai Perrache"
                              << "14 quai Perrache"
                              << "cp=69 002 !"
                              << "Code postal invalide : chiffres et lettres seulement."
                              << "S0001"
                              << "Le site « S0001 » est utilisé par 1 contrat (CT";
        QTest::newRow("contract") << "contrats"
                                  << QStringList{"num_contrat=CT9001", "libelle=Entretien chaudière",
                                                 "num_cl=C0002",       "num_site=S0002",
                                                 "num_inst=INST01",    "date_debut=01/02/2024"}
                                  << 5 << "01/02/2024"
                                  << "date_debut=15/03/2024"
                                  << "15/03/2024"
                                  << "num_cl=ZZZ"
                                  << "Client inconnu : « ZZZ »."
                                  << "CT0001"
                                  << "Le contrat « CT0001 » est utilisé par";
        // No phone is given when the advisor is added, so column 3 of its new line is empty until
        // the change sets one.
        QTest::newRow("advisor")
            << "conseillers" << QStringList{"num_cons=CONS90", "nom_cons=Martin", "prenom_cons=Léa"} << 3
            << ""
            << "tel=06 12 34 56 78"
            << "06 12 34 56 78"
            << "tel=appelez-moi"
            << "Numéro de téléphone invalide : chiffres, blancs, points et tirets seulement."
            << "CONS01"
            << "Le conseiller « CONS01 » est utilisé par";
        QTest::newRow("installer") << "installateurs"
                                   << QStringList{"num_inst=INST90", "nom_inst=Thermo Plus", "ville=Bron"}
                                   << 4 << "Bron"
                                   << "ville=Vénissieux"
                                   << "Vénissieux"
                                   << "nom_inst="
                                   << "Le champ « nom » est obligatoire."
                                   << "INST01"
                                   << "L'installateur « INST01 » est utilisé par";
        // Prices are typed with a decimal comma and shown with two decimals: 12,5 shows as 12,50,
        // and "1 250" shows as 1250,00.
        QTest::newRow("service") << "prestations"
                                 << QStringList{"code_prest=ZZ01", "libelle=Essai d'étanchéité", "tarif=12,5",
                                                "unite=h"}
                                 << 2 << "12,50"
                                 << "tarif=1 250"
                                 << "1250,00"
                                 << "tarif=12,555"
                                 << "Tarif invalide : un montant positif ou nul, deux décimales au plus."
                                 << "DEP05"
                                 << "La prestation « DEP05 » figure sur la facture de";
    }
    void each_kind_is_managed_on_its_screens() {
        QFETCH(QString, kind);
        QFETCH(QStringList, added);
        QFETCH(int, column);
        QFETCH(QString, shown);
        QFETCH(QString, change);
        QFETCH(QString, changed);
        QFETCH(QString, bad);
        QFETCH(QString, error);
        QFETCH(QString, in_use);
        QFETCH(QString, refusal);
        auto& e = ecrans_named(kind);
        item_named(kind)->trigger();
        search(e, "");
        const int before = e.liste->flux()->Count();
        // The number is the value of the first entry in capitals; num_cl=c9001 gives C9001.
        const QString num = added.first().section('=', 1).toUpper();

        // Added: the list gains its line, selected.
        e.liste->btn_line_add->click();
        QVERIFY(e.fiche->isVisible());
        QVERIFY(e.fiche->btn_valider->isVisible());
        QVERIFY(!e.fiche->btn_retour->isVisible());
        fill(e.fiche, added);
        // The number field shows the typed value already in capitals, before any save.
        QCOMPARE(e.fiche->champs().front().edt->text(), num); // numbers come out in capitals
        e.fiche->btn_valider->click();
        QVERIFY2(recorder().dialogs.empty(),
                 qPrintable(recorder().dialogs.empty() ? "" : recorder().dialogs[0].text));
        QVERIFY2(recorder().shown.isEmpty(), qPrintable(recorder().shown.join("; ")));
        QVERIFY(!e.fiche->isVisible());
        QCOMPARE(e.liste->flux()->Count(), before + 1);
        // The added line is the grid's selected row, wherever the list sorts it, so r is read from
        // the grid rather than assumed.
        const int r = e.liste->sg_liste->Row();
        QCOMPARE(e.liste->sg_liste->Cells(0, r), num);
        QCOMPARE(e.liste->sg_liste->Cells(column, r), shown);

        // The same number again is refused beside the number.
        e.liste->btn_line_add->click();
        fill(e.fiche, added);
        e.fiche->btn_valider->click();
        const QString taken = e.fiche->champs().front().lbl_erreur->text();
        QVERIFY2(taken.startsWith("Le numéro ") && taken.endsWith(" existe déjà."), qPrintable(taken));
        // Exactly one dialog is recorded, the refusal, and the form stays open for correction.
        QCOMPARE(recorder().dialogs.size(), std::size_t(1));
        QVERIFY(e.fiche->isVisible());
        e.fiche->btn_annuler->click();
        recorder().clear();

        // Changed: the line shows it; the number cannot change.
        search(e, num);
        e.liste->sg_liste->setRow(1);
        e.liste->btn_line_edit->click();
        // When a record is edited, its first field, the number, is read-only.
        QVERIFY(e.fiche->champs().front().edt->isReadOnly());
        fill(e.fiche, {change});
        e.fiche->btn_valider->click();
        QVERIFY2(recorder().shown.isEmpty(), qPrintable(recorder().shown.join("; ")));
        // After the save, the search result still holds the record on row 1, so its cell shows the
        // changed value.
        QCOMPARE(row(e.liste, 1)[column], changed);

        // Refused: the reason beside the field, the refusal dialog, nothing written.
        e.liste->btn_line_edit->click();
        fill(e.fiche, {bad});
        e.fiche->btn_valider->click();
        // The error text sits beside the field named by the bad entry's key, and the single dialog
        // carries the refusal title.
        QCOMPARE(e.fiche->champ(bad.section('=', 0, 0).toStdString())->lbl_erreur->text(), error);
        QCOMPARE(recorder().dialogs.size(), std::size_t(1));
        QCOMPARE(recorder().dialogs[0].title, QString("Erreur enregistrement"));
        QVERIFY(e.fiche->isVisible());
        e.fiche->btn_annuler->click();
        // Opening the record for reading shows the earlier change, which proves the refused edit
        // wrote nothing. Its fields are read-only and only the return button is shown.
        e.liste->btn_line_detail->click();
        QCOMPARE(e.fiche->champ(change.section('=', 0, 0).toStdString())->edt->text(), changed);
        QVERIFY(e.fiche->btn_retour->isVisible());
        QVERIFY(e.fiche->champs()[1].edt->isReadOnly());
        e.fiche->btn_retour->click();
        recorder().clear();

        // A record in use is not deleted: the message says what uses it.
        search(e, in_use);
        e.liste->sg_liste->setRow(1);
        // The queued Yes answers the confirmation. The refusal message follows, and the record
        // stays, still one line in the search.
        recorder().answers = {QMessageBox::Yes};
        e.liste->btn_line_delete->click();
        QCOMPARE(recorder().shown.size(), 1);
        QVERIFY2(recorder().shown[0].startsWith(refusal), qPrintable(recorder().shown[0]));
        // Either ending of the refusal message is accepted.
        QVERIFY(recorder().shown[0].endsWith("suppression impossible.") ||
                recorder().shown[0].contains("plutôt."));
        QCOMPARE(e.liste->flux()->Count(), 1);
        recorder().clear();

        // The new one, used by nothing, is; answered No first, it stays.
        search(e, num);
        e.liste->sg_liste->setRow(1);
        // Answered No, the confirmation leaves the line in place. On the second click, answered
        // Yes, the confirmation is dialogs[1] because dialogs[0] was the first one, and its text
        // ends with the number.
        recorder().answers = {QMessageBox::No};
        e.liste->btn_line_delete->click();
        QCOMPARE(e.liste->flux()->Count(), 1);
        recorder().answers = {QMessageBox::Yes};
        e.liste->btn_line_delete->click();
        QVERIFY(recorder().dialogs[1].text.endsWith(num));
        QVERIFY2(recorder().shown.isEmpty(), qPrintable(recorder().shown.join("; ")));
        QCOMPARE(e.liste->flux()->Count(), 0);
        // A fresh search confirms the record is gone from the database, not only from the grid.
        search(e, num);
        QCOMPARE(e.liste->flux()->Count(), 0);
    }

    // A contract's client, site and installer looked up as they are typed; its dates read in the regional
    // form by the form, everything else checked by the server, one refusal at a time, beside its field.
    void a_contract_is_checked_against_what_it_ties() {
        auto& e = ecrans_contrats;
        f_gabarit->item_liste_contrats->trigger();
        e.liste->btn_line_add->click();
        fill(e.fiche, {"num_contrat=CT9002", "num_cl=C0003", "num_site=S404", "num_inst=INST02",
                       "date_debut=31/02/2024", "date_fin=01/01/2020"});
        QCOMPARE(e.fiche->champ("num_cl")->lbl_decrit->text().isEmpty(), false);
        QCOMPARE(e.fiche->champ("num_site")->lbl_decrit->text(), QString("Inconnu."));
        // Validates once and collects each field's non-empty error as "key: text", so a one-item
        // list shows that each validation reports a single refusal.
        const auto refusals = [&] {
            e.fiche->btn_valider->click();
            QStringList shown;
            for (const auto& c : e.fiche->champs())
                if (!c.lbl_erreur->text().isEmpty())
                    shown << QString::fromStdString(c.def->cle) + ": " + c.lbl_erreur->text();
            return shown;
        };
        QCOMPARE(refusals(),
                 QStringList{"date_debut: « 31/02/2024 » n'est pas une date : saisissez le jour, le "
                             "mois et l'année, par exemple 31/12/2015."});
        // 01022024 is read as 1 February 2024, and the form then finds the end, 1 January 2020,
        // before it.
        fill(e.fiche, {"date_debut=01022024"}); // a date typed as its digits alone
        QCOMPARE(refusals(), QStringList{"date_fin: La fin du contrat précède son début."});
        // With the end cleared the form's checks pass, and the server refuses the unknown site.
        fill(e.fiche, {"date_fin="});
        QCOMPARE(refusals(), QStringList{"num_site: Site inconnu : « S404 »."});
        // One refusal dialog per validation makes three in all, and no contract row was written.
        QCOMPARE(recorder().dialogs.size(), std::size_t(3));
        QCOMPARE(count("SELECT COUNT(*) FROM contrat WHERE num_contrat = 'CT9002'"), 0);
        e.fiche->btn_annuler->click();
        recorder().clear();
    }

    // A new contract starts with a yearly maintenance visit; a period that is no number of months is refused
    // beside its field, and nothing is saved until it is one.
    void a_contract_carries_its_maintenance_visit() {
        auto& e = ecrans_contrats;
        f_gabarit->item_liste_contrats->trigger();
        e.liste->btn_line_add->click();
        // A new contract's period starts at 12. The value 0 lies outside 1 to 120 and is refused
        // without saving.
        QCOMPARE(e.fiche->champ("periode_entretien")->edt->text(), "12");
        fill(e.fiche, {"num_contrat=CT9003", "num_cl=C0003", "num_site=S0003", "num_inst=INST02",
                       "date_debut=01/02/2024", "periode_entretien=0",
                       "type_entretien=Vérification annuelle du système"});
        e.fiche->btn_valider->click();
        QCOMPARE(
            e.fiche->champ("periode_entretien")->lbl_erreur->text(),
            "La période d'entretien est un nombre de mois, de 1 à 120 (vide : pas de visite d'entretien).");
        QCOMPARE(count("SELECT COUNT(*) FROM contrat WHERE num_contrat = 'CT9003'"), 0);
        // With 6 the save goes through, and the visit type is stored exactly as typed.
        fill(e.fiche, {"periode_entretien=6"});
        e.fiche->btn_valider->click();
        QCOMPARE(
            count("SELECT COUNT(*) FROM contrat WHERE num_contrat = 'CT9003' AND periode_entretien = 6 AND "
                  "type_entretien = 'Vérification annuelle du système'"),
            1);
        recorder().clear();
    }

    // A contract's dates are read as the intervention form reads its date: the same forms taken as the same
    // day, the same ones refused with the same message.
    void a_contract_takes_the_dates_the_intervention_form_takes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("read"); // null: refused
        // Each row gives a typed date and the day expected from it.
        QTest::newRow("slashes") << "31/12/2015" << QDate(2015, 12, 31);
        QTest::newRow("hyphens") << "31-12-2015" << QDate(2015, 12, 31);
        QTest::newRow("full stops") << "31.12.2015" << QDate(2015, 12, 31);
        // Six digits are read as day, month and two-digit year, so 311215 is 31 December 2015.
        QTest::newRow("six digits") << "311215" << QDate(2015, 12, 31);
        QTest::newRow("two-digit year") << "31/12/15" << QDate(2015, 12, 31);
        QTest::newRow("one-digit day and month") << "1/2/2015" << QDate(2015, 2, 1);
        // A null expected date means refused: both forms must refuse the entry, with the same
        // message.
        QTest::newRow("no such day") << "31/02/2015" << QDate();
        QTest::newRow("day naught") << "00/01/2015" << QDate();
    }
    void a_contract_takes_the_dates_the_intervention_form_takes() {
        QFETCH(QString, typed);
        QFETCH(QDate, read);
        const QString shown =
            QDate(2015, 6, 15).toString(QString::fromStdString(regional().short_date_format));

        // The intervention date is first set to 15 June 2015, written in the regional short
        // format, so that a refused entry leaves a known date in place to compare with.
        back_to_interventions();
        open_intervention("add");
        auto* intervention_date = fd()->edt_dt;
        enter(intervention_date);
        QTest::keyClicks(intervention_date, shown);
        QTest::keyClick(intervention_date, Qt::Key_Tab);
        enter(intervention_date);
        QTest::keyClicks(intervention_date, typed);
        QTest::keyClick(intervention_date, Qt::Key_Tab);
        QCOMPARE(intervention_date->date(), read.isValid() ? read : QDate(2015, 6, 15));
        // A refused entry raises one message; its text is kept and compared with the contract
        // form's error below.
        const QStringList intervention_refusal = recorder().shown;
        QCOMPARE(intervention_refusal.size(), read.isValid() ? 0 : 1);
        recorder().clear();
        f_detail_interventions->hide();

        auto& e = ecrans_contrats;
        f_gabarit->item_liste_contrats->trigger();
        e.liste->btn_line_add->click();
        fill(e.fiche, {"num_contrat=CT9100", "num_cl=C0001", "num_site=S0001", "num_inst=INST01",
                       "libelle=Contrat daté", "date_debut=" + typed});
        auto* debut = e.fiche->champ("date_debut");
        e.fiche->btn_valider->click();
        // MAX over no rows is NULL, so IFNULL turns a missing contract into an empty string. A
        // saved contract's date comes back in ISO form, e.g. 2015-12-31.
        const std::string stored =
            admin().scalar("SELECT IFNULL(MAX(date_debut), '') FROM contrat WHERE num_contrat = 'CT9100'");
        if (read.isValid()) {
            QVERIFY2(recorder().dialogs.empty(), qPrintable(debut->lbl_erreur->text()));
            QCOMPARE(QString::fromStdString(stored), read.toString(Qt::ISODate));
        } else {
            QCOMPARE(stored, std::string());
            QCOMPARE(debut->lbl_erreur->text(), intervention_refusal.value(0));
            e.fiche->btn_annuler->click();
        }
        // Every row uses the same number, so the contract is deleted whether or not it was saved.
        admin().run("DELETE FROM contrat WHERE num_contrat = 'CT9100'");
        recorder().clear();
    }

    // Two workstations on one record of each kind: the other one (a connection of its own) saves or deletes
    // the record between this one's opening and saving; nothing is silently overwritten or brought back.
    void two_workstations_on_one_record_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("insert"); // the record, made afresh, used by nothing
        QTest::addColumn<QString>("change"); // key=value typed here
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("race"); // what the other workstation does, and when
        struct Kind {
            const char *kind, *insert, *change, *subject;
        };
        const Kind kinds[] = {
            {"clients", "INSERT INTO client (num_cl, nom_cl) VALUES ('C9500', 'Client concurrent')",
             "nom_cl=Nom d'ici", "Le client « C9500 » a été"},
            {"sites", "INSERT INTO site (num_site, adresse, ville) VALUES ('S9500', '1 rue Haute', 'Lyon')",
             "adresse=2 rue Basse", "Le site « S9500 » a été"},
            {"contrats",
             "INSERT INTO contrat (num_contrat, num_site, num_cl, num_inst, libelle, date_debut) VALUES "
             "('CT9500', 'S0001', 'C0001', 'INST01', 'Contrat concurrent', '2024-01-01')",
             "libelle=Libellé d'ici", "Le contrat « CT9500 » a été"},
            {"conseillers", "INSERT INTO conseiller (num_cons, nom_cons) VALUES ('CONS95', 'Concurrent')",
             "prenom_cons=Éva", "Le conseiller « CONS95 » a été"},
            {"installateurs", "INSERT INTO installateur (num_inst, nom_inst) VALUES ('INST95', 'Concurrent')",
             "nom_inst=Nom d'ici", "L'installateur « INST95 » a été"},
            {"prestations",
             "INSERT INTO prestation (code_prest, libelle, tarif, unite) VALUES ('ZZ95', 'Concurrente', 10, "
             "'u')",
             "libelle=Libellé d'ici", "La prestation « ZZ95 » a été"},
        };
        // Each kind gets three rows, one per race, which makes 18 rows in all.
        for (const auto& k : kinds)
            for (const char* race : {"edit/edit", "edit/delete", "delete/edit"})
                QTest::addRow("%s, %s", k.kind, race) << k.kind << k.insert << k.change << k.subject << race;
    }
    void two_workstations_on_one_record() {
        QFETCH(QString, kind);
        QFETCH(QString, insert);
        QFETCH(QString, change);
        QFETCH(QString, subject);
        QFETCH(QString, race);
        auto& e = ecrans_named(kind);
        // sorte describes the kind's form; its first field key names the number column used in the
        // version query.
        const TDescriptionFiche& sorte = *e.liste->referentiel().fiche;
        // The number is the first quoted value of the insert, e.g. C9500.
        const QString num = insert.section('\'', 1, 1);
        const std::string key = sorte.champs.front().cle;
        // IFNULL(MAX(version), 0) reads 0 once the record is gone. One save by the other
        // connection brings the fresh record to 2.
        const std::string stored_version = "SELECT IFNULL(MAX(version), 0) FROM " + sorte.sorte + " WHERE " +
                                           key + " = '" + num.toStdString() + "'";
        // The rows of one kind share a number, so any record left by an earlier row is removed
        // before inserting afresh.
        remove_test_records();
        admin().run(insert.toStdString());
        // other is a second Tmodele with its own open connection and acts as the other
        // workstation.
        Tmodele other;
        other.open();
        // The other workstation saves the record as it reads it, or deletes it.
        const auto other_saves = [&] {
            auto fiche = other.referentiel_num(sorte, num.toStdString());
            QVERIFY(fiche->Read());
            std::vector<std::string> v;
            for (const auto& c : sorte.champs)
                v.push_back(c.genre == TChampFiche::Tarif ? "10" : fiche->Get(c.cle));
            other.referentiel_update(sorte, v, fiche->Get("version"));
        };
        // The other workstation deletes the fresh record passing version "1".
        const auto other_deletes = [&] { other.referentiel_delete(sorte, num.toStdString(), "1"); };
        // A subject starting with "La " takes the feminine participle, modifiée or supprimée.
        const bool feminine = subject.startsWith("La ");
        const QString changed =
            subject + (feminine ? " modifiée" : " modifié") + " par un autre poste depuis son ouverture.";
        const QString deleted =
            subject + (feminine ? " supprimée" : " supprimé") + " par un autre poste depuis son ouverture.";

        item_named(kind)->trigger();
        search(e, num);
        e.liste->sg_liste->setRow(1);
        if (race == "delete/edit") {
            // Saved elsewhere while the confirmation is up: the deletion is refused, then made when asked
            // again.
            recorder().answers = {QMessageBox::Yes};
            // while_next_dialog runs the other save while the confirmation is up, so the deletion
            // confirmed with Yes meets a newer version. dialogs[0] is the confirmation and
            // dialogs[1] the refusal; the version reads 2 and the line is still listed.
            recorder().while_next_dialog = other_saves;
            e.liste->btn_line_delete->click();
            QCOMPARE(recorder().dialogs.size(), std::size_t(2));
            QCOMPARE(recorder().dialogs[1].title, QString("Fiche modifiée par un autre poste"));
            QCOMPARE(recorder().dialogs[1].text, changed + "\rLa suppression n'a pas été faite.");
            QCOMPARE(admin().scalar(stored_version), std::string("2"));
            QCOMPARE(e.liste->flux()->Count(), 1);
            recorder().clear();
            // Confirmed again against the version it now holds, the deletion goes through: the
            // version reads 0 and the list is empty.
            recorder().answers = {QMessageBox::Yes};
            e.liste->btn_line_delete->click();
            QCOMPARE(admin().scalar(stored_version), std::string("0"));
            QCOMPARE(e.liste->flux()->Count(), 0);
            return;
        }
        e.liste->btn_line_edit->click();
        fill(e.fiche, {change});
        const QString typed = change.section('=', 1);
        auto* field = e.fiche->champ(change.section('=', 0, 0).toStdString())->edt;
        if (race == "edit/delete") {
            // The record is deleted elsewhere after the form loaded it. Validating reports this
            // and writes nothing back, and the form keeps the typed text.
            other_deletes();
            e.fiche->btn_valider->click();
            QCOMPARE(recorder().dialogs.size(), std::size_t(1));
            QCOMPARE(recorder().dialogs[0].title, QString("Fiche supprimée par un autre poste"));
            QVERIFY2(recorder().dialogs[0].text.startsWith(deleted), qPrintable(recorder().dialogs[0].text));
            // Not brought back; the form keeps what was typed, the list no longer shows the record.
            QCOMPARE(admin().scalar(stored_version), std::string("0"));
            QVERIFY(e.fiche->isVisible());
            QCOMPARE(field->text(), typed);
            QCOMPARE(e.liste->flux()->Count(), 0);
            e.fiche->btn_annuler->click();
            recorder().clear();
            return;
        }
        // edit/edit: refused; going on keeps what was typed; reloading shows the other's record, which then
        // saves.
        other_saves();
        // Answered No, the refusal leaves the form open with the typed text, and the database
        // keeps the other's version 2.
        recorder().answers = {QMessageBox::No};
        e.fiche->btn_valider->click();
        QCOMPARE(recorder().dialogs.size(), std::size_t(1));
        QCOMPARE(recorder().dialogs[0].title, QString("Fiche modifiée par un autre poste"));
        QVERIFY2(recorder().dialogs[0].text.startsWith(changed), qPrintable(recorder().dialogs[0].text));
        QCOMPARE(admin().scalar(stored_version), std::string("2"));
        QVERIFY(e.fiche->isVisible());
        QCOMPARE(field->text(), typed);
        recorder().clear();
        // Answered Yes, the form reloads the other's record, so the field loses the typed text.
        // Typing the change again then saves without a dialog and raises the version to 3.
        recorder().answers = {QMessageBox::Yes};
        e.fiche->btn_valider->click();
        QVERIFY(e.fiche->isVisible());
        QVERIFY(field->text() != typed);
        recorder().clear();
        fill(e.fiche, {change});
        e.fiche->btn_valider->click();
        QVERIFY2(recorder().dialogs.empty(),
                 qPrintable(recorder().dialogs.empty() ? "" : recorder().dialogs[0].text));
        QVERIFY(!e.fiche->isVisible());
        QCOMPARE(admin().scalar(stored_version), std::string("3"));
        // Only this path leaves the record in place, so it is removed here.
        remove_test_records();
    }

    // Retired, a service is no longer offered on an invoice and an advisor no longer taken for a new
    // intervention; both stay on what used them.
    void retiring_a_service_or_an_advisor() {
        auto& p = ecrans_prestations;
        f_gabarit->item_prestations->trigger();
        search(p, "DEP05");
        p.liste->sg_liste->setRow(1);
        p.liste->btn_line_edit->click();
        // Retiring DEP05 shows oui in column 5 and drops it from the catalogue offered to
        // invoices, yet it stays on the invoice of 1001.
        fill(p.fiche, {"retire=1"});
        p.fiche->btn_valider->click();
        QCOMPARE(row(p.liste, 1)[5], QString("oui"));
        QVERIFY(!modele.intervention_prestation_tous()->Position("code", "DEP05"));
        auto lines = modele.intervention_facture("1001");
        QVERIFY(lines->Position("code", "DEP05"));

        // Intervention 1001 still opens and saves with its retired service.
        f_gabarit->item_interventions->trigger();
        // Editing and saving 1001 must raise no message and keep its DEP05 line.
        f_detail_interventions->edit("1001");
        f_detail_interventions->btn_valider->click();
        QVERIFY2(recorder().shown.isEmpty(), qPrintable(recorder().shown.join("; ")));
        QVERIFY(modele.intervention_facture("1001")->Position("code", "DEP05"));

        // Back in the catalogue.
        f_gabarit->item_prestations->trigger();
        search(p, "DEP05");
        p.liste->sg_liste->setRow(1);
        p.liste->btn_line_edit->click();
        // Unretiring puts DEP05 back in the catalogue before the advisor part begins.
        fill(p.fiche, {"retire=0"});
        p.fiche->btn_valider->click();
        QVERIFY(modele.intervention_prestation_tous()->Position("code", "DEP05"));

        auto& c = ecrans_conseillers;
        f_gabarit->item_conseillers->trigger();
        search(c, "CONS12");
        c.liste->sg_liste->setRow(1);
        c.liste->btn_line_edit->click();
        fill(c.fiche, {"retire=1"});
        c.fiche->btn_valider->click();
        QCOMPARE(row(c.liste, 1)[5], QString("oui"));
        // Once retired, the advisor's label for interventions ends with "(retiré)".
        QVERIFY(QString::fromStdString(modele.intervention_consinterv("CONS12")).endsWith("(retiré)"));
        f_gabarit->item_interventions->trigger();
        f_detail_interventions->add();
        f_detail_interventions->edt_numident->setText("T-RETIRE");
        f_detail_interventions->edt_numcontratsite->setText("CT0001");
        f_detail_interventions->edt_numconseiller->setText("CONS12");
        f_facture_list->line_add(std::vector<std::string>{"code", "DEP01"});
        f_detail_interventions->btn_validerClick();
        // Validation refuses the retired advisor beside its field, and no intervention is written.
        QCOMPARE(f_detail_interventions->lbl_numconseiller_erreur->text(),
                 QString("Ce conseiller est retiré : choisissez-en un autre."));
        QCOMPARE(count("SELECT COUNT(*) FROM intervention WHERE num_interv = 'T-RETIRE'"), 0);
        f_detail_interventions->btn_annulerClick();
        // The form was cancelled, so the advisor is unretired by SQL to bring the seeded record
        // back.
        admin().run("UPDATE conseiller SET retire = FALSE WHERE num_cons = 'CONS12'");
    }

    // The office raises a price: the invoices already made keep theirs, even when their intervention is
    // opened and saved again; a line added from then on takes the new price.
    void a_price_change_applies_to_new_lines_only() {
        // Flattens every value of every invoice line of 1002 into one list, so comparing two
        // readings checks prices, rates, quantities and amounts at once.
        const auto lines = [] {
            QStringList texts;
            auto f = modele.intervention_facture("1002");
            while (auto l = f->Read())
                for (int c = 0; c < l->GetCount(); ++c)
                    texts << QString::fromStdString(l->ObtenirValeur(c));
            return texts;
        };
        const QStringList before = lines();
        const std::string total = modele.intervention_montant_total("1002");
        QVERIFY(before.contains("MO03"));

        auto& p = ecrans_prestations;
        f_gabarit->item_prestations->trigger();
        search(p, "MO03");
        p.liste->sg_liste->setRow(1);
        p.liste->btn_line_edit->click();
        QCOMPARE(p.fiche->champ("code_tva")->cbo->currentText(), QString("taux normal, 20 %"));
        // The catalogue price goes to 40 and the rate to the intermediate one, as columns 2 and 4
        // of the line then show.
        fill(p.fiche, {"tarif=40", "code_tva=intermediaire"});
        p.fiche->btn_valider->click();
        QCOMPARE(row(p.liste, 1)[2], QString("40,00"));
        QCOMPARE(row(p.liste, 1)[4], QString("taux intermédiaire"));

        f_gabarit->item_interventions->trigger();
        auto* form = f_detail_interventions;
        form->edit("1002");
        // Reopened, the invoice still shows MO03 at 35,00 with rate 20 in column 6. Saving it
        // unchanged leaves every line and the total as they were.
        QCOMPARE(f_facture_list->sg_liste->Cells(2, 1), QString("35,00")); // MO03 as it was invoiced
        QCOMPARE(f_facture_list->sg_liste->Cells(6, 1), QString("20"));
        form->btn_valider->click();
        QVERIFY2(recorder().shown.isEmpty(), qPrintable(recorder().shown.join("; ")));
        QCOMPARE(lines(), before);
        QCOMPARE(modele.intervention_montant_total("1002"), total);

        // A new quantity on an old line: its own price and rate; a new line: today's.
        form->edit("1002");
        f_facture_list->sg_liste->setRow(1);
        f_facture_list->btn_line_edit->click();
        // The MO03 line was 2,5 × 35 = 87,50, as the restore below shows. Quantity 3 at its own
        // 35,00 and 20 % raises the line by 17,50.
        f_facture_ajout->mskedt_prest_qte->setText("3");
        f_facture_ajout->btn_prest_valider->click();
        // DEP02's rate is changed by SQL so that the new line takes today's reduced rate; two
        // units at 120 make 240,00.
        admin().run("UPDATE prestation SET code_tva = 'reduit' WHERE code_prest = 'DEP02'");
        add_service("DEP02", "2");
        // 472,50 + 17,50 at 20 %, 240,00 at 5,5 %.
        QCOMPARE(f_facture_list->lbl_facture_total->text(), QString("  841,20 € TTC"));
        // Worked through: 490,00 × 20 % = 98,00 and 240,00 × 5,5 % = 13,20; that gives 730,00
        // before tax, 111,20 of tax and 841,20 in all.
        const QString rates = f_facture_list->lbl_facture_tva->text();
        for (const char* shown : {"TVA 20 % sur 490,00 €", "98,00 €", "TVA 5,5 % sur 240,00 €", "13,20 €",
                                  "Total HT", "730,00 €", "Total TVA", "111,20 €", "Total TTC", "841,20 €"})
            QVERIFY2(rates.contains(shown), qPrintable(shown + (" not in " + rates)));
        form->btn_valider->click();
        QVERIFY2(recorder().shown.isEmpty(), qPrintable(recorder().shown.join("; ")));
        auto saved = modele.intervention_facture("1002");
        // The stored lines confirm the split: DEP02 at 120 and 5,5 %, MO03 still at 35 and 20 %.
        // The intervention's total is the before-tax sum, 730.
        QCOMPARE(admin().scalar("SELECT GROUP_CONCAT(CONCAT_WS(' ', code_prest, tarif, taux_tva) ORDER BY "
                                "code_prest) FROM ligne_facture WHERE num_interv = '1002' AND code_prest IN "
                                "('MO03', 'DEP02')"),
                 std::string("DEP02 120.00 5.50,MO03 35.00 20.00"));
        QVERIFY(saved->Position("code", "DEP02"));
        QCOMPARE(saved->Read()->ObtenirValeur("tarif"), std::string("120"));
        QCOMPARE(modele.intervention_montant_total("1002"), std::string("730"));

        // Everything is put back by SQL: MO03's price and rate, DEP02's rate, the added line, and
        // MO03's quantity and amount. After that, lines() must match the first reading.
        admin().run("UPDATE prestation SET tarif = 35, code_tva = 'normal' WHERE code_prest = 'MO03'");
        admin().run("UPDATE prestation SET code_tva = 'normal' WHERE code_prest = 'DEP02'");
        admin().run("DELETE FROM ligne_facture WHERE num_interv = '1002' AND code_prest = 'DEP02'");
        admin().run("UPDATE ligne_facture SET qte = 2.5, montant = 87.5 WHERE num_interv = '1002' AND "
                    "code_prest = 'MO03'");
        QCOMPARE(lines(), before);
    }

    // From nothing to a first invoiced intervention, through the screens only.
    void a_new_customer_is_taken_on_end_to_end() {
        // Opens a new record of a kind from its menu, fills and validates it, and fails if any
        // dialog or message appears or if the form stays open.
        auto add = [](QAction* item, TEcransReferentiel& e, const QStringList& entries) {
            item->trigger();
            e.liste->btn_line_add->click();
            fill(e.fiche, entries);
            e.fiche->btn_valider->click();
            QVERIFY2(recorder().dialogs.empty() && recorder().shown.isEmpty(),
                     qPrintable(recorder().shown.join("; ")));
            QVERIFY(!e.fiche->isVisible());
        };
        // These records remain after the slot; their prefixes are removed by cleanupTestCase.
        add(f_gabarit->item_clients, ecrans_clients,
            {"num_cl=C9100", "nom_cl=Boulangerie Fournil", "ville=Lyon", "cp=69007"});
        add(f_gabarit->item_sites, ecrans_sites,
            {"num_site=S9100", "adresse=8 rue de Marseille", "cp=69007", "ville=Lyon"});
        add(f_gabarit->item_liste_contrats, ecrans_contrats,
            {"num_contrat=CT9100", "libelle=Entretien four", "num_cl=C9100", "num_site=S9100",
             "num_inst=INST02", "date_debut=" + QDate::currentDate().toString("dd/MM/yyyy")});
        // The new contract's selected line shows the client's name in column 2, looked up from its
        // number.
        QCOMPARE(ecrans_contrats.liste->sg_liste->Cells(2, ecrans_contrats.liste->sg_liste->Row()),
                 QString("Boulangerie Fournil"));

        f_gabarit->item_interventions->trigger();
        f_list_interventions->btn_line_add->click();
        auto* form = f_detail_interventions;
        // Numbers are typed key by key and the focus is moved on, so each lookup runs on leaving
        // its field. The contract number, typed in lower case, fills the client and site memos.
        activate();
        form->edt_numident->setFocus();
        QTest::keyClicks(form->edt_numident, "T9100");
        form->edt_numcontratsite->setFocus();
        QTest::keyClicks(form->edt_numcontratsite, "ct9100");
        form->edt_numconseiller->setFocus();
        QCOMPARE(form->mmo_client->toPlainText(), QString("C9100 - Boulangerie Fournil"));
        QCOMPARE(form->mmo_adressesite->toPlainText(), QString("8 rue de Marseille, 69007 Lyon"));
        QTest::keyClicks(form->edt_numconseiller, "CONS03");
        form->edt_hdeb->setTime(QTime(9, 0));
        form->edt_hfin->setTime(QTime(10, 0));
        // One and a half units of MO01 go on the invoice; the saved total for T9100 must then be
        // 87.
        add_service("MO01", "1,5");
        form->btn_valider->click();
        QVERIFY2(recorder().dialogs.empty() && recorder().shown.isEmpty(),
                 qPrintable(recorder().shown.join("; ")));
        QVERIFY(!form->isVisible());

        // Searching by the new client must find exactly one intervention, T9100.
        auto found = modele.intervention_liste_cl("C9100", "");
        QCOMPARE(found->Count(), 1);
        QCOMPARE(found->Read()->ObtenirValeur(0), std::string("T9100"));
        QCOMPARE(modele.intervention_montant_total("T9100"), std::string("87"));
    }
};

GESTINTERV_GUI_TEST_MAIN(TestReferentiel)
#include "test_referentiel.moc"
