// Issuing invoices and credit notes and recording payments, on a database of its own (issued documents are
// never deleted, so they cannot be cleaned out of the shared sample database): numbers in one unbroken
// sequence, also with several sessions issuing at once (on every node of the test cluster when it runs
// there), what was billed kept as it was, and nothing issued ever changing again, whatever path a write
// takes.
#include "admin_connection.h"
#include "document_readers.h"
#include "errors.h"
#include "facture_pdf.h"
#include "modele.h"
#include "regional_settings.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <algorithm>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

// Every call below goes to this database, created and dropped by this test alone. Its name also
// forms the name of the `_proc` account that drop_all removes.
const char* const database = "gi_facturation";
const char* const app_user = "gi_facturation_appli";
const char* const app_password = "Mot-de-passe-d-essai-42";

// Fixture data fills the empty database. It has two customers: TF-CL1 with a VAT number and SIREN,
// and TF-CL2 with those fields NULL. The four services each carry a different VAT code, and DOC01
// at 0.00 is the line the zero-amount refusal needs. The company settings are complete, and their
// 30-day payment delay is what the due-date and lateness checks count from.
const char* const fixture = R"sql(
-- The tests call the procedures as the server's administrator, with the role of a manager: they also
-- change the legal settings and the customers.
INSERT INTO compte (nom, role) VALUES ('root', 'responsable');
INSERT INTO client (num_cl, nom_cl, adresse, cp, ville, tel, tva_intracom, siren) VALUES
  ('TF-CL1', 'Boulangerie Garçon', '3 place Bellecour', '69002', 'Lyon', '04 78 00 00 01', 'FR47398765432', '398765432'),
  ('TF-CL2', 'Françoise Œillet', '8 quai Saint-Vincent', '69001', 'Lyon', NULL, NULL, NULL);
INSERT INTO site (num_site, adresse, cp, ville) VALUES ('TF-S1', '12 rue de l''Église', '69001', 'Lyon');
INSERT INTO installateur (num_inst, nom_inst) VALUES ('TF-IN1', 'Installe & Fils');
INSERT INTO conseiller (num_cons, nom_cons) VALUES ('TF-CS1', 'Testeur');
INSERT INTO contrat (num_contrat, num_site, num_cl, num_inst, date_debut) VALUES
  ('TF-CT1', 'TF-S1', 'TF-CL1', 'TF-IN1', '2020-01-01'), ('TF-CT2', 'TF-S1', 'TF-CL2', 'TF-IN1', '2020-01-01');
INSERT INTO prestation (code_prest, libelle, tarif, unite, code_tva) VALUES
  ('ENT01', 'Entretien chaudière', 95.00, 'forfait', 'intermediaire'),
  ('PIE07', 'Thermocouple', 12.33, 'u', 'reduit'),
  ('DEP02', 'Déplacement', 0.60, 'km', 'normal'),
  ('DOC01', 'Attestation d''entretien', 0.00, 'u', 'zero');
UPDATE societe SET raison_sociale = 'Confort Rhône Maintenance', forme_juridique = 'SARL',
  adresse = '24 rue Servient', cp = '69003', ville = 'Lyon', siret = '41234567800017', rcs_ville = 'Lyon',
  capital = 15000, tva_intracom = 'FR33412345678', delai_paiement = 30, taux_penalites = 12.15;
)sql";

// Result of a child process: ok is true only when it finished in time with exit code 0, and output
// holds its stdout and stderr merged.
struct Finished {
    bool ok;
    QString output;
};

// Runs the loading script against the administrator socket, with the extra arguments in `mode`. It
// returns success and the combined output, so a failed load shows its own messages in the test
// failure.
Finished db_load(const QStringList& mode) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(GESTINTERV_SOURCE_DIR "/scripts/db-load",
                  QStringList{"--socket", QString::fromStdString(AdminConnection::socket()), "--admin",
                              qEnvironmentVariable("GESTINTERV_TEST_ADMIN"), "--database", database,
                              "--app-user", app_user} +
                      mode);
    // The script gets up to 300000 ms (five minutes). A timeout counts as failure even though the
    // output read so far is still returned.
    const bool finished = process.waitForFinished(300000);
    return {finished && process.exitCode() == 0, QString::fromLocal8Bit(process.readAll())};
}

// The current year as digits, used to build expected numbers such as F<year>-000001. Numbering
// restarts per year.
std::string year() {
    return std::to_string(QDate::currentDate().year());
}

// Today in ISO form (yyyy-MM-dd), the date format the procedures are called with here.
std::string today() {
    return QDate::currentDate().toString(Qt::ISODate).toStdString();
}

// A connection to the test database, on node `node` of the test cluster when there is one.
std::unique_ptr<AdminConnection> open_session(int node = 1) {
    // With no cluster variable set, the default AdminConnection is used. Otherwise node N is
    // reached through <cluster>/nodeN/mysqld.sock, so concurrent_issues_leave_no_gap can spread
    // sessions over nodes 1 to 3.
    const QString cluster = qEnvironmentVariable("GESTINTERV_TEST_CLUSTER");
    auto connection = cluster.isEmpty()
                          ? std::make_unique<AdminConnection>()
                          : std::make_unique<AdminConnection>(
                                (cluster + "/node" + QString::number(node) + "/mysqld.sock").toStdString());
    // Each session selects the test database and uses READ COMMITTED, so a session sees the rows
    // other sessions commit between its statements.
    connection->run(std::string("USE ") + database);
    connection->run("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
    return connection;
}

// True when the test cluster variable is set, which is the same condition open_session uses to
// pick a node socket.
bool cluster_running() {
    return !qEnvironmentVariableIsEmpty("GESTINTERV_TEST_CLUSTER");
}

// An intervention of contract `contrat` with lines "code:quantity", as the application saves them.
void intervention(AdminConnection& db, const std::string& num, const std::vector<std::string>& lines,
                  const std::string& contrat = "TF-CT1", const std::string& date = "2026-01-15") {
    // The intervention runs 08:00 to 09:00 with consultant TF-CS1. Its lines are then added one
    // call at a time, in the order given, which is the order sp_facture_lignes later returns them.
    // An empty `lines`, as for TF-VIDE, leaves an intervention with no invoice line.
    db.run("CALL sp_intervention_insert('" + num + "', '" + contrat + "', 'TF-CS1', '" + date +
           "', '08:00', '09:00', 'Entretien')");
    for (const std::string& line : lines) {
        // Each entry is split at its first colon: "DEP02:35" becomes code DEP02 and quantity 35.
        // The last argument is passed as an empty string.
        const auto colon = line.find(':');
        db.run("CALL sp_intervention_facture_insert('" + num + "', '" + line.substr(0, colon) + "', '" +
               line.substr(colon + 1) + "', '')");
    }
}

// Issues the intervention's invoice in its own committed transaction and returns the number that
// the procedure left in @numero. A refusal surfaces as the exception AdminConnection::run raises,
// and no number is returned.
std::string issue(AdminConnection& db, const std::string& num) {
    db.run("START TRANSACTION");
    db.run("CALL sp_facture_emettre('" + num + "', @numero)");
    db.run("COMMIT");
    return db.scalar("SELECT @numero");
}

// The message of the refusal of `statement`, empty when it went through.
std::string refusal(AdminConnection& db, const std::string& statement) {
    try {
        db.run("START TRANSACTION");
        db.run(statement);
        db.run("ROLLBACK");
    } catch (const DatabaseError& e) {
        db.run("ROLLBACK");
        return e.what();
    }
    return {};
}

// Every row of every table that billing writes, as a digest.
std::string billing_state(AdminConnection& db) {
    // Raises the GROUP_CONCAT limit so that joining every row's hash of a table is not cut short,
    // which would hide a difference in later rows.
    db.run("SET SESSION group_concat_max_len = 1073741824");
    std::string state;
    for (const std::string table : {"facture", "facture_ligne", "paiement", "numerotation", "ligne_facture",
                                    "ligne_facture_retiree", "intervention"}) {
        // Builds a list like QUOTE(`id`),QUOTE(`numero`),… from the table's columns. QUOTE turns
        // NULL into the text NULL, which CONCAT_WS would otherwise skip, so a NULL and an empty
        // value hash differently.
        const std::string columns =
            db.scalar("SELECT GROUP_CONCAT('QUOTE(`', COLUMN_NAME, '`)' ORDER BY ORDINAL_POSITION) FROM "
                      "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '" +
                      table + "'");
        // Each row is hashed, those hashes are joined and hashed once more. IFNULL gives a fixed
        // digest for an empty table.
        state += db.scalar("SELECT MD5(IFNULL(GROUP_CONCAT(MD5(CONCAT_WS('|', " + columns +
                           ")) ORDER BY 1), '')) FROM " + table) +
                 " ";
    }
    return state;
}

} // namespace

// The slots run in declaration order and share one database, so later tests rely on what earlier
// ones issued. For example, "already issued" needs TF-1 from the first test,
// next_number_after_refusals needs the five refusals before it, and the export counts every
// document issued so far.
class TestFacturation : public QObject {
    Q_OBJECT

    std::unique_ptr<AdminConnection> db;

    // Removes the database, the application account on the three local host forms, and the
    // procedures' account. IF EXISTS lets it run both before loading, to clear anything left by a
    // run that stopped before cleanup, and after the last test.
    void drop_all() {
        AdminConnection admin;
        admin.run(std::string("DROP DATABASE IF EXISTS ") + database);
        for (const char* host : {"localhost", "127.0.0.1", "::1"})
            admin.run(std::string("DROP USER IF EXISTS '") + app_user + "'@'" + host + "'");
        admin.run(std::string("DROP USER IF EXISTS '") + database + "_proc'@'localhost'");
    }

private slots:
    // The application password goes to a temporary file, because the loading script reads it from
    // a file. flush() makes the bytes reach the disk before the script opens it, and the file
    // lives until this slot returns. --no-sample leaves only the fixture's data, so invoice
    // numbers start at 000001.
    void initTestCase() {
        REQUIRE_TEST_SERVER();
        drop_all();
        QTemporaryFile password;
        QVERIFY(password.open());
        password.write(QByteArray(app_password) + "\n");
        password.flush();
        const Finished loaded = db_load({"--app-password-file", password.fileName(), "--no-sample"});
        QVERIFY2(loaded.ok, qPrintable(loaded.output));
        // On a cluster, the next connection may land on a node that has not applied the load yet.
        // Waiting first keeps the USE and the fixture from failing there.
        AdminConnection::wait_for_cluster();
        db = open_session();
        db->run(fixture);
        // The three interventions the refusal and numbering tests need: TF-VIDE with no line,
        // TF-ZERO with a 0.00 € line (DOC01), and TF-2, which is issued only after the refusals.
        intervention(*db, "TF-VIDE", {});
        intervention(*db, "TF-ZERO", {"DEP02:1", "DOC01:1"});
        intervention(*db, "TF-2", {"DEP02:10"});
    }

    void cleanupTestCase() {
        db.reset();
        drop_all();
    }

    // The number follows the last of the year; the invoice keeps the customer, the site, the company and the
    // lines as they were, and its VAT per rate is computed on the rate's total, rounded once.
    void issued_invoice_keeps_what_was_billed() {
        // At 5,5 %: three thermocouples at 12,33 = 36,99 → 2,03 (line by line, 0,68 × 3 = 2,04).
        intervention(*db, "TF-1", {"ENT01:1", "PIE07:1", "PIE07:1", "PIE07:1", "DEP02:35"});
        // The net total is 95.00 + 36.99 + 35 × 0.60 = 152.99. VAT per rate is 10 % of 95.00 =
        // 9.50, 5.5 % of 36.99 = 2.03, and 20 % of 21.00 = 4.20, giving 15.73 and a gross total of
        // 168.72.
        const std::string numero = issue(*db, "TF-1");
        QCOMPARE(numero, "F" + year() + "-000001");

        // Changes the customer, a service price and the company name after issuing. The invoice
        // read back must still show the old values, which proves it holds its own copy rather than
        // reading the live rows.
        db->run("CALL sp_client_update('TF-CL1', 'Autre nom', 'ailleurs', '69100', 'Villeurbanne', '', '', "
                "'398765432', 'FR47398765432', '1')");
        db->run("UPDATE prestation SET tarif = 99 WHERE code_prest = 'ENT01'");
        db->run("UPDATE societe SET raison_sociale = 'Nouveau nom' WHERE id = 1");
        db->run("CALL sp_facture_num('" + numero + "', @t)");
        // The check date_echeance - INTERVAL 30 DAY = date_emission yields 1 when the due date is
        // the issue date plus the company's 30-day delay.
        QCOMPARE(
            db->scalar("SELECT CONCAT_WS('|', nature, num_interv, client_nom, client_adresse, client_tva, "
                       "client_siren, site_adresse, vendeur_raison, vendeur_siret, date_echeance - "
                       "INTERVAL 30 DAY = date_emission, total_ht, total_tva, total_ttc, reste_du) FROM "
                       "tmp_facture_fiche"),
            std::string("facture|TF-1|Boulangerie Garçon|3 place Bellecour|FR47398765432|398765432|12 rue "
                        "de l'Église|Confort Rhône Maintenance|41234567800017|1|152.99|15.73|168.72|168.72"));
        db->run("CALL sp_facture_lignes('" + numero + "', @t)");
        QCOMPARE(
            db->scalar("SELECT GROUP_CONCAT(CONCAT_WS(' ', code, qté, tarif, tva, montant) ORDER BY ligne "
                       "SEPARATOR '; ') FROM tmp_facture_lignes"),
            std::string("ENT01 1.00 95.00 10.00 95.00; PIE07 1.00 12.33 5.50 12.33; PIE07 1.00 12.33 5.50 "
                        "12.33; PIE07 1.00 12.33 5.50 12.33; DEP02 35.00 0.60 20.00 21.00"));
        // Restores the company name and the ENT01 price. Later tests expect 95.00: TF-6 must again
        // total 15.73 of VAT and the export reads the company name.
        db->run("UPDATE societe SET raison_sociale = 'Confort Rhône Maintenance' WHERE id = 1");
        db->run("UPDATE prestation SET tarif = 95 WHERE code_prest = 'ENT01'");
    }

    // A refused issue is refused whole: no number taken, nothing written; the next issue takes the next
    // number.
    void refused_issue_takes_no_number_data() {
        // Each row gives a statement run before issuing (possibly empty), the intervention to
        // issue, and a piece of the refusal message. The last row blanks three legal fields to
        // reach the legal-settings refusal.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("intervention");
        QTest::addColumn<QString>("message");
        QTest::newRow("no line") << ""
                                 << "TF-VIDE"
                                 << "n'a aucune ligne de facture";
        QTest::newRow("a line at 0 €") << ""
                                       << "TF-ZERO"
                                       << "La ligne « DOC01 – Attestation d'entretien » est à 0,00 €";
        QTest::newRow("already issued") << ""
                                        << "TF-1"
                                        << "est déjà facturée (facture F";
        QTest::newRow("unknown") << ""
                                 << "TF-ABSENTE"
                                 << "Intervention inconnue";
        QTest::newRow("missing legal settings")
            << "UPDATE societe SET siret = '', rcs_ville = '', capital = NULL WHERE id = 1"
            << "TF-2"
            << "Mentions légales manquantes : SIRET, ville du RCS, capital social.";
    }
    // The legal settings are saved first, so the test can check they are put back whatever the
    // setup changed.
    void refused_issue_takes_no_number() {
        QFETCH(QString, setup);
        QFETCH(QString, intervention);
        QFETCH(QString, message);
        const std::string legal = db->scalar("SELECT CONCAT_WS('|', siret, rcs_ville, capital) FROM societe");
        if (!setup.isEmpty()) db->run(setup.toStdString());
        // The snapshot is taken after the setup, so the comparison covers only what the refused
        // issue might have written.
        const std::string before = billing_state(*db);
        const std::string refused =
            refusal(*db, "CALL sp_facture_emettre('" + intervention.toStdString() + "', @n)");
        // The legal fields are restored before any check. A failing QVERIFY returns from the slot
        // at once, and the blank SIRET would otherwise refuse every later issue.
        db->run(
            "UPDATE societe SET siret = '41234567800017', rcs_ville = 'Lyon', capital = 15000 WHERE id = 1");
        QVERIFY2(QString::fromStdString(refused).contains(message), refused.c_str());
        QCOMPARE(billing_state(*db), before);
        QCOMPARE(db->scalar("SELECT CONCAT_WS('|', siret, rcs_ville, capital) FROM societe"), legal);
    }

    // After five refused issues the next number is 000002, directly after TF-1's 000001, so the
    // refusals consumed none.
    void next_number_after_refusals() { QCOMPARE(issue(*db, "TF-2"), "F" + year() + "-000002"); }

    // Once issued, every write that would alter the invoice is refused with its reason, through the
    // procedures as through the tables, and nothing changes; what the invoice does not show stays open.
    void issued_invoice_is_frozen_data() {
        // Each row is a write aimed at TF-1 or at the issued documents, plus a piece of the
        // refusal expected. Writes go both through the procedures and straight at the tables.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        const QString invoiced = "est facturée (facture F";
        const QString document = "ne se modifie pas";
        QTest::newRow("rewrite lines") << "CALL sp_intervention_facture_delete('TF-1')" << invoiced;
        QTest::newRow("add a line") << "CALL sp_intervention_facture_insert('TF-1', 'DEP02', '1', '')"
                                    << invoiced;
        QTest::newRow("delete intervention") << "CALL sp_intervention_delete('TF-1', '1')" << invoiced;
        QTest::newRow("change date")
            << "CALL sp_intervention_update('TF-1', 'TF-CT1', 'TF-CS1', '2026-02-01', '08:00', '09:00', "
               "'Entretien', '1')"
            << invoiced;
        QTest::newRow("change contract")
            << "CALL sp_intervention_update('TF-1', 'TF-CT2', 'TF-CS1', '2026-01-15', '08:00', '09:00', "
               "'Entretien', '1')"
            << invoiced;
        QTest::newRow("line table: update")
            << "UPDATE ligne_facture SET qte = 2 WHERE num_interv = 'TF-1'" << invoiced;
        QTest::newRow("line table: delete")
            << "DELETE FROM ligne_facture WHERE num_interv = 'TF-1'" << invoiced;
        QTest::newRow("line table: insert")
            << "INSERT INTO ligne_facture (num_interv, code_prest, libelle, tarif, unite, qte, montant, "
               "taux_tva) VALUES ('TF-1', 'DEP02', 'x', 1, 'u', 1, 1, 20)"
            << invoiced;
        QTest::newRow("intervention table: delete")
            << "DELETE FROM intervention WHERE num_interv = 'TF-1'" << invoiced;
        QTest::newRow("invoice: amount") << "UPDATE facture SET total_ttc = 1" << document;
        QTest::newRow("invoice: customer") << "UPDATE facture SET client_nom = 'x'" << document;
        QTest::newRow("invoice: delete") << "DELETE FROM facture"
                                         << "ne se supprime pas";
        QTest::newRow("invoice line: update") << "UPDATE facture_ligne SET montant = 0"
                                              << "ne se modifient pas";
        QTest::newRow("invoice line: delete") << "DELETE FROM facture_ligne"
                                              << "ne se suppriment pas";
        QTest::newRow("invoice line: insert")
            << "INSERT INTO facture_ligne (id_facture, code_prest, libelle, unite, qte, tarif, taux_tva, "
               "montant) SELECT MIN(id), 'X', 'x', 'u', 1, 1, 20, 1 FROM facture"
            << "ne reçoit plus de ligne";
        QTest::newRow("number: back") << "UPDATE numerotation SET dernier = dernier - 1"
                                      << "ne se reprend pas";
        QTest::newRow("number: skip") << "UPDATE numerotation SET dernier = dernier + 2"
                                      << "ne se reprend pas";
        QTest::newRow("number: delete") << "DELETE FROM numerotation"
                                        << "ne se reprend pas";
        QTest::newRow("payment: update") << "UPDATE paiement SET montant = 1"
                                         << "ne se modifie pas";
        QTest::newRow("payment: delete") << "DELETE FROM paiement"
                                         << "ne se supprime pas";
    }
    // Runs once per data row. The payment is recorded only when the table is still empty, so
    // exactly one 10 € card payment on F<year>-000001 exists for the rows that update or delete
    // payments.
    void issued_invoice_is_frozen() {
        QFETCH(QString, statement);
        QFETCH(QString, message);
        if (db->scalar("SELECT COUNT(*) FROM paiement") == "0")
            db->run("CALL sp_paiement_enregistrer('F" + year() + "-000001', '" + today() +
                    "', '10', 'carte')");
        // The snapshot is taken after that payment, so a row's own refused write is the only thing
        // that could change the digest.
        const std::string before = billing_state(*db);
        const std::string refused = refusal(*db, statement.toStdString());
        QVERIFY2(QString::fromStdString(refused).contains(message), refused.c_str());
        QCOMPARE(billing_state(*db), before);
    }

    // The times and the object are not shown on the invoice, so this update of the issued TF-1
    // goes through.
    void what_the_invoice_does_not_show_stays_open() {
        db->run("CALL sp_intervention_update('TF-1', 'TF-CT1', 'TF-CS1', '2026-01-15', '10:00', '11:30', "
                "'Entretien et réglage', '1')");
        QCOMPARE(db->scalar("SELECT objet FROM intervention WHERE num_interv = 'TF-1'"),
                 std::string("Entretien et réglage"));
        // @n is cleared first, so the number read back can only have come from
        // sp_intervention_facturee. The call for TF-VIDE must then leave @n NULL, which shows here
        // as 'aucune'.
        db->run("SET @n = NULL");
        db->run("CALL sp_intervention_facturee('TF-1', @n)");
        QCOMPARE(db->scalar("SELECT @n"), "F" + year() + "-000001");
        db->run("CALL sp_intervention_facturee('TF-VIDE', @n)");
        QCOMPARE(db->scalar("SELECT IFNULL(@n, 'aucune')"), std::string("aucune"));
    }

    // Credit notes take back part of a line, then what remains of the invoice, never more; numbered in
    // their own series, with the invoice's snapshot.
    void credit_notes_take_back_at_most_what_remains() {
        // TF-3 is on contract TF-CT2, so its customer is TF-CL2 (Françoise Œillet). Its lines are
        // 2 × 95.00 at 10 % and 10 × 0.60 at 20 %: 196.00 net, 20.20 VAT, 216.20 gross.
        intervention(*db, "TF-3", {"ENT01:2", "DEP02:10"}, "TF-CT2");
        const std::string facture = issue(*db, "TF-3");
        db->run("CALL sp_facture_lignes('" + facture + "', @t)");
        const std::string ent01 = db->scalar("SELECT ligne FROM tmp_facture_lignes WHERE code = 'ENT01'");

        // Builds a credit-note call for one invoice line and a quantity with a decimal comma.
        // Empty line and quantity mean everything that remains; the new number lands in @a.
        auto credit = [&](const std::string& ligne, const std::string& qte) {
            return "CALL sp_avoir_emettre('" + facture + "', '" + ligne + "', '" + qte + "', @a)";
        };
        // Quantity 2,5 is refused because the line holds 2,00. The -1 quantity and a line id that
        // is not on the invoice are refused as well.
        QVERIFY(QString::fromStdString(refusal(*db, credit(ent01, "2,5"))).contains("2,00 au plus"));
        QVERIFY(QString::fromStdString(refusal(*db, credit(ent01, "-1"))).contains("Quantité invalide"));
        QVERIFY(QString::fromStdString(refusal(*db, credit("999999", ""))).contains("n'est pas une ligne"));

        // Half a service is 0.5 × 95.00 = 47.50 net plus 4.75 VAT (10 %), 52.25 gross. It is the
        // first credit note, so it takes A<year>-000001 in a series separate from the invoices.
        db->run(credit(ent01, "0,5"));
        const std::string partial = db->scalar("SELECT @a");
        QCOMPARE(partial, "A" + year() + "-000001");
        db->run("CALL sp_facture_num('" + partial + "', @t)");
        QCOMPARE(
            db->scalar("SELECT CONCAT_WS('|', nature, facture_corrigee, client_nom, total_ht, total_tva, "
                       "total_ttc) FROM tmp_facture_fiche"),
            "avoir|" + facture + "|Françoise Œillet|47.50|4.75|52.25");

        // The whole of what remains: 1,5 of the service (142,50) and the travel (6,00).
        db->run(credit("", ""));
        // What remains is 1.5 × 95.00 = 142.50 plus the 6.00 of travel, 148.50 net. Its VAT is
        // 14.25 + 1.20 = 15.45, so 163.95 gross, and 52.25 + 163.95 = 216.20 leaves the invoice's
        // reste_du at 0.00.
        QCOMPARE(db->scalar("SELECT @a"), "A" + year() + "-000002");
        db->run("CALL sp_facture_num(@a, @t)");
        QCOMPARE(db->scalar("SELECT total_ht FROM tmp_facture_fiche"), std::string("148.50"));
        db->run("CALL sp_facture_num('" + facture + "', @t)");
        QCOMPARE(db->scalar("SELECT CONCAT(total_ttc, ' ', reste_du) FROM tmp_facture_fiche"),
                 std::string("216.20 0.00"));

        // A third credit note for the whole is refused since nothing remains, and a credit note
        // cannot itself be credited.
        QVERIFY(
            QString::fromStdString(refusal(*db, credit("", ""))).contains("il ne reste rien à reprendre"));
        QVERIFY(QString::fromStdString(refusal(*db, "CALL sp_avoir_emettre('" + partial + "', '', '', @a)"))
                    .contains("est un avoir"));
    }

    // A payment is refused beyond what is due, negative, nil, in the future, before the invoice, or of an
    // unknown kind; the invoice's state follows its payments and its due date.
    void payments_data() {
        // Each row gives a payment date (empty means today), an amount with a decimal comma, a
        // payment mode and the expected refusal. Every row targets TF-4, due 176.50.
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("montant");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("message");
        const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
        // TF-4 is 100 × 0.60 = 60.00 at 20 % (12.00 VAT) plus 95.00 at 10 % (9.50), so 155.00 +
        // 21.50 = 176.50 is due. 200 exceeds it.
        QTest::newRow("over what is due") << ""
                                          << "200"
                                          << "chèque"
                                          << "dépasse le reste dû de la facture (176,50 €)";
        QTest::newRow("negative") << ""
                                  << "-5"
                                  << "chèque"
                                  << "Montant du règlement invalide";
        QTest::newRow("nil") << ""
                             << "0,00"
                             << "chèque"
                             << "Montant du règlement invalide";
        QTest::newRow("three decimals") << ""
                                        << "1,005"
                                        << "chèque"
                                        << "Montant du règlement invalide";
        QTest::newRow("in the future") << tomorrow << "10"
                                       << "chèque"
                                       << "est dans le futur";
        QTest::newRow("before the invoice") << "2020-01-01"
                                            << "10"
                                            << "chèque"
                                            << "précède celle de la facture";
        QTest::newRow("not a date") << "31/02/2026"
                                    << "10"
                                    << "chèque"
                                    << "Date invalide";
        QTest::newRow("unknown kind") << ""
                                      << "10"
                                      << "bitcoin"
                                      << "Mode de règlement inconnu";
    }
    // TF-4 is created and issued on the first data row only, because the slot runs once per row
    // and a second issue would be refused.
    void payments() {
        QFETCH(QString, date);
        QFETCH(QString, montant);
        QFETCH(QString, mode);
        QFETCH(QString, message);
        if (db->scalar("SELECT COUNT(*) FROM intervention WHERE num_interv = 'TF-4'") == "0") {
            intervention(*db, "TF-4", {"DEP02:100", "ENT01:1"}, "TF-CT1");
            issue(*db, "TF-4");
        }
        const std::string facture =
            db->scalar("SELECT numero FROM facture WHERE num_interv = 'TF-4' AND nature = 'facture'");
        // Each refused payment must leave every billing table unchanged, so
        // state_follows_payments_and_due_date starts from TF-4 with nothing paid.
        const std::string before = billing_state(*db);
        const std::string refused =
            refusal(*db, "CALL sp_paiement_enregistrer('" + facture + "', '" +
                             (date.isEmpty() ? today() : date.toStdString()) + "', '" +
                             montant.toStdString() + "', '" + mode.toStdString() + "')");
        QVERIFY2(QString::fromStdString(refused).contains(message), refused.c_str());
        QCOMPARE(billing_state(*db), before);
    }

    void state_follows_payments_and_due_date() {
        const std::string facture =
            db->scalar("SELECT numero FROM facture WHERE num_interv = 'TF-4' AND nature = 'facture'");
        // Lists the one invoice by its number and returns its state, amount paid and amount still
        // due.
        auto state = [&] {
            db->run("CALL sp_facture_liste('" + facture + "', NULL, NULL, NULL, NULL, @t)");
            return db->scalar("SELECT CONCAT_WS('|', `état`, `réglé`, `reste dû`) FROM tmp_facture_liste");
        };
        QCOMPARE(state(), std::string("à payer|0.00|176.50"));
        // 100,50 leaves 176.50 - 100.50 = 76.00, partly paid. 76 then settles it.
        db->run("CALL sp_paiement_enregistrer('" + facture + "', '" + today() + "', '100,5', 'virement')");
        QCOMPARE(state(), std::string("payée partiellement|100.50|76.00"));
        db->run("CALL sp_paiement_enregistrer('" + facture + "', '" + today() + "', '76', 'espèces')");
        QCOMPARE(state(), std::string("payée|176.50|0.00"));

        // Issued 45 days ago at 30 days: late, in the list of late invoices and found by its state.
        intervention(*db, "TF-5", {"DEP02:10"}, "TF-CT2");
        db->run("START TRANSACTION");
        // Issues through the internal procedure, which takes the issue date. Backdated 45 days
        // with a 30-day delay, TF-5 is 15 days late, and its 10 × 0.60 + 20 % = 7.20 is still due.
        db->run("CALL priv_facture_emettre('TF-5', CURDATE() - INTERVAL 45 DAY, @late)");
        db->run("COMMIT");
        db->run("CALL sp_facture_retards(@t)");
        QCOMPARE(db->scalar("SELECT GROUP_CONCAT(CONCAT_WS('|', `numéro` = @late, `jours de retard`, client, "
                            "`reste dû`)) FROM tmp_facture_retards"),
                 std::string("1|15|Françoise Œillet|7.20"));
        // The filter 'oeillet' finds the customer written Œillet, so the search ignores that
        // spelling difference.
        db->run("CALL sp_facture_liste(NULL, 'oeillet', NULL, NULL, 'en retard', @t)");
        QCOMPARE(db->scalar("SELECT GROUP_CONCAT(`numéro` = @late) FROM tmp_facture_liste"),
                 std::string("1"));
        // TF-CL2's credit notes are the two issued against TF-3.
        db->run("CALL sp_facture_liste(NULL, 'TF-CL2', NULL, NULL, 'avoir', @t)");
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM tmp_facture_liste"), std::string("2"));
    }

    // The application's account issues, reads back and refuses as the procedures do; an issued invoice and a
    // credit note read back from the server make Factur-X files that show every mandatory mention.
    void documents_read_back_by_the_application() {
        // French regional settings make rates print as 5,5. The three environment variables make
        // modele open with the application account instead of the administrator.
        set_regional(RegionalSettings::french());
        qputenv("GESTINTERV_DB_NAME", database);
        qputenv("GESTINTERV_DB_USER", app_user);
        qputenv("GESTINTERV_DB_PASSWORD", app_password);
        modele.open();
        // TF-6 has the same amounts as TF-1, PIE07 × 3 on one line giving 36.99. Its VAT is
        // therefore 15.73 again, which relies on the ENT01 price having been restored to 95.
        intervention(*db, "TF-6", {"ENT01:1", "PIE07:3", "DEP02:35"});
        const std::string numero = modele.facture_emettre("TF-6");
        QVERIFY(numero.starts_with("F" + year() + "-"));
        QCOMPARE(modele.intervention_facturee("TF-6"), numero);
        // A refused payment reaches the application as a DatabaseError naming the field at fault,
        // here montant.
        try {
            modele.paiement_enregistrer(numero, today(), "-3", "chèque");
            QFAIL("a negative payment was recorded");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.champ(), std::string("montant"));
        }

        const FactureEmise facture = modele.facture_emise(numero);
        db->run("CALL sp_facture_num('" + numero + "', @t)");
        QCOMPARE(facture.totaux.ttc.canonique(), db->scalar("SELECT total_ttc FROM tmp_facture_fiche"));
        QCOMPARE(facture.totaux.tva.canonique(), std::string("15.73"));
        QCOMPARE(facture.date_echeance, facture.date_emission.addDays(30));
        QCOMPARE(facture.conditions_paiement, std::string("Paiement à 30 jours"));
        QCOMPARE(facture.acheteur.siren, std::string("398765432"));
        QCOMPARE(facture.lignes.size(), std::size_t(3));
        QCOMPARE(facture.lignes[1].libelle, std::string("Thermocouple"));
        QCOMPARE(facture.lignes[1].taux.texte(), std::string("5,5"));

        // A credit note for everything remaining on a fresh invoice must equal its gross total.
        const std::string avoir_numero = modele.avoir_emettre(numero, "", "");
        const FactureEmise avoir = modele.facture_emise(avoir_numero);
        QVERIFY(avoir.avoir());
        QCOMPARE(avoir.facture_corrigee, numero);
        QCOMPARE(avoir.totaux.ttc, facture.totaux.ttc);

        QTemporaryDir dir;
        // Writes each document as a Factur-X PDF and reads its text back. Both the extracted text
        // and each mention go through simplified(), so line breaks the PDF adds do not break the
        // match.
        for (const FactureEmise* document : {&facture, &avoir}) {
            const QString path = dir.filePath(QString::fromStdString(document->numero) + ".pdf");
            ecrire_facturx(path, *document);
            const QString text = pdf_text(path).simplified();
            for (const std::string& mention :
                 {document->numero, mention_vendeur(document->vendeur), mention_penalites(document->vendeur),
                  mention_indemnite(document->vendeur), mention_escompte(), std::string("FR33412345678"),
                  document->acheteur.nom, std::string("12 rue de l'Église")})
                QVERIFY2(text.contains(QString::fromStdString(mention).simplified()), mention.c_str());
        }
        modele.close();
    }

    // The monthly export as a script runs it: the period's invoices and credit notes into the folder, the
    // program's own settings; a French message and a failure status for anything that stops it.
    void export_from_the_command_line_data() {
        // Each row gives the export's arguments, whether a password is provided, the expected exit
        // status and a message. DOSSIER stands for the temporary folder, filled in by the slot.
        // Argument errors end with status 2, and the missing password with status 1.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString from = QDate::currentDate().addDays(-60).toString(Qt::ISODate);
        const QString to = QDate::currentDate().toString(Qt::ISODate);
        QTest::newRow("the period") << QStringList{from, to, "DOSSIER"} << true << 0
                                    << "factures et avoirs exportés dans";
        QTest::newRow("not a date") << QStringList{"2026-02-30", to, "DOSSIER"} << true << 2
                                    << "Date invalide : « 2026-02-30 » (format attendu AAAA-MM-JJ).";
        QTest::newRow("period backwards") << QStringList{to, from, "DOSSIER"} << true << 2 << "Période vide";
        QTest::newRow("no folder") << QStringList{from, to, "DOSSIER/absent"} << true << 2
                                   << "Dossier introuvable";
        QTest::newRow("missing argument") << QStringList{from, to} << true << 2 << "Usage : gestinterv";
        QTest::newRow("no password") << QStringList{from, to, "DOSSIER"} << false << 1
                                     << "Export des factures impossible : Aucun mot de passe";
    }
    void export_from_the_command_line() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, password);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Puts the real temporary folder in place of DOSSIER. "DOSSIER/absent" thus names a folder
        // that does not exist.
        arguments.replaceInStrings("DOSSIER", dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("GESTINTERV_DB_NAME", database);
        environment.insert("GESTINTERV_DB_USER", app_user);
        // Without a password, the variable is removed and the settings path points to an empty
        // device. The two statements of the else branch are joined by a comma, so both run.
        if (password)
            environment.insert("GESTINTERV_DB_PASSWORD", app_password);
        else
            environment.remove("GESTINTERV_DB_PASSWORD"),
                environment.insert("GESTINTERV_CONFIG", "/dev/null");
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(GESTINTERV_PROGRAM, QStringList{"--exporter-factures"} + arguments);
        QVERIFY(program.waitForFinished(120000));
        const QString output =
            QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
        QVERIFY2(output.contains(message), qPrintable(output));
        QCOMPARE(program.exitCode(), status);
        // Only a successful export has files to check.
        if (status != 0) return;
        // Every document of the period, those issued 45 days ago included.
        const std::string expected =
            db->scalar("SELECT GROUP_CONCAT(CONCAT(numero, '.pdf') ORDER BY numero) FROM "
                       "facture WHERE date_emission >= CURDATE() - INTERVAL 60 DAY");
        // The expected list is every document issued within the last 60 days, TF-5's backdated
        // invoice included. Sorting by name on both sides makes the comparison independent of
        // write order.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name).join(',').toStdString(), expected);
        QVERIFY(
            pdf_text(dir.filePath(QString::fromStdString("A" + year() + "-000001.pdf"))).contains("Avoir"));
    }

    // Several workstations issue invoices at once, some of them cancelling theirs: every number committed
    // is there once, and they follow each other without a gap. Under the test cluster the sessions are spread
    // over its nodes; a transaction that the cluster refuses at commit (a concurrent write on another node)
    // is started again, as the application does.
    void concurrent_issues_leave_no_gap() {
        // Six sessions of eight issues: 48 invoices expected. `first` is the next free number of
        // this year's F series before any of them.
        const int sessions = 6, per_session = 8;
        const std::string first =
            db->scalar("SELECT IFNULL(MAX(dernier), 0) + 1 FROM numerotation WHERE serie = 'F' AND annee = "
                       "YEAR(CURDATE())");
        // All 48 interventions are created on the main connection before the threads start, and
        // the wait lets every node see them.
        for (int s = 0; s < sessions; ++s)
            for (int i = 0; i < per_session; ++i)
                intervention(*db, "TC-" + std::to_string(s) + "-" + std::to_string(i), {"DEP02:1"});
        AdminConnection::wait_for_cluster();

        std::vector<std::unique_ptr<AdminConnection>> connections;
        for (int s = 0; s < sessions; ++s)
            connections.push_back(open_session(cluster_running() ? 1 + s % 3 : 1));
        std::vector<std::vector<std::string>> issued(sessions);
        std::vector<std::string> failures(sessions);
        std::vector<std::thread> threads;
        // Each thread writes only its own slots in issued and failures, so no lock is needed. s is
        // captured by value, since the loop variable changes.
        for (int s = 0; s < sessions; ++s)
            threads.emplace_back([&, s] {
                AdminConnection& c = *connections[s];
                try {
                    for (int i = 0; i < per_session; ++i) {
                        const std::string num = "TC-" + std::to_string(s) + "-" + std::to_string(i);
                        // Every third issue is first cancelled: its number goes to the next one.
                        for (bool cancel = i % 3 == 0;;) {
                            try {
                                c.run("START TRANSACTION");
                                c.run("CALL sp_facture_emettre('" + num + "', @n)");
                                if (cancel) {
                                    c.run("ROLLBACK");
                                    cancel = false;
                                    continue;
                                }
                                c.run("COMMIT");
                                issued[s].push_back(c.scalar("SELECT @n"));
                                break;
                            } catch (const DatabaseError& e) {
                                // Only these two error codes lead to a rollback and a new attempt
                                // of the same step. Any other error leaves the loop and is stored
                                // in failures.
                                if (e.code() != 1213 && e.code() != 1205) throw;
                                c.run("ROLLBACK");
                            }
                        }
                    }
                } catch (const std::exception& e) {
                    // Test macros are not used inside threads. The error is kept and checked on
                    // the main thread after join.
                    failures[s] = e.what();
                }
            });
        for (auto& t : threads)
            t.join();
        for (const std::string& failure : failures)
            QVERIFY2(failure.empty(), failure.c_str());

        // The set removes duplicates: 48 numbers collected and 48 distinct ones mean no number was
        // given twice.
        std::set<std::string> numbers;
        std::size_t count = 0;
        for (const auto& list : issued) {
            numbers.insert(list.begin(), list.end());
            count += list.size();
        }
        QCOMPARE(count, std::size_t(sessions * per_session));
        QCOMPARE(numbers.size(), count);
        const int from = std::stoi(first);
        int expected = from;
        // The set iterates in text order, which is numeric order here, since the year and the six
        // zero-padded digits have fixed width. Each number must equal first, first + 1 and so on,
        // so there is no gap.
        for (const std::string& numero : numbers) {
            char wanted[32];
            std::snprintf(wanted, sizeof wanted, "F%s-%06d", year().c_str(), expected++);
            QCOMPARE(numero, std::string(wanted));
        }
        // Commits made on other nodes must reach the main connection's node before it counts
        // invoices. If first was 7, 48 numbers end with dernier at 54.
        AdminConnection::wait_for_cluster();
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM facture WHERE num_interv LIKE 'TC-%'"),
                 std::to_string(count));
        QCOMPARE(db->scalar("SELECT dernier FROM numerotation WHERE serie = 'F' AND annee = YEAR(CURDATE())"),
                 std::to_string(from + count - 1));
    }
};

QTEST_MAIN(TestFacturation)
#include "test_facturation.moc"
