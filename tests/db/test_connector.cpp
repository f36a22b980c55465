/*
 * Tests the TMySQL connector against a live test server. initTestCase builds a throwaway database
 * of small procedures, starts the journal and opens one shared connector. Each slot then checks
 * one behaviour through it: argument trimming, typed and streamed reading, cancellation, lost or
 * cut connections, transactions, timeouts and French messages. QtTest runs the slots in
 * declaration order on that same connector, so any slot that closes it or points it at a relay
 * reopens the direct connection itself, through open() or a scope guard. Logged messages are
 * checked by reading back the journal file kept in a temporary directory.
 */
#include "admin_connection.h"
#include "commit_cutter.h"
#include "connection_settings.h"
#include "errors.h"
#include "journal.h"
#include "mysql_connector.h"
#include "regional_settings.h"
#include "row_stream.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <csignal>
#include <functional>
#include <limits>
#include <memory>
#include <mysql.h>
#include <thread>

namespace {

// Dropped and created again in initTestCase, so every run starts from the fixture alone; the same
// name is passed to every bd_open and to the admin queries.
const char* const database = "gestinterv_connecteur";

// Small procedures that show what the connector sends and reads.
const char* const fixture = R"sql(
CREATE TABLE recu (n INT AUTO_INCREMENT PRIMARY KEY, valeur TEXT);
CREATE PROCEDURE p_echo(IN a TEXT, OUT r TEXT) SET r = a;
CREATE PROCEDURE p_deux(IN a TEXT, IN b TEXT, OUT r TEXT) SET r = CONCAT(a, '|', b);
CREATE PROCEDURE p_garde(IN a TEXT) INSERT INTO recu (valeur) VALUES (a);
CREATE PROCEDURE p_garde_lentement(IN a TEXT) BEGIN
  INSERT INTO recu (valeur) VALUES (a);
  DO SLEEP(3);
END;
CREATE PROCEDURE p_calcul(OUT r TEXT) BEGIN
  SELECT SUM(seq MOD 7) INTO @s FROM seq_1_to_100000000000;
  SET r = 'fini';
END;
CREATE PROCEDURE p_zero(OUT r TEXT) SET r = 'zéro';
CREATE PROCEDURE p_nul(OUT r TEXT) SET r = NULL;
CREATE PROCEDURE p_montant(OUT r DECIMAL(10,2)) SET r = 125.50;
CREATE PROCEDURE p_echec(IN a TEXT) SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Échec voulu';
CREATE PROCEDURE p_vide(OUT r TEXT) BEGIN
  DROP TEMPORARY TABLE IF EXISTS vide;
  CREATE TEMPORARY TABLE vide (x INT);
  SET r = 'vide';
END;
CREATE PROCEDURE p_types(OUT r TEXT) BEGIN
  DROP TEMPORARY TABLE IF EXISTS `typé`;
  CREATE TEMPORARY TABLE `typé` (entier INT, decimal_ DECIMAL(10,2), reel DOUBLE, jour DATE, heure TIME,
    moment DATETIME, rien VARCHAR(5), texte VARCHAR(50));
  INSERT INTO `typé` VALUES (-42, 125.50, 0.25, '2015-03-04', '08:05:00', '2015-03-04 17:30:00', NULL,
    'Hélène d''Été 🎉'), (7, 3.00, 1e20, '2016-12-31', '23:59:59', '2016-12-31 00:00:00', '', '');
  SET r = 'typé';
END;
CREATE PROCEDURE p_types_envoyes(OUT r TEXT) BEGIN
  SELECT CAST(-42 AS SIGNED) AS entier, CAST(125.50 AS DECIMAL(10,2)) AS decimal_, CAST(0.25 AS DOUBLE) AS reel,
    DATE '2015-03-04' AS jour, TIME '08:05:00' AS heure, TIMESTAMP '2015-03-04 17:30:00' AS moment,
    CAST(NULL AS CHAR(5)) AS rien, CAST('Hélène d''Été 🎉' AS CHAR(50)) AS texte, REPEAT('long ', 2000) AS long_;
  SET r = NULL;
END;
CREATE PROCEDURE p_beaucoup(IN n TEXT, OUT r TEXT) BEGIN
  SELECT seq AS n, CONCAT('ligne ', seq) AS texte FROM seq_1_to_5000000 WHERE seq <= n;
  SET r = NULL;
END;
CREATE PROCEDURE p_nom_etrange(IN n TEXT, OUT r TEXT) BEGIN
  DROP TEMPORARY TABLE IF EXISTS `a``b;'c`;
  CREATE TEMPORARY TABLE `a``b;'c` (v TEXT);
  INSERT INTO `a``b;'c` VALUES (n);
  SET r = 'a`b;''c';
END;
)sql";

} // namespace

class TestConnector : public QObject {
    Q_OBJECT

    TMySQL connector;
    // Filled by ConnectionSettings::load() in initTestCase; host, port, user, protocol and library
    // are reused for every connector the tests open.
    ConnectionSettings settings;
    // The journal file lives here and goes away with the test object; start_journal is pointed at
    // it before any connection is made.
    QTemporaryDir journal_dir;
    // Reads the whole file on each call and returns an empty string when it cannot be opened, so a
    // missing journal makes the contains() checks fail instead of throwing.
    QString journal() const {
        QFile file(journal_dir.filePath("journal.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Reopens the shared connector straight to the configured server; an absent password is sent
    // as an empty string.
    void open() {
        connector.bd_open(settings.host, settings.port, database, settings.user,
                          settings.password.value_or(""), settings.protocole, settings.librairie);
    }

    // out starts as "non lu", so a load that never wrote to it returns that text and the
    // comparison shows it.
    std::string value(const std::string& procedure, const std::vector<std::string>& args) {
        std::string out = "non lu";
        connector.load(procedure, args, out);
        return out;
    }

private slots:
    // French regional settings are set first, because later slots expect decimals with a comma and
    // dates as dd/mm/yyyy.
    void initTestCase() {
        REQUIRE_TEST_SERVER();
        set_regional(RegionalSettings::french());
        settings = ConnectionSettings::load();
        start_journal(journal_dir.filePath("journal.log"));
        AdminConnection admin;
        admin.run(std::string("DROP DATABASE IF EXISTS ") + database);
        // utf8mb4 holds the four-byte emoji that the fixture stores and the tests read back.
        admin.run(std::string("CREATE DATABASE ") + database + " CHARACTER SET utf8mb4");
        admin.run(std::string("USE ") + database);
        // The whole fixture goes in as one string of several statements, including the procedure
        // bodies.
        admin.run(fixture);
        // The connector's user may reach the server under any of these three host forms, so each
        // gets EXECUTE for the procedures and CREATE TEMPORARY TABLES for p_vide, p_types and
        // p_nom_etrange.
        for (const char* host : {"localhost", "127.0.0.1", "::1"})
            admin.run(std::string("GRANT EXECUTE, CREATE TEMPORARY TABLES ON ") + database + ".* TO '" +
                      settings.user + "'@'" + host + "'");
        // Opened only after the grants, so the connector's first session already has the rights.
        open();
    }

    // The database is dropped only when GESTINTERV_TEST_SOCKET is set; otherwise it stays after
    // the run.
    void cleanupTestCase() {
        if (!qEnvironmentVariableIsEmpty("GESTINTERV_TEST_SOCKET"))
            AdminConnection().run(std::string("DROP DATABASE IF EXISTS ") + database);
    }

    // The marker is ten U+00FF characters. An argument that trims to nothing (blanks, empty, tabs
    // and line ends) reaches p_echo as that marker. Other arguments lose only their outer blanks,
    // and quotes, semicolons, accents, emoji and right-to-left text pass through unchanged.
    void load_trims_arguments_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("received");
        const QString marker(10, QChar(0xFF));
        QTest::newRow("blanks only") << "   " << marker;
        QTest::newRow("empty") << "" << marker;
        QTest::newRow("control characters") << "\t\n\r " << marker;
        QTest::newRow("surrounding blanks") << " a "
                                            << "a";
        QTest::newRow("inner blanks kept") << "  a  b\tc "
                                           << "a  b\tc";
        QTest::newRow("quotes and semicolons") << "'; DROP TABLE recu; --`\\"
                                               << "'; DROP TABLE recu; --`\\";
        QTest::newRow("accents and emoji") << "Hélène 🎉 ‏שלום"
                                           << "Hélène 🎉 ‏שלום";
        // Ten ordinary letters, the same length as the marker, come back as they were sent.
        QTest::newRow("marker look-alike") << "YYYYYYYYYY"
                                           << "YYYYYYYYYY";
    }
    // p_echo copies its IN argument to its OUT value, so the OUT value shows exactly what load
    // sent.
    void load_trims_arguments() {
        QFETCH(QString, argument);
        QFETCH(QString, received);
        QCOMPARE(QString::fromStdString(value("p_echo", {argument.toStdString()})), received);
    }

    // p_deux joins its two arguments with '|'. "un|deux" shows that each one is trimmed separately
    // and kept in place; an empty first argument is sent as empty_argument_marker.
    void arguments_keep_their_order() {
        QCOMPARE(value("p_deux", {" un", "deux "}), std::string("un|deux"));
        QCOMPARE(value("p_deux", {"", "x"}), empty_argument_marker + "|x");
    }

    // Unlike load, exec sends its arguments untrimmed. recu is emptied first so these four rows
    // are the only ones, and because n is AUTO_INCREMENT, ORDER BY n LIMIT k,1 reads back the k-th
    // row saved.
    void exec_sends_arguments_unchanged() {
        AdminConnection admin;
        admin.run(std::string("DELETE FROM ") + database + ".recu");
        // The last argument reads like an injection; it must be stored as plain text, which the
        // count of 4 and the fourth row confirm.
        for (std::string argument : {"   ", "", " a ", "x'); DELETE FROM recu; --"})
            connector.exec("p_garde", {argument});
        auto received = [&](int n) {
            return admin.scalar(std::string("SELECT valeur FROM ") + database + ".recu ORDER BY n LIMIT " +
                                std::to_string(n) + ",1");
        };
        QCOMPARE(admin.scalar(std::string("SELECT COUNT(*) FROM ") + database + ".recu"), std::string("4"));
        QCOMPARE(received(0), std::string("   "));
        QCOMPARE(received(1), std::string());
        QCOMPARE(received(2), std::string(" a "));
        QCOMPARE(received(3), std::string("x'); DELETE FROM recu; --"));
    }

    // OUT values come back as text: accents kept, NULL as an empty string, and DECIMAL 125.50 with
    // a French comma and its trailing zero dropped, "125,5".
    void out_values() {
        QCOMPARE(value("p_zero", {}), std::string("zéro"));
        QCOMPARE(value("p_nul", {}), std::string());
        QCOMPARE(value("p_montant", {}), std::string("125,5"));
    }

    // The temporary table is created empty, so the dataset has no rows and is already at its end.
    void empty_table() {
        auto dataset = connector.load("p_vide", {});
        QCOMPARE(dataset->Count(), 0);
        QVERIFY(dataset->EndOf());
    }

    // p_types only fills a temporary table and returns its name; load reads that table. Right
    // after loading, the cursor is expected on row 1.
    void typed_columns() {
        auto dataset = connector.load("p_types", {});
        QCOMPARE(dataset->Count(), 2);
        QCOMPARE(dataset->cursor(), 1);
        auto row = dataset->Read();
        // Expected French formats: DATE 2015-03-04 as "04/03/2015", DATETIME as date then time,
        // NULL as "", and text with a doubled quote read back with a single one.
        const std::vector<std::pair<std::string, std::string>> expected{
            {"entier", "-42"},      {"decimal_", "125,5"},      {"reel", "0,25"},
            {"jour", "04/03/2015"}, {"heure", "08:05:00"},      {"moment", "04/03/2015 17:30:00"},
            {"rien", ""},           {"texte", "Hélène d'Été 🎉"}};
        QCOMPARE(row->GetCount(), int(expected.size()));
        for (int i = 0; i < row->GetCount(); ++i) {
            QCOMPARE(row->Key(i), expected[i].first);
            QCOMPARE(row->ObtenirValeur(i), expected[i].second);
        }
        // Second row: 3.00 reads "3", 1e20 reads "1E20", and a DATETIME at midnight drops its
        // time, giving "31/12/2016".
        row = dataset->Read();
        QCOMPARE(row->ObtenirValeur("decimal_"), std::string("3"));
        QCOMPARE(row->ObtenirValeur("reel"), std::string("1E20"));
        QCOMPARE(row->ObtenirValeur("moment"), std::string("31/12/2016"));
    }

    // Typed values read the same whether the procedure names a table, sends its rows itself, or the rows
    // are read while they arrive.
    void typed_columns_every_way_data() {
        // Unlike p_types, p_types_envoyes sends its rows itself with a SELECT instead of naming a
        // table.
        QTest::addColumn<QString>("way");
        QTest::newRow("rows sent, read whole") << "load";
        QTest::newRow("rows sent, read while they arrive") << "stream";
    }
    // The stream branch waits up to 30 s for every row (count INT_MAX), rethrows any failure, then
    // copies the rows into a TLoadDataSet so both ways are checked by the same code.
    void typed_columns_every_way() {
        QFETCH(QString, way);
        std::unique_ptr<TLoadDataSet> dataset;
        if (way == "load") {
            dataset = connector.load("p_types_envoyes", {});
        } else {
            auto stream = connector.stream("p_types_envoyes", {});
            stream->wait(std::chrono::seconds(30), std::numeric_limits<int>::max());
            QVERIFY(stream->over());
            stream->rethrow_failure();
            dataset = std::make_unique<TLoadDataSet>();
            dataset->append_rows(stream->take());
        }
        QCOMPARE(dataset->Count(), 1);
        // Top() puts the cursor on the first row in both branches before reading.
        dataset->Top();
        auto row = dataset->Read();
        const std::vector<std::pair<std::string, std::string>> expected{
            {"entier", "-42"},      {"decimal_", "125,5"},      {"reel", "0,25"},
            {"jour", "04/03/2015"}, {"heure", "08:05:00"},      {"moment", "04/03/2015 17:30:00"},
            {"rien", ""},           {"texte", "Hélène d'Été 🎉"}};
        // One column more than expected: long_, checked by name below.
        QCOMPARE(row->GetCount(), int(expected.size()) + 1);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(row->Key(int(i)), expected[i].first);
            QCOMPARE(row->ObtenirValeur(int(i)), expected[i].second);
        }
        // A value longer than the reading expected comes whole.
        QCOMPARE(row->ObtenirValeur("long_").size(), std::size_t(10000));
    }

    // Streams 100000 rows; the argument is trimmed to "100000" before p_beaucoup compares seq with
    // it.
    void stream_hands_rows_over_in_order() {
        auto stream = connector.stream("p_beaucoup", {" 100000 "});
        std::vector<TRow> rows;
        // Keeps going until the stream is over and every received row has been taken. Each wait
        // asks for one row more than already taken, or gives up after 50 ms.
        while (!stream->over() || stream->received() > int(rows.size())) {
            stream->wait(std::chrono::milliseconds(50), int(rows.size()) + 1);
            auto batch = stream->take();
            rows.insert(rows.end(), batch.begin(), batch.end());
        }
        stream->rethrow_failure();
        QCOMPARE(rows.size(), std::size_t(100000));
        // Row i holds seq i+1, so index 99999 must read "ligne 100000"; this checks the first,
        // second and last rows.
        for (int i : {0, 1, 99999})
            QCOMPARE(rows[i]->ObtenirValeur("texte"), "ligne " + std::to_string(i + 1));
    }

    // p_echo has one IN and one OUT parameter, so two arguments make the call fail. The stream
    // ends failed with no rows, and the stored error comes back out of rethrow_failure.
    void stream_failure_comes_with_the_rows() {
        auto stream = connector.stream("p_echo", {"a", "b"}); // one argument too many
        stream->wait(std::chrono::seconds(30), 1);
        QVERIFY(stream->over());
        QVERIFY(stream->failed());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, stream->rethrow_failure());
        QCOMPARE(stream->take().size(), std::size_t(0));
    }

    // Stopping a long listing breaks its connection off: the rows stop at once, the server gives up within
    // seconds, and the window's own connection goes on.
    void stream_cancelled_stops_the_server() {
        // The five million rows take long enough to cancel partway; the stream waits only for the
        // first row.
        auto stream = connector.stream("p_beaucoup", {"5000000"});
        stream->wait(std::chrono::seconds(30), 1);
        QVERIFY(stream->received() > 0);
        stream->cancel();
        QTRY_VERIFY(stream->over());
        QVERIFY(stream->cancelled());
        QVERIFY(!stream->failed());
        QVERIFY(stream->received() < 5000000);
        // Polls for up to 20 s until no server thread is still running the listing's query. ID <>
        // CONNECTION_ID() leaves out the admin query, whose own text matches the pattern.
        QTRY_COMPARE_WITH_TIMEOUT(
            AdminConnection(AdminConnection::socket_serving(connector))
                .scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                        "WHERE INFO LIKE '%seq_1_to_5000000%' AND ID <> CONNECTION_ID()"),
            std::string("0"), 20000);
        // The cancelled stream used its own connection, so the shared connector answers as before.
        QCOMPARE(value("p_echo", {"encore"}), std::string("encore"));
    }

    // A listing whose connection is lost while its rows arrive keeps the rows received and says, in
    // French, that the list is incomplete.
    void stream_cut_while_rows_arrive_says_so() {
        auto stream = connector.stream("p_beaucoup", {"5000000"});
        stream->wait(std::chrono::seconds(30), 1);
        QVERIFY(stream->received() > 0);
        // socket_serving picks the server that the connector is on; the stream's connection is
        // found there by its query text and killed.
        AdminConnection admin(AdminConnection::socket_serving(connector));
        admin.run("KILL CONNECTION " +
                  admin.scalar("SELECT ID FROM information_schema.PROCESSLIST WHERE INFO "
                               "LIKE '%seq_1_to_5000000%' AND ID <> CONNECTION_ID()"));
        // Waits for the end (count INT_MAX): the stream must finish failed with only part of the
        // rows.
        stream->wait(std::chrono::seconds(30), std::numeric_limits<int>::max());
        QVERIFY(stream->over());
        QVERIFY(stream->failed());
        QVERIFY(stream->received() < 5000000);
        try {
            stream->rethrow_failure();
        } catch (const DatabaseError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("incomplète"), e.what());
        }
    }

    // p_nom_etrange returns a table name holding a backtick, a semicolon and a quote. load must
    // quote that name to read the table, and the argument comes back as text.
    void table_name_is_quoted() {
        auto dataset = connector.load("p_nom_etrange", {"`; DROP TABLE recu"});
        QCOMPARE(dataset->Count(), 1);
        QCOMPARE(dataset->Read()->ObtenirValeur("v"), std::string("`; DROP TABLE recu"));
        // A procedure name carrying a backtick and a second statement is refused with an error.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, connector.exec("p_echo`; DROP TABLE recu; --", {}));
        // COUNT(*) > -1 is 1 whenever recu exists, and the query itself would fail if recu had
        // been dropped.
        QCOMPARE(AdminConnection().scalar(std::string("SELECT COUNT(*) > -1 FROM ") + database + ".recu"),
                 std::string("1"));
    }

    // A SIGNAL message reaches e.what() as it was written. The unknown procedure and the extra
    // argument also throw, and the connector still answers afterwards.
    void failures_leave_the_connector_usable() {
        try {
            connector.exec("p_echec", {"x"});
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            QCOMPARE(std::string(e.what()), std::string("Échec voulu"));
        }
        QVERIFY_THROWS_EXCEPTION(DatabaseError, connector.load("p_inconnue", {}));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, connector.load("p_echo", {"a", "b"})); // too many arguments
        QCOMPARE(value("p_echo", {"encore"}), std::string("encore"));
    }

    // After bd_close, calls throw rather than reconnect on their own; open() makes the connector
    // usable again.
    void close_then_open() {
        connector.bd_close();
        QVERIFY(!connector.connected());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, value("p_zero", {}));
        open();
        QCOMPARE(value("p_zero", {}), std::string("zéro"));
    }

    // A separate connector, so the shared one stays open. The wrong password must give a French
    // message that does not repeat the password.
    void failed_open() {
        TMySQL other;
        try {
            other.bd_open(settings.host, settings.port, database, settings.user, "mauvais mot de passe",
                          settings.protocole, settings.librairie);
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("mot de passe incorrect"), e.what());
            QVERIFY(std::string(e.what()).find("mauvais") == std::string::npos);
        }
        // The server's words for support, in the journal; the password nowhere.
        QVERIFY2(journal().contains("erreur n° 1045 : Access denied"), qPrintable(journal()));
        QVERIFY(!journal().contains("mauvais"));
        QVERIFY(!other.connected());
        // An unsupported protocol name is refused when opening.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, other.bd_open(settings.host, settings.port, database,
                                                              settings.user, "", "postgresql", ""));
    }

    // A name of this machine reaches the configured port over TCP, never the default socket of a system
    // server (missing here; elsewhere, another server).
    void local_names_reach_the_configured_port_data() {
        QTest::addColumn<QString>("host");
        QTest::newRow("localhost") << "localhost";
        QTest::newRow("127.0.0.1") << "127.0.0.1";
    }
    // A raw query through native_handle asks the server for its own @@port; getting the configured
    // port back shows the connection went over TCP to it.
    void local_names_reach_the_configured_port() {
        QFETCH(QString, host);
        // The port of the test server, or of the test cluster's first node.
        const int port = server_addresses(settings.host, settings.port).front().port;
        TMySQL local;
        local.bd_open(host.toStdString(), port, database, settings.user, settings.password.value_or(""),
                      settings.protocole, settings.librairie);
        MYSQL* mysql = local.native_handle();
        const std::string query = "SELECT @@port";
        QVERIFY2(mysql_real_query(mysql, query.data(), query.size()) == 0, mysql_error(mysql));
        // The result is freed by mysql_free_result when the unique_ptr goes out of scope, even if
        // a check fails first.
        std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> result(mysql_store_result(mysql),
                                                                        mysql_free_result);
        QVERIFY(result);
        QCOMPARE(std::stoi(mysql_fetch_row(result.get())[0]), port);
    }

    // The first scope ends without commit(), so both inserts are rolled back and the count is
    // unchanged; the second scope commits and adds exactly one row.
    void transaction_rolled_back_leaves_no_trace() {
        AdminConnection admin;
        const std::string count = std::string("SELECT COUNT(*) FROM ") + database + ".recu";
        auto before = admin.scalar(count);
        {
            TransactionScope scope(connector);
            connector.exec("p_garde", {"annulé"});
            connector.exec("p_garde", {"annulé aussi"});
        }
        QCOMPARE(admin.scalar(count), before);
        {
            TransactionScope scope(connector);
            connector.exec("p_garde", {"gardé"});
            scope.commit();
        }
        QCOMPARE(std::stoi(admin.scalar(count)), std::stoi(before) + 1);
    }

    // An office leaves the application open for days: the server restarts or drops idle connections.
    void lost_connection_is_made_again() {
        // Counts saved rows by value, so a call that was run twice would show a count of 2.
        AdminConnection admin;
        auto received = [&](const std::string& value) {
            return admin.scalar(std::string("SELECT COUNT(*) FROM ") + database + ".recu WHERE valeur = '" +
                                value + "'");
        };
        // Kills the connector's current server thread, found by mysql_thread_id on the connector's
        // handle.
        auto kill = [&] {
            AdminConnection(AdminConnection::socket_serving(connector))
                .run("KILL CONNECTION " + std::to_string(mysql_thread_id(connector.native_handle())));
        };

        // The connection is killed while idle; the next exec must connect again, run p_garde once
        // and log the reconnection.
        kill();
        connector.exec("p_garde", {"après coupure"});
        QCOMPARE(received("après coupure"), std::string("1")); // run once, not twice
        QVERIFY2(journal().contains("[gestinterv.connexion] connexion refaite sur"), qPrintable(journal()));
        QCOMPARE(value("p_echo", {"encore"}), std::string("encore"));

        // With wait_timeout at 1 s and 2.5 s of waiting, the server drops the idle session; the
        // next call must reconnect on its own.
        const std::string idle = "SET SESSION wait_timeout = 1";
        QCOMPARE(mysql_real_query(connector.native_handle(), idle.data(), idle.size()), 0);
        QTest::qWait(2500);
        QCOMPARE(value("p_echo", {"réveil"}), std::string("réveil"));
    }

    // The killer thread strikes 800 ms in, while p_garde_lentement sleeps 3 s after its insert.
    // The connector must report the loss and not run the call again, so the row appears exactly
    // once.
    void call_cut_while_running_is_not_repeated() {
        AdminConnection admin;
        const auto id = mysql_thread_id(connector.native_handle());
        std::thread killer([id, node = AdminConnection::socket_serving(connector)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            AdminConnection(node).run("KILL CONNECTION " + std::to_string(id));
        });
        try {
            connector.exec("p_garde_lentement", {"coupé en route"});
            // The thread is joined on both paths: a std::thread destroyed while still joinable
            // ends the program with std::terminate.
            killer.join();
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            killer.join();
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(
                         "La connexion au serveur de base de données a été perdue"),
                     e.what());
        }
        QCOMPARE(admin.scalar(std::string("SELECT COUNT(*) FROM ") + database +
                              ".recu WHERE valeur = 'coupé en route'"),
                 std::string("1"));
        QCOMPARE(value("p_echo", {"ensuite"}), std::string("ensuite"));
    }

    // Kill inside an open transaction: the second exec fails, the server drops the uncommitted
    // first insert, and the message must say that nothing was saved.
    void save_cut_by_a_lost_connection_is_rolled_back() {
        AdminConnection admin;
        const std::string count = std::string("SELECT COUNT(*) FROM ") + database + ".recu";
        const auto before = admin.scalar(count);
        try {
            TransactionScope scope(connector);
            connector.exec("p_garde", {"à moitié"});
            AdminConnection(AdminConnection::socket_serving(connector))
                .run("KILL CONNECTION " + std::to_string(mysql_thread_id(connector.native_handle())));
            connector.exec("p_garde", {"jamais"});
            scope.commit();
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("rien n'a été enregistré"), e.what());
        }
        QCOMPARE(admin.scalar(count), before);
        QCOMPARE(value("p_echo", {"reprise"}), std::string("reprise"));
    }

    // Killed between its last statement and COMMIT, a save is certainly not made, and the user is told so
    // rather than "it cannot be known".
    void save_whose_connection_ended_before_commit_is_not_made() {
        // Waits until the killed thread has left PROCESSLIST, so COMMIT is tried on a session
        // known to be gone. That makes the outcome certain, and CommitOutcomeUnknown would be the
        // wrong answer.
        AdminConnection admin;
        const std::string count = std::string("SELECT COUNT(*) FROM ") + database + ".recu";
        const auto before = admin.scalar(count);
        const auto id = std::to_string(mysql_thread_id(connector.native_handle()));
        AdminConnection node(AdminConnection::socket_serving(connector));
        try {
            TransactionScope scope(connector);
            connector.exec("p_garde", {"jamais validé"});
            node.run("KILL CONNECTION " + id);
            QTRY_COMPARE(node.scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + id),
                         std::string("0"));
            scope.commit();
            QFAIL("no error");
        } catch (const CommitOutcomeUnknown& e) {
            QFAIL(e.what());
        } catch (const DatabaseError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("rien n'a été enregistré"), e.what());
        }
        QCOMPARE(admin.scalar(count), before);
        QCOMPARE(value("p_echo", {"reprise"}), std::string("reprise"));
    }

    // The server acknowledged COMMIT, then the connection went (the next statement fails): the save is made
    // and commit() says so by returning; the next call goes on, on a new connection.
    void save_cut_after_commit_acknowledged_is_made() {
        // CommitCutter relays to the real server's port, and the connector is opened through the
        // relay; the scope guard reopens the direct connection when the slot ends, whether or not
        // it passed.
        CommitCutter relay(server_addresses(settings.host, settings.port).front().port);
        connector.bd_open("127.0.0.1", relay.port(), database, settings.user, settings.password.value_or(""),
                          settings.protocole, settings.librairie);
        const auto direct = qScopeGuard([&] { open(); });
        {
            TransactionScope scope(connector);
            connector.exec("p_garde", {"validé puis coupé"});
            // Armed just before commit(): the relay passes the server's acknowledgement on, then
            // cuts, so commit() must return normally.
            relay.cut_next_commit(CommitCutter::Cut::after_acknowledgement);
            scope.commit();
        }
        QVERIFY(relay.cut_done());
        QCOMPARE(AdminConnection().scalar(std::string("SELECT COUNT(*) FROM ") + database +
                                          ".recu WHERE valeur = 'validé puis coupé'"),
                 std::string("1"));
        QCOMPARE(value("p_echo", {"ensuite"}), std::string("ensuite"));
    }

    // Cut while opening its session, by a server that is running: said so (not "check that it is started"),
    // in French, for the window's connection and for a listing's own.
    void cut_while_opening_the_session() {
        // The direct connection is restored by the guard whatever happens. The same message is
        // expected twice, because the relay cuts each login it is armed for.
        CommitCutter relay(server_addresses(settings.host, settings.port).front().port);
        const auto direct = qScopeGuard([&] { open(); });
        const QString said =
            "Le serveur de base de données a répondu puis coupé la connexion pendant l'ouverture "
            "de la session.";
        relay.cut_next_login();
        try {
            connector.bd_open("127.0.0.1", relay.port(), database, settings.user,
                              settings.password.value_or(""), settings.protocole, settings.librairie);
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(said), e.what());
        }
        // A second open through the relay passes because the relay was armed for only one login.
        connector.bd_open("127.0.0.1", relay.port(), database, settings.user, settings.password.value_or(""),
                          settings.protocole, settings.librairie);
        // Armed again so that the stream's own connection, opened for the listing, is the one cut.
        relay.cut_next_login();
        auto stream = connector.stream("p_beaucoup", {"10"});
        stream->wait(std::chrono::seconds(30), 1 << 30);
        try {
            stream->rethrow_failure();
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(said), e.what());
        }
    }

    // What the server and the client library say in English reaches the user in French.
    void english_errors_reach_the_user_in_french() {
        // Checks that a message begins with the given French text, and shows the real message when
        // it does not.
        auto french = [](const DatabaseError& e, const char* start) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(QString::fromUtf8(start)), e.what());
        };
        // A call interrupted on the server ("Query execution was interrupted").
        const auto id = mysql_thread_id(connector.native_handle());
        // KILL QUERY after 500 ms stops p_calcul in the middle of its long sum, and the server's
        // English text must come out in French.
        std::thread interrupter([id, node = AdminConnection::socket_serving(connector)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            AdminConnection(node).run("KILL QUERY " + std::to_string(id));
        });
        try {
            value("p_calcul", {});
            interrupter.join();
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            interrupter.join();
            french(e, "L'opération a été interrompue sur le serveur de base de données");
        }
        // The connection lost while the result table is read ("Lost connection to server during query",
        // "Server has gone away").
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::string table;
            connector.load("p_vide", {}, table);
            AdminConnection(AdminConnection::socket_serving(connector))
                .run("KILL CONNECTION " + std::to_string(mysql_thread_id(connector.native_handle())));
            try {
                connector.read_table(table);
                QFAIL("no error");
            } catch (const DatabaseError& e) {
                french(e, "La connexion au serveur de base de données a été perdue");
            }
        }
        QCOMPARE(value("p_echo", {"reprise"}), std::string("reprise"));
    }

    // A server that stops answering (frozen here, as by a network cut): every call gives up with a message
    // once the set time has passed, whatever it was doing (a call in its course, making the connection again,
    // a listing on a connection of its own, a COMMIT, opening); the next call works once the server answers
    // again.
    void frozen_server_times_out() {
        // A frozen node would be put out of the cluster by the others: test_cluster_failover covers a lost
        // node.
        if (!qEnvironmentVariableIsEmpty("GESTINTERV_TEST_CLUSTER"))
            QSKIP("one server frozen: not the case of a cluster");
        // The server's pid comes from the test server directory. SIGSTOP freezes it without
        // closing its sockets, much as a network cut would.
        const QString pid_file = qEnvironmentVariable("GESTINTERV_DB_DIR") + "/mysqld.pid";
        QFile file(pid_file);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(pid_file));
        const pid_t server = static_cast<pid_t>(QString::fromLatin1(file.readAll()).trimmed().toInt());
        QVERIFY(server > 0);
        const int seconds = 3;
        // Calls give up after 3 s; open() applies the new timeout to the shared connector.
        connector.set_timeout(seconds);
        open();
        // Its transaction and insert are started before the freeze so that the commit below meets
        // the frozen server.
        TMySQL saving; // a save under way when the server stops
        saving.set_timeout(seconds);
        saving.bd_open(settings.host, settings.port, database, settings.user, settings.password.value_or(""),
                       settings.protocole, settings.librairie);
        saving.begin_transaction();
        saving.exec("p_garde", {"figé avant validation"});
        // Wakes the server and restores the default timeout even when a check fails partway
        // through.
        const auto restore = qScopeGuard([&] {
            ::kill(server, SIGCONT);
            connector.set_timeout(ConnectionSettings().timeout);
        });
        QCOMPARE(::kill(server, SIGSTOP), 0);
        // The signal stops the server's threads a moment later, not at once.
        auto stopped = [&] {
            QFile stat(QString("/proc/%1/stat").arg(server));
            // The third field of /proc/<pid>/stat is the process state; "T" means stopped.
            return stat.open(QIODevice::ReadOnly) && stat.readAll().split(' ').value(2) == "T";
        };
        QTRY_VERIFY(stopped());

        struct Outcome {
            const char* what;
            QString message;
            double waited;
        };
        std::vector<Outcome> outcomes;
        // Runs one action, records the French message it threw (empty if none) and how long it
        // took, and logs both.
        auto timed = [&](const char* what, const std::function<void()>& action) {
            const auto start = std::chrono::steady_clock::now();
            QString message;
            try {
                action();
            } catch (const DatabaseError& e) {
                message = QString::fromUtf8(e.what());
            }
            const double waited =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            qInfo("frozen server, %s: message after %.1f s (timeout %d s): %s", what, waited, seconds,
                  qPrintable(message));
            outcomes.push_back({what, message, waited});
        };
        timed("call", [&] { value("p_echo", {"figé"}); });
        // The previous call lost its connection, so this one goes through connecting again.
        timed("call made again", [&] { value("p_echo", {"figé"}); });
        timed("listing", [&] {
            auto stream = connector.stream("p_beaucoup", {"10"});
            stream->wait(std::chrono::seconds(10 * seconds), 1 << 30);
            stream->rethrow_failure();
        });
        timed("commit", [&] { saving.commit(); });
        timed("open", [&] { open(); });
        ::kill(server, SIGCONT);

        // The first message must state the 3-second limit, and it must have come no earlier than
        // 2.5 s, that is, after the full delay.
        QCOMPARE(outcomes.front().message,
                 QString("Le serveur de base de données n'a pas répondu dans le délai de 3 secondes : "
                         "l'opération est abandonnée. Réessayez dans un instant."));
        QVERIFY(outcomes.front().waited >= seconds - 0.5);
        QVERIFY(journal().contains(
            "connexion perdue pendant un appel (n° 2013), sans réponse du serveur dans le délai"));
        // Each of the five actions must have given up with a message in under 4 s (timeout plus
        // one second).
        for (const Outcome& outcome : outcomes) {
            QVERIFY2(!outcome.message.isEmpty(), outcome.what);
            QVERIFY2(outcome.waited < seconds + 1, outcome.what);
        }
        // The server runs again after SIGCONT, so reopening and a plain call must work.
        open();
        QCOMPARE(value("p_echo", {"dégelé"}), std::string("dégelé"));
    }

    void server_restart() {
        // A cluster goes on without one of its nodes: test_cluster_failover covers that.
        if (!qEnvironmentVariableIsEmpty("GESTINTERV_TEST_CLUSTER"))
            QSKIP("one server stopped and started again: not the case of a cluster");
        // Runs the project's dbserver script and reports true only if it finished within 60 s with
        // exit code 0.
        auto server = [](const char* command) {
            QProcess process;
            process.start(QStringLiteral(GESTINTERV_SOURCE_DIR "/scripts/dbserver"), {command});
            return process.waitForFinished(60000) && process.exitCode() == 0;
        };
        QVERIFY(server("stop"));
        // Each action while the server is down says so once, in French, and the connector stays usable.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                value("p_echo", {"x"});
                QFAIL("no error");
            } catch (const DatabaseError& e) {
                QVERIFY2(
                    QString::fromUtf8(e.what()).startsWith("Le serveur de base de données ne répond pas"),
                    e.what());
            }
        }
        QVERIFY(server("start"));
        // After the restart the shared connector connects again by itself on the next call.
        QCOMPARE(value("p_echo", {"de retour"}), std::string("de retour"));
    }
};

// An application-less main: the slots run without any QApplication, in declaration order.
QTEST_APPLESS_MAIN(TestConnector)
#include "test_connector.moc"
