// Two workstations on one intervention: the form here is one clerk, a second connection of its own is the
// other. No save silently replaces another's, and a save whose connection is lost during COMMIT is reported
// as it happened.
#include "admin_connection.h"
#include "commit_cutter.h"
#include "connection_settings.h"
#include "controls.h"
#include "detail_interventions.h"
#include "facture_list.h"
#include "gabarit.h"
#include "gui_fixture.h"
#include "list_interventions.h"
#include "modele.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimeEdit>
#include <QToolButton>

namespace {

const std::string num = "T-CONC-1";

// The list shows the intervention's one line, selected.
void show_line(const std::string& number) {
    f_list_interventions->affi_data(modele.intervention_liste_num(number));
    f_list_interventions->sg_liste->setRow(1);
}

void type_objet(const QString& text) {
    fd()->mmo_type->setPlainText(text);
}

} // namespace

class TestConcurrentEdit : public QObject {
    Q_OBJECT

    Tmodele other; // the other workstation

    std::string scalar(const std::string& statement) { return admin().scalar(statement); }

    // The intervention and its invoice as stored; "#" when it is gone.
    std::string stored(const std::string& number) {
        return scalar("SELECT CONCAT_WS('|', date_interv, heure_arr, heure_dep, objet, version) FROM "
                      "intervention WHERE num_interv = '" +
                      number + "'") +
               "#" +
               scalar("SELECT GROUP_CONCAT(CONCAT(code_prest, ' ', qte) ORDER BY id) FROM ligne_facture "
                      "WHERE num_interv = '" +
                      number + "'");
    }

    std::string version_now() {
        auto record = other.intervention_num(num);
        return record->Read() ? record->Get("version") : std::string();
    }

    // The other workstation opens the intervention and saves it with this type and invoice.
    void other_saves(const std::string& objet, const std::vector<std::string>& codes) {
        const std::string version = version_now();
        TransactionScope transaction(other);
        other.intervention_update(num, "CT0001", "CONS03", "02/06/2015", "09:00:00", "10:30:00", objet,
                                  version);
        other.intervention_facture_delete(num);
        for (const auto& code : codes)
            other.intervention_facture_insert(num, code, "2");
        transaction.commit();
    }

    void other_deletes() {
        const std::string version = version_now();
        TransactionScope transaction(other);
        other.intervention_facture_delete(num);
        other.intervention_delete(num, version);
        transaction.commit();
    }

    // The test server, or the test cluster's first node: the one put behind the relay.
    static auto first_server_port() {
        const auto settings = ConnectionSettings::load();
        return server_addresses(settings.host, settings.port).front().port;
    }

    // The form's connection goes through the relay, which can cut it at COMMIT.
    static void connect_through(const CommitCutter& relay) {
        const auto settings = ConnectionSettings::load();
        modele.bd_open("127.0.0.1", relay.port(), settings.database, settings.user,
                       settings.password.value_or(""), settings.protocole, settings.librairie);
    }

private slots:
    void initTestCase() {
        REQUIRE_TEST_SERVER();
        start_application();
        other.open();
    }

    void cleanupTestCase() {
        if (test_server_running()) remove_interventions("T-CONC-");
    }

    void init() {
        remove_interventions("T-CONC-");
        insert_intervention({.num = num, .date = "2015-06-01"});
        admin().run("INSERT INTO ligne_facture (num_interv, code_prest, libelle, tarif, unite, qte, montant, "
                    "taux_tva) "
                    "VALUES ('" +
                    num + "', 'DEP01', 'Dépannage chaudière gaz', 95, 'forfait', 1, 95, 20), ('" + num +
                    "', 'MO01', 'Main-d''œuvre technicien', 58, 'h', 1, 58, 20)");
        back_to_interventions();
    }

    void cleanup() { verify_no_message(); }

    void a_save_alone_needs_no_prompt() {
        open_intervention("edit", num);
        type_objet("Fuite réparée");
        fd()->btn_valider->click();
        QVERIFY(recorder().dialogs.empty());
        QVERIFY(!fd()->isVisible());
        QCOMPARE(stored(num),
                 std::string("2015-06-01|09:00:00|10:30:00|Fuite réparée|2#DEP01 1.00,MO01 1.00"));
    }

    // The other clerk saves first; this one's save is refused, the other's work stays whole. Then: going on
    // editing keeps what was typed; reloading (confirmed) shows the other's work, and a save then succeeds.
    void second_save_refused_data() {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("go on editing") << QList<int>{QMessageBox::No} << false;
        QTest::newRow("reload, not confirmed") << QList<int>{QMessageBox::Yes, QMessageBox::No} << false;
        QTest::newRow("reload") << QList<int>{QMessageBox::Yes, QMessageBox::Yes} << true;
    }
    void second_save_refused() {
        QFETCH(QList<int>, answers);
        QFETCH(bool, reloaded);
        open_intervention("edit", num);
        other_saves("Changé par l'autre poste", {"DEP02"});
        const std::string theirs = stored(num);
        QCOMPARE(theirs, std::string("2015-06-02|09:00:00|10:30:00|Changé par l'autre poste|2#DEP02 2.00"));

        type_objet("Mon changement");
        fd()->edt_hfin->setTime(QTime(11, 45));
        for (int answer : answers)
            recorder().answers.push_back(QMessageBox::StandardButton(answer));
        fd()->btn_valider->click();

        QCOMPARE(stored(num), theirs);
        QCOMPARE(recorder().dialogs.size(), std::size_t(answers.size()));
        QCOMPARE(recorder().dialogs[0].title, QString("Intervention modifiée par un autre poste"));
        QVERIFY2(recorder().dialogs[0].text.startsWith(
                     "L'intervention n°T-CONC-1 a été modifiée par un autre poste depuis son ouverture.\r"
                     "Votre enregistrement n'a pas été fait."),
                 qPrintable(recorder().dialogs[0].text));
        QVERIFY(fd()->isVisible());
        QCOMPARE(fd()->mmo_type->toPlainText(),
                 reloaded ? QString("Changé par l'autre poste") : "Mon changement");
        // Reloaded while shown, the form looks as when it was opened: its labels there, no calendar
        // drop-down; and what it shows is what it loaded, nothing to save.
        QVERIFY(fd()->lbl_client->isVisible());
        QVERIFY(fd()->lbl_installateur->isVisible());
        QVERIFY(!fd()->edt_dt->calendarPopup());
        QCOMPARE(fd()->has_unsaved_changes(), !reloaded);
        QCOMPARE(f_facture_list->flux()->Count(), reloaded ? 1 : 2);
        // The list behind shows the other's change once reloaded.
        if (reloaded) QCOMPARE(f_list_interventions->sg_liste->Cells(1, 1), QString("02/06/2015"));

        recorder().clear();
        fd()->btn_valider->click();
        if (reloaded) {
            QVERIFY(recorder().dialogs.empty());
            QCOMPARE(stored(num),
                     std::string("2015-06-02|09:00:00|10:30:00|Changé par l'autre poste|3#DEP02 2.00"));
        } else {
            // Still the version it was opened at: refused again, nothing written.
            QCOMPARE(recorder().dialogs.size(), std::size_t(1));
            QCOMPARE(stored(num), theirs);
        }
    }

    void save_of_an_intervention_deleted_meanwhile() {
        open_intervention("edit", num);
        other_deletes();
        type_objet("Mon changement");
        fd()->btn_valider->click();
        QCOMPARE(stored(num), std::string("#"));
        QCOMPARE(recorder().dialogs.size(), std::size_t(1));
        QCOMPARE(recorder().dialogs[0].title, QString("Intervention supprimée par un autre poste"));
        QVERIFY(recorder().dialogs[0].text.startsWith(
            "L'intervention n°T-CONC-1 a été supprimée par un autre poste depuis son ouverture."));
        // The form stays for the typed values to be copied; the list no longer shows the intervention.
        QVERIFY(fd()->isVisible());
        QCOMPARE(fd()->mmo_type->toPlainText(), QString("Mon changement"));
        QCOMPARE(f_list_interventions->flux()->Count(), 0);
    }

    // The list's line is the one from the search; the other clerk changes the intervention meanwhile.
    void deletion_after_a_change_elsewhere() {
        show_line(num);
        other_saves("Changé par l'autre poste", {"DEP02"});
        // Changed again while the confirmation is up: the deletion is refused, nothing is lost.
        recorder().answers.push_back(QMessageBox::Yes);
        recorder().while_next_dialog = [this] { other_saves("Changé pendant la confirmation", {"MO01"}); };
        f_list_interventions->btn_line_delete->click();
        // Before the question, the line showed the intervention as it then was.
        QCOMPARE(f_list_interventions->sg_liste->Cells(1, 1), QString("02/06/2015"));
        QCOMPARE(stored(num),
                 std::string("2015-06-02|09:00:00|10:30:00|Changé pendant la confirmation|3#MO01 2.00"));
        QCOMPARE(recorder().dialogs.size(), std::size_t(2));
        QCOMPARE(recorder().dialogs[1].title, QString("Intervention modifiée par un autre poste"));
        QVERIFY(recorder().dialogs[1].text.endsWith("La suppression n'a pas été faite."));
        QCOMPARE(f_list_interventions->flux()->Count(), 1);

        // Asked again, with nothing changed meanwhile: deleted.
        recorder().clear();
        recorder().answers.push_back(QMessageBox::Yes);
        f_list_interventions->btn_line_delete->click();
        QCOMPARE(stored(num), std::string("#"));
        QCOMPARE(f_list_interventions->flux()->Count(), 0);
    }

    void reopening_refreshes_the_list_line() {
        show_line(num);
        other_saves("Changé par l'autre poste", {});
        QCOMPARE(f_list_interventions->sg_liste->Cells(1, 1), QString("01/06/2015"));
        f_list_interventions->btn_line_detail->click();
        QCOMPARE(f_list_interventions->sg_liste->Cells(1, 1), QString("02/06/2015"));
    }

    // The connection cut during COMMIT, before the server got it or after it committed: the clerk is told
    // which, from what the server holds once connected again. Cut once COMMIT is acknowledged: saved, and
    // nothing to tell.
    // A server that stops answering once it has the COMMIT: the clerk hears back within the set wait and a
    // second (the check of what was saved gives up at once on a server that does not answer), told that it
    // cannot be known yet, with the entry still there.
    void save_on_a_server_that_stops_answering() {
        CommitCutter relay(first_server_port());
        const int wait = 2;
        modele.set_timeout(wait);
        connect_through(relay);
        const auto direct = qScopeGuard([&] {
            relay.thaw();
            modele.open();
        });
        open_intervention("edit", num);
        type_objet("Saisie gelée");
        relay.cut_next_commit(CommitCutter::Cut::frozen_after_commit);
        QElapsedTimer clock;
        clock.start();
        fd()->btn_valider->click();
        const qint64 waited = clock.elapsed();
        QVERIFY(relay.cut_done());
        QVERIFY2(waited < (wait + 1) * 1000 + 500, qPrintable(QString("%1 ms").arg(waited)));
        QCOMPARE(recorder().shown.size(), 1);
        QVERIFY2(recorder().shown[0].contains("le serveur ne répond toujours pas"),
                 qPrintable(recorder().shown[0]));
        QVERIFY(fd()->isVisible());
        recorder().clear();
    }

    void save_cut_at_commit_data() {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<CommitCutter::Cut>("cut");
        QTest::newRow("change, not committed") << false << CommitCutter::Cut::before_commit;
        QTest::newRow("change, committed") << false << CommitCutter::Cut::after_commit;
        QTest::newRow("change, acknowledged") << false << CommitCutter::Cut::after_acknowledgement;
        QTest::newRow("new, not committed") << true << CommitCutter::Cut::before_commit;
        QTest::newRow("new, committed") << true << CommitCutter::Cut::after_commit;
        QTest::newRow("new, acknowledged") << true << CommitCutter::Cut::after_acknowledgement;
    }
    void save_cut_at_commit() {
        QFETCH(bool, adding);
        QFETCH(CommitCutter::Cut, cut);
        CommitCutter relay(first_server_port());
        connect_through(relay);
        const auto direct = qScopeGuard([] { modele.open(); });

        const std::string saved = adding ? "T-CONC-2" : num;
        const std::string before = stored(saved);
        if (adding) {
            f_list_interventions->affi_data(modele.intervention_liste_num(num));
            f_list_interventions->btn_line_add->click();
            fd()->edt_numident->setText(QString::fromStdString(saved));
            fd()->edt_numcontratsite->setText("CT0001");
            fd()->edt_numconseiller->setText("CONS03");
            fd()->edt_hdeb->setTime(QTime(9, 0));
            fd()->edt_hfin->setTime(QTime(10, 0));
            // The invoice: the first intervention's lines.
            f_facture_list->affi_data(modele.intervention_facture(num));
        } else {
            open_intervention("edit", num);
        }
        type_objet("Saisie coupée");
        relay.cut_next_commit(cut);
        fd()->btn_valider->click();
        QVERIFY(relay.cut_done());

        const QString lost =
            "La connexion au serveur de base de données a été perdue pendant la validation de "
            "l'intervention n°" +
            QString::fromStdString(saved);
        if (cut == CommitCutter::Cut::after_acknowledgement) {
            QVERIFY(recorder().shown.isEmpty());
            QVERIFY(!fd()->isVisible());
            QVERIFY(stored(saved).find("|Saisie coupée|") != std::string::npos);
        } else if (cut == CommitCutter::Cut::after_commit) {
            QCOMPARE(recorder().shown, QStringList{lost + ", mais l'enregistrement a bien été fait."});
            QVERIFY(!fd()->isVisible());
            QVERIFY(stored(saved).find("|Saisie coupée|") != std::string::npos);
        } else {
            QCOMPARE(recorder().shown,
                     QStringList{lost + " : l'enregistrement n'a pas été fait. Vos saisies sont "
                                        "toujours là : validez à nouveau."});
            QVERIFY(fd()->isVisible());
            QCOMPARE(stored(saved), before);
            // Validated again: saved, without a word.
            recorder().clear();
            fd()->btn_valider->click();
            QVERIFY(recorder().shown.isEmpty());
            QVERIFY(!fd()->isVisible());
            QVERIFY(stored(saved).find("|Saisie coupée|") != std::string::npos);
        }
        recorder().clear();
    }

    // The same cut during a deletion: gone from the server, the line goes; still there, the clerk is told.
    void deletion_cut_at_commit_data() {
        QTest::addColumn<CommitCutter::Cut>("cut");
        QTest::newRow("not committed") << CommitCutter::Cut::before_commit;
        QTest::newRow("committed") << CommitCutter::Cut::after_commit;
        QTest::newRow("acknowledged") << CommitCutter::Cut::after_acknowledgement;
    }
    void deletion_cut_at_commit() {
        QFETCH(CommitCutter::Cut, cut);
        CommitCutter relay(first_server_port());
        connect_through(relay);
        const auto direct = qScopeGuard([] { modele.open(); });
        const std::string before = stored(num);

        show_line(num);
        recorder().answers.push_back(QMessageBox::Yes);
        relay.cut_next_commit(cut);
        f_list_interventions->btn_line_delete->click();
        QVERIFY(relay.cut_done());
        if (cut != CommitCutter::Cut::before_commit) {
            QVERIFY(recorder().shown.isEmpty());
            QCOMPARE(stored(num), std::string("#"));
            QCOMPARE(f_list_interventions->flux()->Count(), 0);
        } else {
            QCOMPARE(recorder().shown,
                     QStringList{"La connexion au serveur de base de données a été perdue pendant "
                                 "la suppression de l'intervention n°T-CONC-1 : elle n'a pas été "
                                 "faite."});
            QCOMPARE(stored(num), before);
            QCOMPARE(f_list_interventions->flux()->Count(), 1);
        }
        recorder().clear();
    }
};

GESTINTERV_GUI_TEST_MAIN(TestConcurrentEdit)
#include "test_concurrent_edit.moc"
