// Who may call what, and what each write leaves behind: every public procedure called directly over TCP by
// the sample company's person of each role, against the table that the README shows the office; the history
// that each write leaves; the refusal of the server's second check, noted even when the caller rolls back.

#include "admin_connection.h"
#include "connection_settings.h"
#include "sample_people.h"
#include "server_nodes.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <map>
#include <memory>
#include <mysql.h>
#include <mysqld_error.h>

namespace {

const std::string role_refusal = "Opération refusée : votre rôle ne le permet pas.";

// The roles table of the README: procedure -> least role.
std::map<std::string, std::string> readme_roles() {
    QFile readme(GESTINTERV_SOURCE_DIR "/README.md");
    if (!readme.open(QIODevice::ReadOnly)) qFatal("README.md cannot be read");
    std::map<std::string, std::string> table;
    const QRegularExpression row("^\\| `(sp_[a-z0-9_]+)` \\| ([a-z]+) \\|$");
    for (const QByteArray& line : readme.readAll().split('\n'))
        if (const auto match = row.match(QString::fromUtf8(line)); match.hasMatch())
            table[match.captured(1).toStdString()] = match.captured(2).toStdString();
    return table;
}

std::size_t rank(const std::string& role) {
    return std::find(roles().begin(), roles().end(), role) - roles().begin();
}

// A session of one person over TCP, as a workstation opens it.
class Session {
public:
    Session(const std::string& user, const std::string& password) : handle_(mysql_init(nullptr)) {
        const auto settings = ConnectionSettings::load();
        const auto server = server_addresses(settings.host, settings.port).front();
        unsigned protocol = MYSQL_PROTOCOL_TCP;
        mysql_optionsv(handle_.get(), MYSQL_OPT_PROTOCOL, &protocol);
        mysql_optionsv(handle_.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
        if (!mysql_real_connect(handle_.get(), server.host.c_str(), user.c_str(), password.c_str(),
                                settings.database.c_str(), static_cast<unsigned>(server.port), nullptr,
                                CLIENT_MULTI_RESULTS))
            error_ = mysql_errno(handle_.get());
    }
    bool connected() const { return error_ == 0; }
    unsigned error() const { return error_; }
    // Runs a statement and discards what it returns; the error number (0: done) and its message.
    unsigned run(const std::string& statement) {
        unsigned code = mysql_real_query(handle_.get(), statement.data(), statement.size())
                            ? mysql_errno(handle_.get())
                            : 0;
        message_ = code ? mysql_error(handle_.get()) : "";
        do {
            if (MYSQL_RES* result = mysql_store_result(handle_.get())) mysql_free_result(result);
        } while (mysql_next_result(handle_.get()) == 0);
        return code;
    }
    const std::string& message() const { return message_; }
    // The first column of every row of a query.
    std::vector<std::string> column(const std::string& statement) {
        std::vector<std::string> values;
        if (mysql_real_query(handle_.get(), statement.data(), statement.size()) != 0)
            return {mysql_error(handle_.get())};
        if (MYSQL_RES* result = mysql_store_result(handle_.get())) {
            while (MYSQL_ROW row = mysql_fetch_row(result))
                values.emplace_back(row[0] ? std::string(row[0], mysql_fetch_lengths(result)[0]) : "NULL");
            mysql_free_result(result);
        }
        return values;
    }

private:
    Connection handle_;
    unsigned error_ = 0;
    std::string message_;
};

// A text as a string literal: quotes and backslashes doubled.
std::string sql_literal(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\') quoted += c;
        quoted += c;
    }
    return quoted + "'";
}

// The server lets a first password in to do one thing only: change it.
bool must_change_password(const std::string& user, const std::string& password) {
    Session session(user, password);
    return session.error() == ER_MUST_CHANGE_PASSWORD_LOGIN ||
           (session.connected() && session.run("DO 1") == ER_MUST_CHANGE_PASSWORD);
}

Session as(const std::string& role) {
    const SamplePerson& person = sample_person(role);
    Session session(person.name, person.password);
    if (!session.connected()) qFatal("%s cannot sign in: error %u", person.name.c_str(), session.error());
    return session;
}

} // namespace

class TestDroits : public QObject {
    Q_OBJECT

    AdminConnection& admin() {
        static const std::unique_ptr<AdminConnection> connection = [] {
            auto opened = std::make_unique<AdminConnection>();
            opened->run("USE `" + ConnectionSettings::load().database + "`");
            return opened;
        }();
        return *connection;
    }
    std::string last_history_id() { return admin().scalar("SELECT IFNULL(MAX(id), 0) FROM historique"); }

private slots:
    void initTestCase() {
        REQUIRE_TEST_SERVER();
        // Interventions are recorded today, whatever day the tests run on: the office is open every day (the
        // sample company closes on Sunday).
        admin().run("UPDATE societe SET jours_fermes = ''");
    }

    // The README's table names every public procedure of the server, each with the role its own
    // priv_exiger_role call states: the office reads what the server enforces.
    void readme_table_is_the_servers() {
        std::map<std::string, std::string> server;
        const std::string rows = admin().scalar(
            "SELECT GROUP_CONCAT(CONCAT(ROUTINE_NAME, ' ', "
            "IFNULL(REGEXP_SUBSTR(REGEXP_SUBSTR(ROUTINE_DEFINITION, "
            "'CALL[[:space:]]+priv_exiger_role[(]''[a-z]+''[)]'), '(saisie|facturation|responsable|"
            "administrateur)'), '-')) ORDER BY ROUTINE_NAME) FROM information_schema.ROUTINES WHERE "
            "ROUTINE_SCHEMA = DATABASE() AND ROUTINE_TYPE = 'PROCEDURE' AND ROUTINE_NAME LIKE 'sp\\_%'");
        for (const QString& row : QString::fromStdString(rows).split(',')) {
            const auto parts = row.split(' ');
            server[parts[0].toStdString()] = parts[1].toStdString();
        }
        QCOMPARE(readme_roles(), server);
    }

    // Every procedure by every role, with empty arguments, in a transaction rolled back: refused by the
    // server exactly where the table says, the refusal writing nothing.
    void every_procedure_by_every_role() {
        const auto table = readme_roles();
        QVERIFY(!table.empty());
        const std::string history_before = last_history_id();
        for (const std::string& role : roles()) {
            Session session = as(role);
            for (const auto& [procedure, least] : table) {
                const std::string modes = admin().scalar(
                    "SELECT IFNULL(GROUP_CONCAT(IF(PARAMETER_MODE = 'OUT', '@r', 'NULL') ORDER BY "
                    "ORDINAL_POSITION), '') FROM information_schema.PARAMETERS WHERE SPECIFIC_SCHEMA = "
                    "DATABASE() "
                    "AND SPECIFIC_NAME = '" +
                    procedure + "'");
                session.run("START TRANSACTION");
                const unsigned code = session.run("CALL " + procedure + "(" + modes + ")");
                session.run("ROLLBACK");
                const bool refused =
                    code == ER_PROCACCESS_DENIED_ERROR || session.message().starts_with(role_refusal);
                QVERIFY2(refused == (rank(role) < rank(least)),
                         qPrintable(QString::fromStdString(role + " " + procedure + ": " +
                                                           std::to_string(code) + " " + session.message())));
            }
        }
        QCOMPARE(last_history_id(), history_before);
    }

    // The server's rights and the roles table disagreeing (a right given by hand, a session left open when
    // the role was lowered): the procedure itself refuses, writes nothing, and the refusal stays noted
    // though the caller rolls its transaction back.
    void role_lowered_refused_by_the_procedure_and_noted() {
        const SamplePerson& lea = sample_person("responsable");
        const std::string client = admin().scalar("SELECT MIN(num_cl) FROM client");
        const std::string before = admin().scalar(
            "SELECT CONCAT_WS('|', nom_cl, version) FROM client WHERE num_cl = '" + client + "'");
        Session session(lea.name, lea.password);
        admin().run("UPDATE compte SET role = 'saisie' WHERE nom = '" + lea.name + "'");
        const std::string history_before = last_history_id();
        const std::string refusals_before = admin().scalar("SELECT COUNT(*) FROM refus");
        session.run("START TRANSACTION");
        session.run("CALL sp_client_update('" + client +
                    "', 'Renommé', '', '75001', 'Paris', '', '', '', '', '1')");
        const std::string message = session.message();
        session.run("ROLLBACK");
        const std::string history_after = last_history_id();
        admin().run("UPDATE compte SET role = 'responsable' WHERE nom = '" + lea.name + "'");
        QVERIFY2(message.starts_with(role_refusal), message.c_str());
        QCOMPARE(admin().scalar("SELECT CONCAT_WS('|', nom_cl, version) FROM client WHERE num_cl = '" +
                                client + "'"),
                 before);
        QCOMPARE(history_after, history_before);
        QCOMPARE(admin().scalar("SELECT COUNT(*) FROM refus"),
                 std::to_string(std::stoi(refusals_before) + 1));
        QCOMPARE(admin().scalar("SELECT CONCAT(compte, ' ', role_exige) FROM refus ORDER BY id DESC LIMIT 1"),
                 lea.name + " responsable");
    }

    // Each write leaves one entry per record it touched, in its own transaction: the account, the record, the
    // kind of change, and the old and new values (of a change, the changed fields alone).
    void each_write_leaves_its_history_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QStringList>("entries"); // table|key|kind|old|new, old and new as JSON or NULL
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        QTest::newRow("client created")
            << "CALL sp_client_insert('CLHIST', 'Histoire Anne', '1 rue A', '75001', 'Paris', '', '', '', '')"
            << QStringList{
                   "client|CLHIST|création|NULL|{\"num_cl\": \"CLHIST\", \"nom_cl\": \"Histoire Anne\", "
                   "\"nom_cl_recherche\": \"Histoire Anne\", \"adresse\": \"1 rue A\", \"cp\": \"75001\", "
                   "\"ville\": \"Paris\", \"tel\": null, \"email\": null, \"tva_intracom\": null, \"siren\": "
                   "null}"};
        QTest::newRow("client changed: the changed fields only, a change of case counted")
            << "CALL sp_client_update('CLHIST', 'histoire Anne', '2 rue B', '75001', 'Paris', '', '', '', "
               "'', '1')"
            << QStringList{"client|CLHIST|modification|{\"nom_cl\": \"Histoire Anne\", \"nom_cl_recherche\": "
                           "\"Histoire Anne\", \"adresse\": \"1 rue A\"}|{\"nom_cl\": \"histoire Anne\", "
                           "\"nom_cl_recherche\": \"histoire Anne\", \"adresse\": \"2 rue B\"}"};
        QTest::newRow("intervention created")
            << "CALL sp_intervention_insert('IHIST1', 'CT0001', 'CONS03', '" + today +
                   "', '09:00', '10:00', 'Fuite')"
            << QStringList{
                   "intervention|IHIST1|création|NULL|{\"num_interv\": \"IHIST1\", \"date_interv\": \"" +
                   today +
                   "\", \"heure_arr\": \"09:00:00\", \"heure_dep\": \"10:00:00\", \"objet\": \"Fuite\", "
                   "\"num_contrat\": \"CT0001\", \"num_cons\": \"CONS03\"}"};
        QTest::newRow("intervention changed")
            << "CALL sp_intervention_update('IHIST1', 'CT0001', 'CONS03', '" + today +
                   "', '09:00', '11:00', 'Fuite d''eau', '1')"
            << QStringList{
                   "intervention|IHIST1|modification|{\"heure_dep\": \"10:00:00\", \"objet\": \"Fuite\"}|"
                   "{\"heure_dep\": \"11:00:00\", \"objet\": \"Fuite d'eau\"}"};
        QTest::newRow("client deleted")
            << "CALL sp_client_delete('CLHIST', '2')"
            << QStringList{
                   "client|CLHIST|suppression|{\"num_cl\": \"CLHIST\", \"nom_cl\": \"histoire Anne\", "
                   "\"nom_cl_recherche\": \"histoire Anne\", \"adresse\": \"2 rue B\", \"cp\": \"75001\", "
                   "\"ville\": \"Paris\", \"tel\": null, \"email\": null, \"tva_intracom\": null, \"siren\": "
                   "null}|NULL"};
        QTest::newRow("intervention deleted")
            << "CALL sp_intervention_delete('IHIST1', '2')"
            << QStringList{
                   "intervention|IHIST1|suppression|{\"num_interv\": \"IHIST1\", \"date_interv\": \"" +
                   today +
                   "\", \"heure_arr\": \"09:00:00\", \"heure_dep\": \"11:00:00\", \"objet\": \"Fuite "
                   "d'eau\", "
                   "\"num_contrat\": \"CT0001\", \"num_cons\": \"CONS03\"}|NULL"};
    }
    void each_write_leaves_its_history() {
        QFETCH(QString, call);
        QFETCH(QStringList, entries);
        const std::string from = last_history_id();
        Session session = as("responsable");
        session.run("START TRANSACTION");
        QVERIFY2(session.run(call.toStdString()) == 0, session.message().c_str());
        session.run("COMMIT");
        const std::string rows = admin().scalar(
            "SELECT GROUP_CONCAT(CONCAT_WS('|', compte, table_nom, cle, genre, IFNULL(ancien, 'NULL'), "
            "IFNULL(nouveau, 'NULL')) ORDER BY id SEPARATOR '\\n') FROM historique WHERE id > " +
            from);
        QStringList expected;
        for (const QString& entry : entries)
            expected << QString::fromStdString(sample_person("responsable").name) + "|" + entry;
        QCOMPARE(QString::fromStdString(rows).split('\n'), expected);
    }

    // « Historique » of a record, as the least role reads it: newest first, who and what, each changed
    // field with its value before and after, an empty one shown as a dash.
    void history_read_newest_first() {
        Session session = as("saisie");
        QCOMPARE(session.run("CALL sp_historique('client', 'CLHIST', @r)"), 0u);
        const std::string lea = sample_person("responsable").name;
        QCOMPARE(
            session.column("SELECT CONCAT_WS(' | ', compte, genre) FROM tmp_historique"),
            (std::vector<std::string>{lea + " | suppression", lea + " | modification", lea + " | création"}));
        QCOMPARE(
            session.column("SELECT champs FROM tmp_historique WHERE genre = 'modification'"),
            std::vector<std::string>{"adresse : 1 rue A → 2 rue B\nnom_cl : Histoire Anne → histoire Anne\n"
                                     "nom_cl_recherche : Histoire Anne → histoire Anne"});
        QVERIFY(session.column("SELECT champs FROM tmp_historique WHERE genre = 'création'")
                    .front()
                    .find("tel : — → —") != std::string::npos);
    }

    // An intervention's history also shows what changed its invoice lines, each entry naming the line.
    void intervention_history_shows_its_lines() {
        Session session = as("saisie");
        QCOMPARE(session.run("CALL sp_intervention_insert('IHIST3', 'CT0001', 'CONS03', '" +
                             QDate::currentDate().toString("yyyy-MM-dd").toStdString() +
                             "', '09:00', '10:00', 'Fuite')"),
                 0u);
        QCOMPARE(session.run("CALL sp_intervention_facture_insert('IHIST3', 'DEP02', '2', '')"), 0u);
        QCOMPARE(session.run("CALL sp_historique('intervention', 'IHIST3', @r)"), 0u);
        const auto entries = session.column("SELECT CONCAT_WS(' | ', genre, champs) FROM tmp_historique");
        QCOMPARE(entries.size(), std::size_t(2));
        QVERIFY2(entries[0].starts_with("création | ligne de facture\n") &&
                     entries[0].find("code_prest : — → DEP02") != std::string::npos,
                 entries[0].c_str());
        QVERIFY2(entries[1].starts_with("création | date_interv"), entries[1].c_str());
        admin().run("DELETE FROM ligne_facture WHERE num_interv = 'IHIST3'");
        admin().run("DELETE FROM intervention WHERE num_interv = 'IHIST3'");
    }

    // The users screen's procedures, as the administrator calls them: a person created with a first password
    // that opens nothing until replaced, given another role, another first password, then disabled: kept in
    // the history, unable to sign in.
    void a_person_from_arrival_to_departure() {
        Session administrator = as("administrateur");
        QCOMPARE(administrator.run("CALL sp_compte_insert('gi.arrivee', 'saisie', @p)"), 0u);
        const std::string first = administrator.column("SELECT @p").front();
        QCOMPARE(first.size(), std::size_t(16));
        QVERIFY(must_change_password("gi.arrivee", first));

        QCOMPARE(administrator.run("CALL sp_compte_role('gi.arrivee', 'responsable')"), 0u);
        QCOMPARE(admin().scalar("SELECT role FROM compte WHERE nom = 'gi.arrivee'"),
                 std::string("responsable"));
        const auto grants = admin().column("SHOW GRANTS FOR 'gi.arrivee'@'%'");
        QVERIFY(std::any_of(grants.begin(), grants.end(), [](const std::string& g) {
            return g.find("_responsable` TO") != std::string::npos;
        }));
        QVERIFY(std::none_of(grants.begin(), grants.end(), [](const std::string& g) {
            return g.find("_saisie` TO") != std::string::npos;
        }));

        QCOMPARE(administrator.run("CALL sp_compte_mot_de_passe('gi.arrivee', @p)"), 0u);
        const std::string second = administrator.column("SELECT @p").front();
        QVERIFY(second != first);
        QCOMPARE(Session("gi.arrivee", first).error(), unsigned(ER_ACCESS_DENIED_ERROR));
        QVERIFY(must_change_password("gi.arrivee", second));

        QCOMPARE(administrator.run("CALL sp_compte_desactiver('gi.arrivee')"), 0u);
        QCOMPARE(Session("gi.arrivee", second).error(), unsigned(ER_ACCOUNT_HAS_BEEN_LOCKED));
        QCOMPARE(admin().scalar("SELECT GROUP_CONCAT(CONCAT(compte, ' ', genre) ORDER BY id) FROM historique "
                                "WHERE table_nom = 'compte' AND cle = 'gi.arrivee'"),
                 std::string("admin création,admin modification,admin modification"));
        // An administrator does not lock themself out by mistake.
        QCOMPARE(administrator.run("CALL sp_compte_desactiver('admin')"), 45003u);
        admin().run("DROP USER 'gi.arrivee'@'%'");
    }

    // Names that are not plain identifiers are refused before any statement is made of them, and nothing
    // is created.
    void hostile_names_refused_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("quotes") << "x'@'%' IDENTIFIED BY 'y";
        QTest::newRow("backslash") << "x\\";
        QTest::newRow("4-byte characters") << "gi\U0001F600";
        QTest::newRow("accent") << "héloïse";
        QTest::newRow("capitals") << "Marc";
        QTest::newRow("10 000 characters") << QString(10000, 'a');
        QTest::newRow("empty") << "";
        QTest::newRow("the server's own") << "root";
        QTest::newRow("the shared account") << "tolvan512k_appli";
    }
    void hostile_names_refused() {
        QFETCH(QString, name);
        const std::string accounts = admin().scalar("SELECT COUNT(*) FROM mysql.global_priv");
        Session administrator = as("administrateur");
        // The name travels as a bound value would: quoted by the server itself.
        administrator.run("SET @nom = " + sql_literal(name.toStdString()));
        QCOMPARE(administrator.run("CALL sp_compte_insert(@nom, 'saisie', @p)"), 45003u);
        QVERIFY2(administrator.message().starts_with("nom|"), administrator.message().c_str());
        QCOMPARE(admin().scalar("SELECT COUNT(*) FROM mysql.global_priv"), accounts);
    }

    // No role can change or remove the history, nor can the procedures' own account (nor the server's
    // administrator but by dropping the table).
    void history_cannot_be_changed() {
        const std::string count = admin().scalar("SELECT COUNT(*) FROM historique");
        QVERIFY(count != "0");
        const QStringList attempts{
            "UPDATE historique SET compte = 'personne'", "DELETE FROM historique",
            "TRUNCATE TABLE historique", "DROP TABLE historique",
            "INSERT INTO historique (compte, table_nom, cle, genre) VALUES ('x', 'client', "
            "'x', 'création')"};
        for (const std::string& role : roles()) {
            Session session = as(role);
            for (const QString& attempt : attempts) {
                const unsigned code = session.run(attempt.toStdString());
                QVERIFY2(
                    code == ER_TABLEACCESS_DENIED_ERROR,
                    qPrintable(QString::fromStdString(role) + ": " + attempt + ": " + QString::number(code)));
            }
        }
        for (const char* attempt : {"UPDATE historique SET compte = 'personne'", "DELETE FROM historique"}) {
            bool refused = false;
            try {
                admin().run(attempt);
            } catch (const std::exception&) {
                refused = true;
            }
            QVERIFY2(refused, attempt);
        }
        QCOMPARE(admin().scalar("SELECT COUNT(*) FROM historique"), count);
    }
};

QTEST_GUILESS_MAIN(TestDroits)
#include "test_droits.moc"
