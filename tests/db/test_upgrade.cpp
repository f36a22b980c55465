// Bringing a database made by the previous release up to date: every row kept, the same schema, procedures
// and rights as a database created today, and every upgrade safe to replay after a cut.
#include "admin_connection.h"
#include "errors.h"

#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>
#include <map>

namespace {

const char* const upgraded = "gi_maj_ancienne";
const char* const fresh = "gi_maj_neuve";
const char* const app_user = "gi_maj_appli";
const char* const fresh_app_user = "gi_maj_neuve_appli";
// The release in the field: its database files and its own loader.
const QString previous_release = QStringLiteral(GESTINTERV_SOURCE_DIR "/tests/db/previous_release/");
// An older one, from before invoice lines kept their price: loaded file by file, as its installer did.
const QString release_before_invoice_prices =
    QStringLiteral(GESTINTERV_SOURCE_DIR "/tests/db/release_before_invoice_prices/");

struct Finished {
    bool ok;
    QString output;
};

Finished run(const QString& program, const QStringList& args, const QString& input_file = {}) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!input_file.isEmpty()) process.setStandardInputFile(input_file);
    process.start(program, args);
    const bool finished = process.waitForFinished(300000);
    if (!finished) process.kill(), process.waitForFinished();
    return {finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            program + " " + args.join(' ') + ":\n" + QString::fromLocal8Bit(process.readAll())};
}

QStringList admin_args() {
    return {"--no-defaults",
            "--protocol=socket",
            "--socket=" + QString::fromStdString(AdminConnection::socket()),
            "-u",
            qEnvironmentVariable("GESTINTERV_TEST_ADMIN"),
            "--default-character-set=utf8mb4"};
}

// `loader`: today's scripts/db-load, or a previous release's.
Finished db_load(const char* database, const QStringList& mode, const char* user = app_user,
                 const QString& loader = QStringLiteral(GESTINTERV_SOURCE_DIR "/scripts/db-load")) {
    return run(loader, QStringList{"--socket", QString::fromStdString(AdminConnection::socket()), "--admin",
                                   qEnvironmentVariable("GESTINTERV_TEST_ADMIN"), "--database", database,
                                   "--app-user", user} +
                           mode);
}

// A password file for the loaders, removed with the object.
struct PasswordFile : QTemporaryFile {
    PasswordFile() {
        open();
        write("Mot-de-passe-d-essai-42\n");
        flush();
    }
};

// Every base table of the database with its row count and a digest of every value of every row (rows in any
// order); the columns are those the table has now, so a digest taken before an upgrade covers the old data.
using Fingerprints = std::map<std::string, std::string>;

// Columns that an upgrade removes on purpose, left out of the digests: the invoice lines being rewritten were
// kept under the connection's number, with the time they were set aside; they are kept under their
// intervention's now.
const char* const dropped_columns = "'ligne_facture_retiree.connexion', 'ligne_facture_retiree.retiree_le'";

Fingerprints fingerprints(AdminConnection& admin, const std::string& database,
                          const Fingerprints& columns_from = {}) {
    Fingerprints result;
    admin.run("SET SESSION group_concat_max_len = 1073741824");
    const std::string tables =
        admin.scalar("SELECT GROUP_CONCAT(TABLE_NAME ORDER BY TABLE_NAME) FROM information_schema.TABLES "
                     "WHERE TABLE_SCHEMA = '" +
                     database + "' AND TABLE_TYPE = 'BASE TABLE' AND TABLE_NAME <> 'version_schema'");
    for (const QString& t : QString::fromStdString(tables).split(',', Qt::SkipEmptyParts)) {
        const std::string table = t.toStdString();
        std::string columns;
        if (auto known = columns_from.find(table); known != columns_from.end())
            columns = known->second.substr(0, known->second.find(' '));
        else
            columns =
                admin.scalar("SELECT GROUP_CONCAT('QUOTE(`', COLUMN_NAME, '`)' ORDER BY ORDINAL_POSITION) "
                             "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '" +
                             database + "' AND TABLE_NAME = '" + table +
                             "' AND CONCAT(TABLE_NAME, '.', COLUMN_NAME) NOT IN (" + dropped_columns + ")");
        const std::string digest =
            admin.scalar("SELECT CONCAT(COUNT(*), ' rows ', MD5(IFNULL(GROUP_CONCAT(h ORDER BY h SEPARATOR "
                         "''), ''))) FROM "
                         "(SELECT MD5(CONCAT_WS('|', " +
                         columns + ")) AS h FROM `" + database + "`.`" + table + "`) AS d");
        result[table] = columns + " " + digest;
    }
    return result;
}

// What the schema is made of, as the server describes it, without the data-dependent parts.
std::map<std::string, std::string> structure(AdminConnection& admin, const std::string& database) {
    std::map<std::string, std::string> result;
    admin.run("SET SESSION group_concat_max_len = 1073741824");
    const std::string tables = admin.scalar("SELECT GROUP_CONCAT(TABLE_NAME ORDER BY TABLE_NAME) FROM "
                                            "information_schema.TABLES WHERE TABLE_SCHEMA = '" +
                                            database + "'");
    for (const QString& t : QString::fromStdString(tables).split(',', Qt::SkipEmptyParts)) {
        const std::string definition =
            admin.scalar("SELECT GROUP_CONCAT(CONCAT_WS(' ', COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, "
                         "IFNULL(COLUMN_DEFAULT, '-'), "
                         "COLLATION_NAME, EXTRA) ORDER BY ORDINAL_POSITION SEPARATOR '\n') FROM "
                         "information_schema.COLUMNS "
                         "WHERE TABLE_SCHEMA = '" +
                         database + "' AND TABLE_NAME = '" + t.toStdString() + "'");
        const std::string indexes = admin.scalar(
            "SELECT GROUP_CONCAT(CONCAT_WS(' ', INDEX_NAME, SEQ_IN_INDEX, COLUMN_NAME, NON_UNIQUE) ORDER BY "
            "INDEX_NAME, SEQ_IN_INDEX SEPARATOR '\n') FROM information_schema.STATISTICS WHERE TABLE_SCHEMA "
            "= '" +
            database + "' AND TABLE_NAME = '" + t.toStdString() + "'");
        result["table " + t.toStdString()] = definition + "\n" + indexes;
    }
    result["constraints"] = admin.scalar("SELECT GROUP_CONCAT(CONCAT_WS(' ', TABLE_NAME, CONSTRAINT_NAME, "
                                         "CONSTRAINT_TYPE) ORDER BY TABLE_NAME, "
                                         "CONSTRAINT_NAME SEPARATOR '\n') FROM "
                                         "information_schema.TABLE_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = '" +
                                         database + "'");
    result["checks"] =
        admin.scalar("SELECT GROUP_CONCAT(CONCAT_WS(' ', TABLE_NAME, CONSTRAINT_NAME, CHECK_CLAUSE) "
                     "ORDER BY TABLE_NAME, CONSTRAINT_NAME SEPARATOR '\n') FROM "
                     "information_schema.CHECK_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = '" +
                     database + "'");
    result["triggers"] = admin.scalar(
        "SELECT GROUP_CONCAT(CONCAT_WS(' ', TRIGGER_NAME, REPLACE(DEFINER, TRIGGER_SCHEMA, 'base'), "
        "ACTION_STATEMENT) ORDER BY TRIGGER_NAME SEPARATOR '\n') FROM information_schema.TRIGGERS WHERE "
        "TRIGGER_SCHEMA = '" +
        database + "'");
    // Who may do what on this database, the accounts shown by their role: the application's account, whatever
    // its name, holds only what a new database's holds.
    const std::string who = "IF(User = '" + database + "_proc', 'définisseur', 'application')";
    result["rights"] =
        admin.scalar("SELECT GROUP_CONCAT(r ORDER BY r SEPARATOR '\n') FROM ("
                     "SELECT CONCAT_WS(' ', " +
                     who +
                     ", Host, 'base', Select_priv, Insert_priv, Update_priv, Delete_priv, Execute_priv, "
                     "Create_tmp_table_priv, Create_priv, Drop_priv, Alter_priv, Trigger_priv) AS r FROM "
                     "mysql.db WHERE Db = '" +
                     database + "' UNION ALL SELECT CONCAT_WS(' ', " + who +
                     ", Host, Table_name, Table_priv) FROM mysql.tables_priv WHERE Db = '" + database +
                     "' UNION ALL SELECT CONCAT_WS(' ', " + who +
                     ", Host, Routine_type, Routine_name, Proc_priv) FROM mysql.procs_priv WHERE Db = '" +
                     database + "') AS g");
    result["routines"] = admin.scalar(
        "SELECT GROUP_CONCAT(CONCAT_WS(' ', ROUTINE_NAME, REPLACE(DEFINER, ROUTINE_SCHEMA, 'base'), "
        "SECURITY_TYPE, "
        "SQL_MODE, "
        "MD5(ROUTINE_DEFINITION)) "
        "ORDER BY ROUTINE_NAME SEPARATOR '\n') FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '" +
        database + "'");
    result["versions"] = admin.scalar("SELECT GROUP_CONCAT(CONCAT(num, ' ', fichier) ORDER BY num) FROM `" +
                                      database + "`.version_schema");
    return result;
}

// Every entry expected is there with its value; with `exactly`, nothing else either.
void compare(const std::map<std::string, std::string>& actual,
             const std::map<std::string, std::string>& expected, bool exactly = true) {
    if (exactly) QCOMPARE(actual.size(), expected.size());
    for (const auto& [name, value] : expected) {
        const auto found = actual.find(name);
        QVERIFY2(found != actual.end(), name.c_str());
        QVERIFY2(found->second == value,
                 (name + ":\n" + found->second + "\n--- expected ---\n" + value).c_str());
    }
}

} // namespace

class TestUpgrade : public QObject {
    Q_OBJECT

    AdminConnection admin;

    void drop_all() {
        admin.run(std::string("DROP DATABASE IF EXISTS ") + upgraded);
        admin.run(std::string("DROP DATABASE IF EXISTS ") + fresh);
        for (const char* user : {app_user, fresh_app_user})
            for (const char* host : {"localhost", "127.0.0.1", "::1"})
                admin.run(std::string("DROP USER IF EXISTS '") + user + "'@'" + host + "'");
        for (const char* database : {upgraded, fresh})
            admin.run(std::string("DROP USER IF EXISTS '") + database + "_proc'@'localhost'");
    }

    // A database as the release in the field made it, with its sample data, by its own loader.
    void make_previous_release() {
        admin.run(std::string("DROP DATABASE IF EXISTS ") + upgraded);
        PasswordFile password;
        const Finished loaded = db_load(upgraded, {"--app-password-file", password.fileName()}, app_user,
                                        previous_release + "scripts/db-load");
        QVERIFY2(loaded.ok, qPrintable(loaded.output));
        // Lines that clerks took off invoices, set aside by two connections.
        admin.run(
            std::string("INSERT INTO ") + upgraded +
            ".ligne_facture_retiree (connexion, id, num_interv, code_prest, libelle, tarif, unite, qte, "
            "montant, retiree_le) VALUES (7, 900001, '1001', 'DEP01', 'Déplacement', 30.00, 'forfait', 1, "
            "30.00, '2020-01-02 10:00:00'), (8, 900002, '1002', 'MO01', 'Main-d''œuvre', 40.00, 'h', 2, "
            "80.00, NOW())");
    }

    // A database as the older release made it: its schema, procedures, account and sample data.
    void make_release_before_invoice_prices() {
        admin.run(std::string("DROP DATABASE IF EXISTS ") + upgraded);
        admin.run(std::string("CREATE DATABASE ") + upgraded +
                  " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
        for (const char* file : {"schema.sql", "procedures.sql", "sample_data.sql"}) {
            const Finished loaded = run("mariadb", admin_args() + QStringList{"-D", upgraded},
                                        release_before_invoice_prices + file);
            QVERIFY2(loaded.ok, qPrintable(loaded.output));
        }
        admin.run(std::string("CREATE USER IF NOT EXISTS '") + app_user + "'@'localhost' IDENTIFIED BY 'x'");
        admin.run(std::string("GRANT EXECUTE, CREATE TEMPORARY TABLES ON ") + upgraded + ".* TO '" +
                  app_user + "'@'localhost'");
    }

private slots:
    void initTestCase() {
        REQUIRE_TEST_SERVER();
        drop_all();
        // Today's database, created from scratch, is what an upgraded one must look like.
        PasswordFile password;
        const Finished created =
            db_load(fresh, {"--app-password-file", password.fileName(), "--no-sample"}, fresh_app_user);
        QVERIFY2(created.ok, qPrintable(created.output));
    }

    void cleanupTestCase() { drop_all(); }

    void upgrade_keeps_every_row_and_matches_a_new_database() {
        make_previous_release();
        const Fingerprints before = fingerprints(admin, upgraded);
        QVERIFY(before.at("intervention").find(" 0 rows") == std::string::npos);

        const Finished first = db_load(upgraded, {"--upgrade"});
        QVERIFY2(first.ok, qPrintable(first.output));
        compare(fingerprints(admin, upgraded, before), before, false);
        compare(structure(admin, upgraded), structure(admin, fresh));

        // Nothing pending: a second run changes nothing.
        const Finished again = db_load(upgraded, {"--upgrade"});
        QVERIFY2(again.ok, qPrintable(again.output));
        QVERIFY2(!again.output.contains("mise à jour 0"), qPrintable(again.output));
        compare(fingerprints(admin, upgraded, before), before, false);
    }

    // DDL cannot be undone: an upgrade cut after its change and before its record is applied again on the
    // next run. Every upgrade must take that, and leave the same rows and schema.
    void every_upgrade_can_be_replayed() {
        make_previous_release();
        const Fingerprints before = fingerprints(admin, upgraded);
        QVERIFY(db_load(upgraded, {"--upgrade"}).ok);
        admin.run(std::string("DELETE FROM ") + upgraded + ".version_schema");
        const Finished replay = db_load(upgraded, {"--upgrade"});
        QVERIFY2(replay.ok, qPrintable(replay.output));
        compare(fingerprints(admin, upgraded, before), before, false);
        compare(structure(admin, upgraded), structure(admin, fresh));
    }

    // Invoice lines made before their price was kept on them: each takes the price that gives back its
    // amount, and no amount moves. Here the catalogue raised one price after invoicing, and one line's amount
    // matches no price at all (10,00 for three).
    void upgraded_invoices_keep_every_amount() {
        make_release_before_invoice_prices();
        const std::string db = upgraded;
        admin.run("UPDATE " + db + ".prestation SET tarif = 41.00 WHERE code_prest = 'MO03'");
        admin.run("UPDATE " + db +
                  ".ligne_facture SET qte = 3, montant = 10.00 WHERE num_interv = '1001' "
                  "AND code_prest = 'PIE05'");
        const std::string totals_sql =
            "SELECT GROUP_CONCAT(CONCAT(num_interv, '=', t) ORDER BY num_interv) FROM "
            "(SELECT num_interv, SUM(montant) AS t FROM " +
            db + ".ligne_facture GROUP BY num_interv) AS s";
        admin.run("SET SESSION group_concat_max_len = 1073741824");
        const std::string totals = admin.scalar(totals_sql);
        const std::string mo03 =
            admin.scalar("SELECT COUNT(*) FROM " + db + ".ligne_facture WHERE code_prest = 'MO03'");
        QVERIFY(std::stoi(mo03) > 0);

        const Finished done = db_load(upgraded, {"--upgrade"});
        QVERIFY2(done.ok, qPrintable(done.output));
        QCOMPARE(admin.scalar(totals_sql), totals);
        // The price of the day for the lines of the raised service, the catalogue's for the others.
        QCOMPARE(admin.scalar("SELECT COUNT(*) FROM " + db +
                              ".ligne_facture WHERE code_prest = 'MO03' AND tarif = 35.00"),
                 mo03);
        QCOMPARE(admin.scalar("SELECT COUNT(*) FROM " + db + ".ligne_facture lf JOIN " + db +
                              ".prestation p USING (code_prest) "
                              "WHERE lf.code_prest <> 'MO03' AND lf.tarif <> p.tarif"),
                 std::string("1"));
        // Every line's price gives back its amount, but the one whose amount no price gives.
        QCOMPARE(
            admin.scalar("SELECT GROUP_CONCAT(CONCAT(num_interv, ' ', code_prest, ' ', tarif, ' ', montant)) "
                         "FROM " +
                         db + ".ligne_facture WHERE ROUND(tarif * qte, 2) <> montant"),
            std::string("1001 PIE05 3.33 10.00"));
        QCOMPARE(
            admin.scalar("SELECT COUNT(*) FROM " + db + ".ligne_facture WHERE libelle = '' OR unite = ''"),
            std::string("0"));
    }

    // Lines from before VAT keep their amounts, now before tax, and take their service's rate on their
    // intervention's date: every service is at the normal rate, 19,6 % before 2014, and 20 % where no rate
    // applies (a date before any rate known).
    void upgraded_lines_take_their_service_rate() {
        make_previous_release();
        const std::string db = upgraded;
        admin.run("UPDATE " + db + ".intervention SET date_interv = '2013-06-01' WHERE num_interv = '1001'");
        admin.run("UPDATE " + db + ".intervention SET date_interv = '1999-06-01' WHERE num_interv = '1002'");
        const std::string lines = "SELECT COUNT(*) FROM " + db + ".ligne_facture";
        const std::string count = admin.scalar(lines);
        QVERIFY(admin.scalar(lines + " WHERE num_interv IN ('1001', '1002')") != "0");

        const Finished done = db_load(upgraded, {"--upgrade"});
        QVERIFY2(done.ok, qPrintable(done.output));
        QCOMPARE(admin.scalar("SELECT GROUP_CONCAT(DISTINCT CONCAT(IF(num_interv IN ('1001', '1002'), "
                              "num_interv, 'autres'), ' ', taux_tva) ORDER BY num_interv = '1001' DESC, "
                              "num_interv = '1002' DESC) FROM " +
                              db + ".ligne_facture"),
                 std::string("1001 19.60,1002 20.00,autres 20.00"));
        QCOMPARE(admin.scalar(lines), count);
        QCOMPARE(admin.scalar("SELECT COUNT(*) FROM " + db + ".prestation WHERE code_tva <> 'normal'"),
                 std::string("0"));
    }

    // Billing comes with an empty page of legal settings: the first invoice is refused, naming each missing
    // mention, until they are filled in; then it takes the year's first number. Customers have no VAT number
    // or SIREN yet. No day is closed until the same page closes one.
    void upgraded_database_bills_once_its_legal_settings_are_filled() {
        make_previous_release();
        const Finished done = db_load(upgraded, {"--upgrade"});
        QVERIFY2(done.ok, qPrintable(done.output));
        AdminConnection db;
        db.run(std::string("USE ") + upgraded);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM client WHERE tva_intracom IS NOT NULL OR siren IS NOT NULL"),
                 std::string("0"));
        // Called as the server's administrator, with the role of a manager, who fills in the legal settings.
        db.run("INSERT INTO compte (nom, role) VALUES ('root', 'responsable')");
        try {
            db.run("CALL sp_facture_emettre('1001', @n)");
            QFAIL("issued without legal settings");
        } catch (const DatabaseError& e) {
            QCOMPARE(
                std::string(e.what()),
                std::string("Mentions légales manquantes : raison sociale, forme juridique, adresse, SIRET, "
                            "ville du RCS, capital social, numéro de TVA intracommunautaire, délai de "
                            "paiement, taux des pénalités de retard. Renseignez-les dans Factures > "
                            "Mentions légales avant d'émettre une facture."));
        }
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM numerotation"), std::string("0"));
        // No day is closed until the office says so: an intervention is dated on a Sunday (2026-03-01).
        QCOMPARE(db.scalar("SELECT jours_fermes FROM societe"), std::string());
        db.run(
            "CALL sp_intervention_insert('MAJ-1', 'CT0001', 'CONS03', '2026-03-01', '08:00', '09:00', '')");
        db.run(
            "CALL sp_societe_update('Confort Rhône Maintenance', 'SARL', '24 rue Servient', '69003', 'Lyon', "
            "'04 78 60 12 34', '412 345 678 00017', 'Lyon', '15 000', 'fr33412345678', '30', '12,15', "
            "'dimanche', '1')");
        try {
            db.run("CALL sp_intervention_insert('MAJ-2', 'CT0001', 'CONS03', '2026-03-08', '08:00', '09:00', "
                   "'')");
            QFAIL("dated on a closed Sunday");
        } catch (const DatabaseError& e) {
            QCOMPARE(std::string(e.what()),
                     "date_interv|Le bureau est fermé le dimanche : choisissez un autre jour.");
        }
        db.run("CALL sp_facture_emettre('1001', @n)");
        QCOMPARE(db.scalar("SELECT @n"), "F" + std::to_string(QDate::currentDate().year()) + "-000001");
        QCOMPARE(
            db.scalar("SELECT CONCAT_WS('|', vendeur_siret, vendeur_capital, vendeur_tva, taux_penalites) "
                      "FROM facture"),
            std::string("41234567800017|15000.00|FR33412345678|12.15"));
    }

    // An upgraded database's dashboard reads summaries filled from its rows: every intervention and every
    // issued document's line counted, and on any day the contracts the rule finds late in their visits.
    void upgraded_dashboard_summaries_filled() {
        make_previous_release();
        const Finished upgrade = db_load(upgraded, {"--upgrade"});
        QVERIFY2(upgrade.ok, qPrintable(upgrade.output));
        const std::string db = std::string(upgraded) + ".";
        QCOMPARE(admin.scalar("SELECT SUM(interventions) FROM " + db + "resume_activite"),
                 admin.scalar("SELECT COUNT(*) FROM " + db + "intervention"));
        QCOMPARE(admin.scalar("SELECT CONCAT(IFNULL(SUM(lignes), 0), ' ', IFNULL(SUM(montant), 0)) FROM " +
                              db + "resume_ca"),
                 admin.scalar("SELECT CONCAT(COUNT(*), ' ', IFNULL(SUM(IF(f.nature = 'avoir', -l.montant, "
                              "l.montant)), 0)) FROM " +
                              db + "facture f JOIN " + db + "facture_ligne l ON l.id_facture = f.id"));
        for (const char* day : {"2019-06-30", "2021-01-01", "2023-12-31"}) {
            const std::string d = std::string("'") + day + "'";
            const std::string late = admin.scalar(
                "SELECT COUNT(*) FROM (SELECT c.date_fin, DATE_ADD(IFNULL((SELECT MAX(i.date_interv) FROM " +
                db + "intervention i WHERE i.num_contrat = c.num_contrat AND i.date_interv <= " + d +
                " AND (c.type_entretien = '' OR i.objet = c.type_entretien)), c.date_debut), INTERVAL "
                "c.periode_entretien MONTH) AS due FROM " +
                db + "contrat c WHERE c.periode_entretien > 0 AND c.date_debut <= " + d +
                ") e WHERE e.due < " + d + " AND (e.date_fin IS NULL OR (e.date_fin >= " + d +
                " AND e.due <= e.date_fin))");
            QVERIFY(late != "0");
            QCOMPARE(admin.scalar("SELECT " + db + "fn_visites_en_retard(" + d + ")"), late);
        }
    }

    void refused_without_a_database() {
        const Finished missing = db_load("gi_maj_absente", {"--upgrade"});
        QVERIFY(!missing.ok);
        QVERIFY2(missing.output.contains("pas de base 'gi_maj_absente' à mettre à jour"),
                 qPrintable(missing.output));
    }
};

QTEST_APPLESS_MAIN(TestUpgrade)
#include "test_upgrade.moc"
