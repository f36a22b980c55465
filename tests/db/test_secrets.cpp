/*
 * Checks that the application's database secrets and rights stay confined: how connection settings
 * choose TLS and warn about readable files, how narrow the rights of the application's account and
 * of the accounts its routines run as are, that temporary tables shadowing base tables change
 * nothing, that passwords stay out of error texts, message boxes, command lines and files, and how
 * encrypted connections behave. The helpers in the anonymous namespace run programs, write files
 * with exact modes, watch /proc for command lines and build a second TLS-enabled MariaDB server.
 * The test class shares the global `modele` connection: initTestCase opens it, cleanup reopens it
 * after any test that broke it, and cleanupTestCase closes it. The TLS server is built by the
 * first tls_connections row and kept until cleanupTestCase.
 */
#include "admin_connection.h"
#include "connection_settings.h"
#include "errors.h"
#include "gabarit.h"
#include "gui_fixture.h"
#include "modele.h"
#include "regional_settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mysql.h>
#include <mysqld_error.h>
#include <netinet/in.h>
#include <pwd.h>
#include <set>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The schema the application's account works in; grants on other schemas are skipped, and
// administrator queries name it explicitly.
const char* const app_database = "tolvan512k_IHM_Projet";

// Reads the whole file as bytes. A file that cannot be opened, such as a /proc entry whose process
// ended between listing and reading, yields an empty string rather than an error.
std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The ofstream temporary is flushed and closed at the end of its full expression, before chmod
// runs. chmod then sets the exact permission bits whatever the umask was when the file was
// created.
void write_file(const QString& path, const std::string& text, mode_t mode) {
    std::ofstream(path.toStdString(), std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.toLocal8Bit().constData(), mode);
}

// Returns the permission bits, including setuid, setgid and sticky, or 0 when stat fails, so a
// missing file never matches a mode the tests expect.
mode_t file_mode(const QString& path) {
    struct stat info {};
    if (::stat(path.toLocal8Bit().constData(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

// A TCP port on 127.0.0.1 that nothing listens on.
int free_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // sin_port stays 0 from the zero initialization, so bind asks the kernel for any unused port.
    // getsockname reads back the one it picked, and closing the socket frees it for the server to
    // bind.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    // The kernel stores the port in network byte order; ntohs turns it back into the number passed
    // on a --port option.
    return ntohs(address.sin_port);
}

// Scratch folders go inside the test command's server folder, which the test command removes whatever
// happens to this program.
QString scratch_parent() {
    // Falls back to the system's temporary folder when the variable is unset or empty.
    QString dir = qEnvironmentVariable("GESTINTERV_DB_DIR");
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

std::string os_user() {
    // The login name of the real user, which connect_admin logs in as over the TLS server's
    // socket. "root" is returned when the password database has no entry for the uid.
    const passwd* entry = ::getpwuid(::getuid());
    return entry ? entry->pw_name : "root";
}

// Sets an environment variable (or removes it, for nullopt) until the end of the scope.
class ScopedEnv {
public:
    // Any previous value, including a set but empty one, is kept before the change, so the
    // destructor restores exactly what was there: the old value if the variable was set, removal
    // if it was not.
    ScopedEnv(const char* name, std::optional<QByteArray> value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    ~ScopedEnv() { old_ ? qputenv(name_, *old_) : qunsetenv(name_); }
    // Copying is disabled so that no two objects restore the same variable.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char* name_;
    std::optional<QByteArray> old_;
};

// ok is true only for a normal exit with code 0 within the time limit. output starts with the
// command line and then holds its merged stdout and stderr, ready for a failure message.
struct Finished {
    bool ok;
    QString output;
};

// On timeout the process is killed and reaped, and the result is not ok. A program that cannot
// start makes waitForFinished return false at once, so it also comes back not ok.
Finished run(const QString& program, const QStringList& args,
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
             int timeout_ms = 120000) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    const bool finished = process.waitForFinished(timeout_ms);
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    // Read after the end, so it holds everything the program wrote on the merged channel.
    const QString output = QString::fromLocal8Bit(process.readAll());
    return {finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            program + " " + args.join(' ') + ":\n" + output};
}

// Every command line that runs while it watches, as the process listing (ps, top) shows it to anyone.
class CommandLineWatch {
public:
    // The thread starts in the initializer list, so watching begins as soon as the object exists.
    // thread_ is declared last, so done_ and seen_ are built before the thread touches them.
    CommandLineWatch() : thread_([this] { watch(); }) {}
    ~CommandLineWatch() { stop(); }

    // Joins before returning seen_, so the set is read only after the watcher thread has ended.
    // The destructor calls it again; the thread is then no longer joinable and the same set is
    // returned.
    const std::set<std::string>& stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        return seen_;
    }

private:
    // Scans every process directory in /proc, then sleeps about a millisecond, until stop sets
    // done_. Lines accumulate in the set across passes, each distinct line once.
    void watch() {
        while (!done_) {
            // The error_code overload lets a failure to open /proc be reported through ignored
            // instead of throwing on the watcher thread.
            std::error_code ignored;
            for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
                const std::string name = entry.path().filename();
                // Only numeric entries are processes; entries such as self or sys are skipped.
                if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
                std::string line = read_file(entry.path() / "cmdline");
                // cmdline separates arguments with NUL bytes. Replacing them gives the line as ps
                // shows it: "mariadbd\0--port=3307\0" becomes "mariadbd --port=3307 ". Kernel
                // threads have an empty cmdline and are left out.
                std::replace(line.begin(), line.end(), '\0', ' ');
                if (!line.empty()) seen_.insert(line);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Atomic because stop writes it on the test's thread while watch reads it on its own.
    std::atomic<bool> done_ = false;
    std::set<std::string> seen_;
    std::thread thread_;
};

// A second MariaDB server with TLS, its certificates made here: a certificate authority, a server
// certificate for 127.0.0.1 signed by it, and another authority that signed nothing of this server's.
// The server dies with this program, and is stopped when the object goes.
class TlsServer {
public:
    // The XXXXXX suffix makes QTemporaryDir create a unique folder under parent. The steps must
    // run in this order: the server needs the certificate files and the account needs a running
    // server. Any step that fails throws out of the constructor, so the destructor body does not
    // run, but the members already built are still destroyed.
    explicit TlsServer(const QString& parent) : dir_(parent + "/tls-XXXXXX") {
        if (!dir_.isValid()) throw std::runtime_error("no scratch folder under " + parent.toStdString());
        make_certificates();
        start();
        create_account();
    }
    // SIGTERM lets the server shut down cleanly within a minute before it is killed. This body
    // runs before the members are destroyed, so the server has stopped before dir_ removes its
    // folder.
    ~TlsServer() {
        server_.terminate();
        if (!server_.waitForFinished(60000)) {
            server_.kill();
            server_.waitForFinished();
        }
    }

    // Paths inside the scratch folder; tls_connections uses it to name ca.pem and autre-ca.pem in
    // its settings files.
    QString path(const QString& name) const { return dir_.filePath(name); }
    int port() const { return port_; }
    // The database, user and password that create_account sets up and that tls_connections writes
    // into its settings files.
    static constexpr const char* database = "gestinterv_tls";
    static constexpr const char* user = "gestinterv_tls";
    static constexpr const char* password = "Chiffre-7f3a9c2e81";

private:
    // Turns a failed run into an exception carrying the command and everything it printed.
    void must(const Finished& done) {
        if (!done.ok) throw std::runtime_error(done.output.toStdString());
    }

    void openssl(const QStringList& args) { must(run("openssl", args)); }

    // Both authorities are self-signed with prime256v1 keys and no passphrase (-nodes). "ca" signs
    // the server's certificate; "autre-ca" signs nothing, so a client that trusts only autre-ca
    // must reject the server. The certificates last two days, enough for one run.
    void make_certificates() {
        const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        for (const QString& ca : {QString("ca"), QString("autre-ca")})
            openssl(QStringList{"req", "-x509"} + ec +
                    QStringList{"-keyout", path(ca + ".key"), "-out", path(ca + ".pem"), "-days", "2",
                                "-subj", "/CN=GESTINTERV " + ca});
        openssl(QStringList{"req"} + ec +
                QStringList{"-keyout", path("serveur.key"), "-out", path("serveur.csr"), "-subj",
                            "/CN=127.0.0.1"});
        write_file(path("serveur.ext"), "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n", 0600);
        openssl({"x509", "-req", "-in", path("serveur.csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
                 "-set_serial", "1", "-days", "2", "-extfile", path("serveur.ext"), "-out",
                 path("serveur.pem")});
    }

    void start() {
        QStringList as_user;
        // The server refuses to run as root unless told so with --user=root, so the option is
        // added only when the uid is 0.
        if (::getuid() == 0) as_user << "--user=root";
        // A folder of its own for temporary tables: a server starting removes every temporary table file in
        // its folder, those of the test command's server too in a shared one (/tmp).
        QDir(dir_.path()).mkdir("tmp");
        // TMPDIR sends the installer's own temporary files to the same private folder.
        auto install_env = QProcessEnvironment::systemEnvironment();
        install_env.insert("TMPDIR", path("tmp"));
        // --no-defaults keeps the machine's option files out. Socket authentication lets
        // connect_admin log in without a password, and --skip-test-db leaves out the sample test
        // database.
        must(run("mariadb-install-db",
                 QStringList{"--no-defaults"} + as_user +
                     QStringList{"--datadir=" + path("data"), "--auth-root-authentication-method=socket",
                                 "--skip-test-db"},
                 install_env));
        // Chosen just before the server starts, so the port is still free when mariadbd binds it.
        port_ = free_port();
        // Merged channels; the server's real diagnostics go to mysqld.log, which start reads when
        // it gives up.
        server_.setProcessChannelMode(QProcess::MergedChannels);
        // Should this program die without stopping it, the server goes too.
        server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        server_.start("mariadbd",
                      QStringList{"--no-defaults"} + as_user +
                          QStringList{"--datadir=" + path("data"), "--socket=" + path("mysqld.sock"),
                                      "--pid-file=" + path("mysqld.pid"), "--tmpdir=" + path("tmp"),
                                      "--port=" + QString::number(port_), "--bind-address=127.0.0.1",
                                      "--skip-name-resolve", "--log-error=" + path("mysqld.log"),
                                      "--innodb-buffer-pool-size=32M", "--ssl-ca=" + path("ca.pem"),
                                      "--ssl-cert=" + path("serveur.pem"),
                                      "--ssl-key=" + path("serveur.key")});
        // Polls up to 240 times at 250 ms, 60 s in all, with an administrator login over the
        // socket. A server that has already exited ends the wait at once, and the error log goes
        // into the exception. qWait runs the event loop, so the QProcess notices the exit.
        for (int attempt = 0; attempt < 240; ++attempt) {
            if (server_.state() == QProcess::NotRunning) break;
            if (MYSQL* admin = connect_admin()) {
                mysql_close(admin);
                return;
            }
            QTest::qWait(250);
        }
        throw std::runtime_error("the TLS server did not start:\n" +
                                 read_file(path("mysqld.log").toStdString()));
    }

    // Forces the socket protocol so the login goes through the given socket file and socket
    // authentication. It returns null instead of throwing, which start takes to mean "not ready
    // yet". CLIENT_MULTI_STATEMENTS lets create_account send its statements in one query.
    MYSQL* connect_admin() {
        MYSQL* mysql = mysql_init(nullptr);
        unsigned protocol = MYSQL_PROTOCOL_SOCKET;
        mysql_optionsv(mysql, MYSQL_OPT_PROTOCOL, &protocol);
        if (mysql_real_connect(mysql, "localhost", os_user().c_str(), nullptr, nullptr, 0,
                               path("mysqld.sock").toLocal8Bit().constData(), CLIENT_MULTI_STATEMENTS))
            return mysql;
        mysql_close(mysql);
        return nullptr;
    }

    void create_account() {
        MYSQL* admin = connect_admin();
        const std::string statements = std::string("CREATE DATABASE ") + database + "; CREATE USER '" + user +
                                       "'@'127.0.0.1' IDENTIFIED BY '" + password + "'; GRANT EXECUTE ON " +
                                       database + ".* TO '" + user + "'@'127.0.0.1';";
        bool ok = admin && mysql_real_query(admin, statements.data(), statements.size()) == 0;
        // mysql_next_result returns 0 while more results follow and nonzero at the end or on an
        // error. mysql_errno afterwards tells the two apart: it is 0 only when every statement
        // ran.
        while (ok && mysql_next_result(admin) == 0) {
        }
        ok = ok && mysql_errno(admin) == 0;
        // Copied before mysql_close frees the handle that owns the text.
        const std::string error = admin ? mysql_error(admin) : "no administrator connection";
        if (admin) mysql_close(admin);
        if (!ok) throw std::runtime_error("the TLS server's account: " + error);
    }

    // Declared first, so it is destroyed last, after server_ has stopped.
    QTemporaryDir dir_;
    QProcess server_;
    int port_ = 0;
};

} // namespace

// QtTest runs the private slots in order. Each *_data slot supplies the rows for the slot of the
// same name without the suffix, and init and cleanup wrap every row.
class TestSecrets : public QObject {
    Q_OBJECT

    ConnectionSettings settings;
    // Made by the first tls_connections row and released in cleanupTestCase, so runs that skip
    // those rows never start a second server.
    std::unique_ptr<TlsServer> tls_server;

    // The error number of a statement sent on the application's own connection, 0 when it ran.
    static unsigned refusal(const std::string& statement) {
        MYSQL* mysql = modele.native_handle();
        if (mysql_real_query(mysql, statement.data(), statement.size()) != 0) return mysql_errno(mysql);
        // mysql_real_query reports only the first statement's failure. Each later result set is
        // stored and freed so the connection is left ready for its next command. When
        // mysql_next_result stops, mysql_errno is 0 after the last result or holds the code of a
        // later statement that failed.
        do {
            if (MYSQL_RES* result = mysql_store_result(mysql)) mysql_free_result(result);
        } while (mysql_next_result(mysql) == 0);
        return mysql_errno(mysql);
    }

    // Returns the first column of every row of the first result, or the single entry "erreur" when
    // the query fails. A failed query therefore makes a comparison fail rather than look like an
    // empty result; a statement without a result set gives an empty list.
    static QStringList rows(const std::string& statement) {
        MYSQL* mysql = modele.native_handle();
        QStringList found;
        if (mysql_real_query(mysql, statement.data(), statement.size()) != 0) return {"erreur"};
        MYSQL_RES* result = mysql_store_result(mysql);
        while (MYSQL_ROW row = result ? mysql_fetch_row(result) : nullptr)
            found << QString::fromUtf8(row[0]);
        if (result) mysql_free_result(result);
        return found;
    }

private slots:
    void initTestCase() {
        REQUIRE_TEST_SERVER();
        // The regional settings are set first because the tests compare French messages and dates.
        set_regional(RegionalSettings::french());
        recorder();
        // Loaded once; later tests reuse its host, port, database and user to reach the same
        // server.
        settings = ConnectionSettings::load();
        modele.open();
    }

    // Clears the recorded messages so that each row counts only the messages shown during that
    // row.
    void init() { recorder().clear(); }
    // A test that made the application's connection fail leaves it to be made again.
    void cleanup() {
        // open runs only when the connection is down, so rows that leave it up are not
        // reconnected.
        if (!modele.connected()) modele.open();
    }

    void cleanupTestCase() {
        // The TLS server is stopped before the application's own connection is closed.
        tls_server.reset();
        modele.close();
    }

    // --- Settings

    void tls_settings_data() {
        // Each row gives the host, the tls value written in the file (empty: no tls line), the
        // GESTINTERV_DB_TLS variable (empty: unset) and whether TLS must then be required. Unset,
        // it is required only for hosts other than the loopback addresses and localhost. The
        // variable overrides the file in both directions.
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<bool>("required");
        QTest::newRow("loopback, unset") << "127.0.0.1"
                                         << ""
                                         << "" << false;
        QTest::newRow("localhost, unset") << "localhost"
                                          << ""
                                          << "" << false;
        QTest::newRow("IPv6 loopback, unset") << "::1"
                                              << ""
                                              << "" << false;
        QTest::newRow("another machine, unset") << "bdd.bureau.example"
                                                << ""
                                                << "" << true;
        QTest::newRow("another address, unset") << "192.168.1.20"
                                                << ""
                                                << "" << true;
        QTest::newRow("loopback, required") << "127.0.0.1"
                                            << "required"
                                            << "" << true;
        QTest::newRow("another machine, off") << "bdd.bureau.example"
                                              << "off"
                                              << "" << false;
        QTest::newRow("variable over file") << "127.0.0.1"
                                            << "off"
                                            << "required" << true;
        QTest::newRow("variable off over file") << "127.0.0.1"
                                                << "required"
                                                << "off" << false;
    }
    // The file always names tls_ca and GESTINTERV_DB_TLS_CA is removed, so the first load must
    // take the authority from the file. Setting the variable afterwards shows that it overrides
    // the file's tls_ca. Every ScopedEnv restores its variable when the row ends.
    void tls_settings() {
        QFETCH(QString, host);
        QFETCH(QString, file);
        QFETCH(QString, variable);
        QFETCH(bool, required);
        QTemporaryDir dir;
        const QString path = dir.filePath("connexion.conf");
        std::string text = "host=" + host.toStdString() + "\ntls_ca=/etc/bureau/ca.pem\n";
        if (!file.isEmpty()) text += "tls=" + file.toStdString() + "\n";
        write_file(path, text, 0600);
        ScopedEnv tls("GESTINTERV_DB_TLS",
                      variable.isEmpty() ? std::nullopt : std::optional(variable.toUtf8()));
        ScopedEnv ca("GESTINTERV_DB_TLS_CA", std::nullopt);
        auto loaded = ConnectionSettings::load(path.toStdString());
        QCOMPARE(loaded.tls_required(), required);
        QCOMPARE(loaded.tls_ca, std::string("/etc/bureau/ca.pem"));
        ScopedEnv other_ca("GESTINTERV_DB_TLS_CA", "/tmp/autre.pem");
        QCOMPARE(ConnectionSettings::load(path.toStdString()).tls_ca, std::string("/tmp/autre.pem"));
    }

    // A tls value outside the accepted ones must throw DatabaseError naming the value in French
    // quotation marks: "tls=oui" must produce « oui ».
    void tls_setting_refuses_other_values() {
        QTemporaryDir dir;
        const QString path = dir.filePath("connexion.conf");
        write_file(path, "tls=oui\n", 0600);
        try {
            ConnectionSettings::load(path.toStdString());
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("« oui »"), e.what());
        }
    }

    void permission_warning_data() {
        // Only owner bits may be set. Any read or write bit for the group or for others must
        // produce a warning, as the rows show one bit at a time.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("warned");
        QTest::newRow("0600") << 0600 << false;
        QTest::newRow("0400") << 0400 << false;
        QTest::newRow("0644") << 0644 << true;
        QTest::newRow("0640 group reads") << 0640 << true;
        QTest::newRow("0620 group writes") << 0620 << true;
        QTest::newRow("0604 others read") << 0604 << true;
        QTest::newRow("0602 others write") << 0602 << true;
    }
    void permission_warning() {
        QFETCH(int, mode);
        QFETCH(bool, warned);
        QTemporaryDir dir;
        const QString path = dir.filePath("connexion.conf");
        write_file(path, "password=Secret-123\n", mode);
        // Confirms that the mode was really applied before the warning is judged.
        QCOMPARE(file_mode(path), mode_t(mode));
        const auto warning = ConnectionSettings::permission_warning(path.toStdString());
        QCOMPARE(warning.has_value(), warned);
        if (warning) {
            // The warning must name the file and the chmod 600 remedy, and it must never echo the
            // password it protects.
            QVERIFY(warning->find(path.toStdString()) != std::string::npos);
            QVERIFY(warning->find("chmod 600") != std::string::npos);
            QVERIFY(warning->find("Secret-123") == std::string::npos);
        }
    }

    // Nothing to hide in a file that names the servers only: each person types their own password.
    void no_warning_without_a_file_or_a_password() {
        // A missing file yields no warning.
        QVERIFY(!ConnectionSettings::permission_warning("/nonexistent/gestinterv/connexion.conf"));
        QTemporaryDir dir;
        const QString path = dir.filePath("connexion.conf");
        // Readable by everyone, but there is no password line in it, so there is no warning.
        write_file(path, "host=10.0.0.11\ndatabase=gestion\n", 0644);
        QVERIFY(!ConnectionSettings::permission_warning(path.toStdString()));
    }

    // --- The application's account

    void account_cannot_touch_tables_or_routines_data() {
        // Each row is a statement the application's account must be refused: data access, schema
        // changes, internal routines, the database itself, its own rights, and the server's
        // account table.
        QTest::addColumn<QString>("statement");
        QTest::newRow("select") << "SELECT * FROM intervention LIMIT 1";
        QTest::newRow("select a column") << "SELECT num_cl FROM client LIMIT 1";
        QTest::newRow("insert") << "INSERT INTO client (num_cl, nom_cl) VALUES ('INTRUS', 'Intrus')";
        QTest::newRow("update") << "UPDATE prestation SET tarif = 0";
        QTest::newRow("delete") << "DELETE FROM ligne_facture";
        QTest::newRow("truncate") << "TRUNCATE TABLE ligne_facture";
        QTest::newRow("drop table") << "DROP TABLE ligne_facture";
        QTest::newRow("create table") << "CREATE TABLE intrus (x INT)";
        QTest::newRow("alter table") << "ALTER TABLE client ADD COLUMN intrus INT";
        QTest::newRow("copy into a temporary table")
            << "CREATE TEMPORARY TABLE copie AS SELECT * FROM client";
        QTest::newRow("create view") << "CREATE VIEW intrus AS SELECT 1";
        QTest::newRow("create procedure") << "CREATE PROCEDURE sp_intrus() SELECT 1";
        // Internal routines skip the checks that the public procedures make on entry.
        QTest::newRow("internal procedure") << "CALL priv_garde()";
        QTest::newRow("internal function") << "SELECT fn_critere('x')";
        QTest::newRow("alter procedure") << "ALTER PROCEDURE sp_intervention_liste_tous COMMENT 'intrus'";
        QTest::newRow("drop procedure") << "DROP PROCEDURE sp_intervention_liste_tous";
        QTest::newRow("drop database") << "DROP DATABASE tolvan512k_IHM_Projet";
        QTest::newRow("grant to itself") << "GRANT SELECT ON tolvan512k_IHM_Projet.* TO CURRENT_USER";
        QTest::newRow("accounts") << "SELECT * FROM mysql.global_priv";
    }
    void account_cannot_touch_tables_or_routines() {
        QFETCH(QString, statement);
        QVERIFY(modele.connected());
        // The statement runs on the shared application connection, the one the application itself
        // uses.
        const unsigned code = refusal(statement.toStdString());
        // Refused for want of the right, not for a fault in the statement.
        const std::set<unsigned> denied{ER_TABLEACCESS_DENIED_ERROR, ER_COLUMNACCESS_DENIED_ERROR,
                                        ER_DBACCESS_DENIED_ERROR, ER_PROCACCESS_DENIED_ERROR,
                                        ER_SPECIFIC_ACCESS_DENIED_ERROR};
        // Only the access-denied codes pass. A syntax error or an unknown table would fail the
        // row, because it would not prove that the right is missing.
        QVERIFY2(denied.contains(code),
                 qPrintable(QString("error %1: %2").arg(code).arg(mysql_error(modele.native_handle()))));
    }

    // EXECUTE on each public procedure (sp_…) and on nothing else: not on the database as a whole, not on an
    // internal routine. The account holds them through its role and the roles that one inherits.
    void account_holds_execute_only() {
        // Iterates by index because role grants are expanded by appending to the list being
        // walked, and a range-for over a growing QStringList would be undefined. The appended
        // lines go through the same checks, so roles inherited through any number of levels are
        // followed.
        QStringList grants = rows("SHOW GRANTS FOR CURRENT_USER");
        QVERIFY(!grants.isEmpty());
        // The procedure's name is captured; it must start with sp_ and live in the application's
        // schema.
        const QRegularExpression on_procedure(
            QString("^GRANT EXECUTE ON PROCEDURE `%1`\\.`(sp_[a-z0-9_]+)` TO ").arg(app_database));
        const QRegularExpression role_granted("^GRANT `([A-Za-z0-9_]+)` TO ");
        QStringList granted;
        for (qsizetype i = 0; i < grants.size(); ++i) {
            const QString grant = grants[i];
            // This line sets the role active at login and grants nothing by itself.
            if (grant.startsWith("SET DEFAULT ROLE ")) continue;
            // Only the server's administrator reads what a role inherits from another.
            if (const auto role = role_granted.match(grant); role.hasMatch()) {
                for (const std::string& inherited :
                     AdminConnection().column("SHOW GRANTS FOR `" + role.captured(1).toStdString() + "`"))
                    grants << QString::fromStdString(inherited);
                continue;
            }
            // No grant, direct or inherited, may let the account pass its rights on.
            QVERIFY2(!grant.contains("WITH GRANT OPTION"), qPrintable(grant));
            if (grant.startsWith("GRANT USAGE ON *.* TO ")) continue;
            // Other tests' databases are theirs.
            if (!grant.contains(" ON *.* ") && !grant.contains(QString("`%1`.").arg(app_database))) continue;
            const QRegularExpressionMatch procedure = on_procedure.match(grant);
            // Anything left must be EXECUTE on one public procedure; any broader grant fails here
            // with its text.
            QVERIFY2(procedure.hasMatch(), qPrintable(grant));
            granted << procedure.captured(1);
        }
        // Both in byte order: the server's collation would put "facture_x" and "facturee" the other way
        // round.
        granted.sort();
        // A procedure can be granted both directly and through a role; each name must appear only
        // once before the comparison.
        granted.removeDuplicates();
        // GROUP_CONCAT joins the names with commas and split turns them back into a list. The
        // query keeps the public procedures whose body does not call
        // priv_exiger_role('administrateur'). The doubled quotes are SQL escapes inside the
        // literal.
        AdminConnection admin;
        // The shared account of the workstations has the role responsable: every procedure but those of the
        // people's accounts. Sorted here as above: the server's collation orders "_" after the letters.
        QStringList all =
            QString::fromStdString(
                admin.scalar("SELECT GROUP_CONCAT(ROUTINE_NAME) FROM information_schema.ROUTINES "
                             "WHERE ROUTINE_SCHEMA = '" +
                             std::string(app_database) +
                             "' AND ROUTINE_TYPE = 'PROCEDURE' AND ROUTINE_NAME LIKE 'sp\\_%' AND "
                             "ROUTINE_DEFINITION NOT LIKE '%priv_exiger_role(''administrateur'')%'"))
                .split(',');
        all.sort();
        // The account must hold exactly these procedures, no more and no fewer.
        QCOMPARE(granted, all);
        // A temporary table of the session's own would hide the base table of the same name.
        QCOMPARE(refusal("CREATE TEMPORARY TABLE prestation (code_prest VARCHAR(20))"),
                 unsigned(ER_DBACCESS_DENIED_ERROR));
        // What it may do works: the refusals above are not those of a dead connection, and the result tables
        // that the procedures create stay readable by the session without the right to create them.
        QVERIFY(modele.intervention_liste_tous()->Count() > 0);
        // sp_prestation_tous fills the session's tmp_prestation. The account cannot create
        // temporary tables itself, yet it can read this one back.
        QCOMPARE(refusal("CALL sp_prestation_tous(@r)"), 0u);
        QCOMPARE(rows("SELECT `code` FROM tmp_prestation WHERE `code` = 'DEP01'"), QStringList{"DEP01"});
    }

    // The procedures and the triggers run as an account of their own that no one can log in to, with the data
    // rights only.
    void routines_run_as_their_own_account() {
        // GRANTEE values in information_schema carry their own quotes, as in 'x_proc'@'localhost'.
        // Written as an SQL literal, every quote is doubled, which gives the string built on the
        // next line.
        AdminConnection admin;
        const std::string schema = app_database;
        const std::string grantee = "'''" + schema + "_proc''@''localhost'''";
        // But those that make people's accounts on the server, which run as a second locked account, with the
        // right to make accounts and grant the database's roles, and on the data the accounts' table only.
        QCOMPARE(
            admin.scalar("SELECT GROUP_CONCAT(DISTINCT DEFINER) FROM information_schema.ROUTINES WHERE "
                         "ROUTINE_SCHEMA = '" +
                         schema +
                         "' AND ROUTINE_NAME NOT LIKE 'sp\\_compte\\_%' AND ROUTINE_NAME NOT IN "
                         "('priv_compte_executer', 'fn_compte_cite', 'fn_role_cite', 'priv_role_valide', "
                         "'priv_personne_existante', 'fn_mot_de_passe_provisoire')"),
            schema + "_proc@localhost");
        // Every account-management procedure is defined by the second locked account, _comptes.
        QCOMPARE(admin.scalar("SELECT GROUP_CONCAT(DISTINCT DEFINER) FROM information_schema.ROUTINES WHERE "
                              "ROUTINE_SCHEMA = '" +
                              schema + "' AND ROUTINE_NAME LIKE 'sp\\_compte\\_%'"),
                 schema + "_comptes@localhost");
        // The query joins three lists with spaces: the global privileges, the schema privileges as
        // schema:privilege, and the table privileges as table:privilege. Each list is ordered so
        // that the expected string is exact: CREATE USER, UPDATE on mysql, CREATE TEMPORARY TABLES
        // and EXECUTE on the schema, and INSERT, SELECT and UPDATE on compte.
        const std::string accounts = "'''" + schema + "_comptes''@''localhost'''";
        // Setting another account's role at sign-in needs UPDATE on the server's own database as a whole.
        QCOMPARE(admin.scalar("SELECT CONCAT_WS(' ', (SELECT GROUP_CONCAT(PRIVILEGE_TYPE) FROM "
                              "information_schema.USER_PRIVILEGES WHERE GRANTEE = " +
                              accounts +
                              "), (SELECT GROUP_CONCAT(CONCAT(TABLE_SCHEMA, ':', PRIVILEGE_TYPE) ORDER BY "
                              "TABLE_SCHEMA, PRIVILEGE_TYPE) FROM information_schema.SCHEMA_PRIVILEGES WHERE "
                              "GRANTEE = " +
                              accounts +
                              "), (SELECT GROUP_CONCAT(CONCAT(TABLE_NAME, ':', PRIVILEGE_TYPE) ORDER BY "
                              "PRIVILEGE_TYPE) FROM information_schema.TABLE_PRIVILEGES WHERE GRANTEE = " +
                              accounts + "))"),
                 "CREATE USER mysql:UPDATE," + schema + ":CREATE TEMPORARY TABLES," + schema +
                     ":EXECUTE compte:INSERT,compte:SELECT,compte:UPDATE");
        // Every trigger is defined by the same _proc account as the data routines.
        QCOMPARE(admin.scalar("SELECT GROUP_CONCAT(DISTINCT DEFINER) FROM information_schema.TRIGGERS WHERE "
                              "TRIGGER_SCHEMA = '" +
                              schema + "'"),
                 schema + "_proc@localhost");
        // A trigger runs only if its definer may fire it on its table: that right, on those tables only.
        const std::string tables_with_triggers =
            admin.scalar("SELECT GROUP_CONCAT(DISTINCT EVENT_OBJECT_TABLE ORDER BY EVENT_OBJECT_TABLE) FROM "
                         "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '" +
                         schema + "'");
        // Checked to be non-empty: otherwise an account without any TRIGGER right would match an
        // empty list, and the next comparison would pass without proving anything.
        QVERIFY(!tables_with_triggers.empty());
        // TRIGGER must be held on exactly the tables that have triggers, in the same name order.
        QCOMPARE(admin.scalar(
                     "SELECT GROUP_CONCAT(TABLE_NAME ORDER BY TABLE_NAME) FROM "
                     "information_schema.TABLE_PRIVILEGES WHERE PRIVILEGE_TYPE = 'TRIGGER' AND GRANTEE = " +
                     grantee),
                 tables_with_triggers);
        // At table level, the _proc account holds only TRIGGER.
        QCOMPARE(admin.scalar("SELECT COUNT(*) FROM information_schema.TABLE_PRIVILEGES WHERE "
                              "PRIVILEGE_TYPE <> 'TRIGGER' AND GRANTEE = " +
                              grantee),
                 std::string("0"));
        // Its schema rights must be exactly these six, in alphabetical order as GROUP_CONCAT sorts
        // them.
        QCOMPARE(admin.scalar("SELECT GROUP_CONCAT(PRIVILEGE_TYPE ORDER BY PRIVILEGE_TYPE) FROM "
                              "information_schema.SCHEMA_PRIVILEGES WHERE GRANTEE = " +
                              grantee),
                 std::string("CREATE TEMPORARY TABLES,DELETE,EXECUTE,INSERT,SELECT,UPDATE"));
        // It holds no global right beyond USAGE, which means none at all.
        QCOMPARE(admin.scalar("SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES WHERE GRANTEE = " +
                              grantee + " AND PRIVILEGE_TYPE <> 'USAGE'"),
                 std::string("0"));
        // The guard that starts every public procedure discards a session's table of any base table's name.
        QCOMPARE(
            admin.scalar("SELECT IFNULL(GROUP_CONCAT(TABLE_NAME), '') FROM information_schema.TABLES "
                         "WHERE TABLE_SCHEMA = '" +
                         schema +
                         "' AND TABLE_TYPE = 'BASE TABLE' AND (SELECT ROUTINE_DEFINITION FROM "
                         "information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '" +
                         schema +
                         "' AND ROUTINE_NAME = 'priv_garde') NOT REGEXP CONCAT('[[:space:],]', TABLE_NAME, "
                         "'[[:space:],;]')"),
            std::string());
        // JSON_EXTRACT returns the JSON literal true, compared as text; the account cannot be
        // logged in to.
        QCOMPARE(admin.scalar(
                     "SELECT JSON_EXTRACT(Priv, '$.account_locked') FROM mysql.global_priv WHERE User = '" +
                     schema + "_proc' AND Host = 'localhost'"),
                 std::string("true"));
    }

    // A session that hides a base table behind a temporary table of its own (created, or a procedure's result
    // table renamed), with the checks it may switch off switched off, changes nothing that a procedure reads
    // or checks: no invoice line at a price of its choosing, no intervention for an advisor or an
    // intervention that does not exist.
    void shadow_tables_change_nothing_data() {
        // setup holds the statements sent first on the application's session, call is the
        // statement being tested, and error is the text its error message must start with.
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("error"); // empty: the call succeeds, with the catalogue's price
        // Ten units of DEP01 on intervention 1001. Success means the line is billed at ten times
        // the catalogue's price, not the 0.01 the shadow table offers.
        const QString priced = "CALL sp_intervention_facture_insert('1001', 'DEP01', '10', '')";
        const QString phantom_advisor = "CALL sp_intervention_insert('ZZ-FANTOME', 'CT0001', 'FANTOME', "
                                        "'01/02/2020', '08:00', '09:00', 'intrus')";
        QTest::newRow("temporary prestation")
            << QStringList{"CREATE TEMPORARY TABLE prestation (code_prest VARCHAR(20), libelle VARCHAR(100), "
                           "tarif DECIMAL(10,2), unite VARCHAR(10))",
                           "INSERT INTO prestation VALUES ('DEP01', 'x', 0.01, 'h')"}
            << priced << "";
        // The result table's columns are renamed to the base table's names, so a procedure that
        // read the session's table would find the columns it expects.
        QTest::newRow("result table renamed prestation")
            << QStringList{"CALL sp_prestation_tous(@r)",
                           "ALTER TABLE tmp_prestation CHANGE `code` code_prest VARCHAR(20), CHANGE `type` "
                           "libelle "
                           "VARCHAR(100), CHANGE `unité` unite VARCHAR(10)",
                           "UPDATE tmp_prestation SET tarif = 0.01",
                           "RENAME TABLE tmp_prestation TO prestation"}
            << priced << "";
        // The foreign key checks are switched off so that a phantom advisor would be accepted if
        // the procedure trusted the shadow table.
        QTest::newRow("temporary conseiller, foreign keys off")
            << QStringList{"SET foreign_key_checks = 0",
                           "CREATE TEMPORARY TABLE conseiller (num_cons VARCHAR(20))",
                           "INSERT INTO conseiller VALUES ('FANTOME')"}
            << phantom_advisor << "Conseiller inconnu : « FANTOME ».";
        // tmp_nom_conseiller comes from sp_intervention_liste_num; renamed conseiller, it holds
        // the phantom advisor.
        QTest::newRow("result table renamed conseiller, foreign keys off")
            << QStringList{"CALL sp_intervention_liste_num('1001', @r)",
                           "INSERT INTO tmp_nom_conseiller VALUES ('FANTOME', 'Fantôme')",
                           "RENAME TABLE tmp_nom_conseiller TO conseiller", "SET foreign_key_checks = 0"}
            << phantom_advisor << "Conseiller inconnu : « FANTOME ».";
        // A contract moved, with its interventions, to another client and site: refused through the public
        // procedure, and the internal routine that writes it cannot be called.
        const QStringList intervention_with_contract_column{
            "CALL sp_client_num('NOPE-NONE', @r)",
            "ALTER TABLE tmp_ref_fiche ADD COLUMN num_contrat VARCHAR(20)",
            "RENAME TABLE tmp_ref_fiche TO intervention"};
        // mid(1) drops the opening parenthesis so the list follows priv_contrat_ecrire's leading
        // flag, as in "CALL priv_contrat_ecrire(FALSE, 'CT0001', …, '')". chopped(1) drops the
        // closing one so that sp_contrat_update gets a trailing '1'.
        const QString moved =
            "('CT0001', 'Maintenance', 'C0002', 'S0002', 'INST07', '2013-02-08', '', '12', '')";
        QTest::newRow("contract moved, internal routine")
            << intervention_with_contract_column << "CALL priv_contrat_ecrire(FALSE, " + moved.mid(1)
            << "execute command denied";
        // The public procedure must refuse the move with an error that starts with these exact
        // characters; the table fingerprint must stay unchanged.
        QTest::newRow("contract moved, public procedure")
            << intervention_with_contract_column << "CALL sp_contrat_update" + moved.chopped(1) + ", '1')"
            << "num_cl|Le contrat « CT0001 » a des interventions";
        // A contract of a client that does not exist.
        const QStringList phantom_client{"CALL sp_client_num('NOPE-NONE', @r)",
                                         "INSERT INTO tmp_ref_fiche (num_cl, nom_cl) VALUES ('FANTOME', 'x')",
                                         "RENAME TABLE tmp_ref_fiche TO client",
                                         "SET foreign_key_checks = 0"};
        // A new contract, ZZ-CT, for the phantom client; the cleanup removes ZZ- contracts should
        // one be written.
        const QString phantom =
            "('ZZ-CT', 'Intrus', 'FANTOME', 'S0002', 'INST07', '2020-01-01', '', '12', '')";
        QTest::newRow("phantom client, internal routine")
            << phantom_client << "CALL priv_contrat_ecrire(TRUE, " + phantom.mid(1)
            << "execute command denied";
        QTest::newRow("phantom client, public procedure")
            << phantom_client << "CALL sp_contrat_insert" + phantom << "num_cl|Client inconnu : « FANTOME ».";
        // An empty sql_mode and the checks switched off let a copy of intervention 1001, numbered
        // ZZ-FAUX, enter the renamed result table. The call must still report the intervention as
        // unknown.
        QTest::newRow("result table renamed intervention, checks off")
            << QStringList{"CALL sp_intervention_num('1001', @r)",
                           "SET SESSION sql_mode = ''",
                           "INSERT INTO tmp_intervention (num_interv, date_interv, objet, num_contrat, "
                           "num_cons) "
                           "SELECT 'ZZ-FAUX', date_interv, objet, num_contrat, num_cons FROM "
                           "tmp_intervention",
                           "RENAME TABLE tmp_intervention TO intervention",
                           "SET foreign_key_checks = 0",
                           "SET unique_checks = 0",
                           "SET check_constraint_checks = 0"}
            << "CALL sp_intervention_facture_insert('ZZ-FAUX', 'DEP01', '1', '')"
            << "Intervention inconnue";
    }
    void shadow_tables_change_nothing() {
        QFETCH(QStringList, setup);
        QFETCH(QString, call);
        QFETCH(QString, error);
        AdminConnection admin;
        admin.run(std::string("USE ") + app_database);
        // The highest invoice line id before the row; new lines are those above it, and the
        // cleanup deletes only them.
        const std::string before = admin.scalar("SELECT IFNULL(MAX(id), 0) FROM ligne_facture");
        // A fingerprint of the data a row could alter: counts of interventions, invoice lines and
        // contracts, the sum billed, and CT0001's client and site joined together.
        const std::string tables =
            "SELECT CONCAT((SELECT COUNT(*) FROM intervention), '/', (SELECT COUNT(*) FROM "
            "ligne_facture), '/', (SELECT SUM(montant) FROM ligne_facture), '/', (SELECT COUNT(*) FROM "
            "contrat), "
            "'/', (SELECT CONCAT(num_cl, num_site) FROM contrat WHERE num_contrat = 'CT0001'))";
        const std::string unchanged = admin.scalar(tables);
        // Runs on every exit, including a failed QVERIFY that returns early. It removes the rows
        // the row added, restores the session's checks and sql_mode, and drops every shadow table
        // so that later tests see the base tables. Its refusal results are ignored.
        const auto cleanup = qScopeGuard([&] {
            admin.run("DELETE FROM ligne_facture WHERE id > " + before);
            admin.run("DELETE FROM intervention WHERE num_interv LIKE 'ZZ-%'");
            admin.run("DELETE FROM contrat WHERE num_contrat LIKE 'ZZ-%'");
            refusal("SET SESSION foreign_key_checks = 1, unique_checks = 1, check_constraint_checks = 1");
            refusal("SET SESSION sql_mode = DEFAULT");
            refusal("DROP TEMPORARY TABLE IF EXISTS prestation, conseiller, intervention, client");
        });
        for (const QString& statement : setup)
            refusal(statement.toStdString()); // refused or not: what counts is what the call does after it

        // The message is read straight after the call, before another statement replaces the
        // handle's error.
        const unsigned code = refusal(call.toStdString());
        const QString message = QString::fromUtf8(mysql_error(modele.native_handle()));
        if (error.isEmpty()) {
            QVERIFY2(code == 0, qPrintable(message));
            // The expected amount is computed by the server with the same DECIMAL arithmetic: were
            // tarif 45.00, the line would have to hold 450.00.
            const std::string tarif = admin.scalar("SELECT tarif FROM prestation WHERE code_prest = 'DEP01'");
            QCOMPARE(admin.scalar("SELECT montant FROM ligne_facture WHERE id > " + before),
                     admin.scalar("SELECT CAST(10 * " + tarif + " AS DECIMAL(12,2))"));
        } else {
            QVERIFY2(message.startsWith(error), qPrintable(message));
            // A refused call must leave every figure of the fingerprint as it was.
            QCOMPARE(admin.scalar(tables), unchanged);
        }
    }

    // --- The password in error texts and message boxes

    void failed_connections_keep_the_password_out() {
        const std::string account = "gestinterv_secret";
        const std::string first = "Premier-9d1e44ab", second = "Second-51c07e3f";
        AdminConnection admin;
        for (const char* host : {"127.0.0.1", "localhost"}) {
            admin.run("DROP USER IF EXISTS '" + account + "'@'" + host + "'");
            admin.run("CREATE USER '" + account + "'@'" + host + "' IDENTIFIED BY '" + first + "'");
            admin.run("GRANT EXECUTE ON " + std::string(app_database) + ".* TO '" + account + "'@'" + host +
                      "'");
        }
        // Its destructor drops both accounts on every exit. It holds a reference, so admin,
        // declared before it, outlives it.
        struct DropAccount {
            AdminConnection& admin;
            std::string account;
            ~DropAccount() {
                for (const char* host : {"127.0.0.1", "localhost"})
                    admin.run("DROP USER IF EXISTS '" + account + "'@'" + host + "'");
            }
        } drop{admin, account};

        // The first attempt uses the second password, which is still wrong; the error text must
        // say so without quoting it.
        TMySQL connector;
        try {
            connector.bd_open(settings.host, settings.port, app_database, account, second, "mysql", "");
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("mot de passe incorrect"), e.what());
            QVERIFY(std::string(e.what()).find(second) == std::string::npos);
        }

        // The password changes while the application is connected; the next call makes the connection
        // again with the one it holds and fails.
        connector.bd_open(settings.host, settings.port, app_database, account, first, "mysql", "");
        // Both host entries switch to the second password, so the connection's stored first
        // password no longer works.
        for (const char* host : {"127.0.0.1", "localhost"})
            admin.run("ALTER USER '" + account + "'@'" + host + "' IDENTIFIED BY '" + second + "'");
        AdminConnection::wait_for_cluster();
        // The connection is killed on the server that serves it. The next call must connect again
        // with the first password, and that fails.
        AdminConnection(AdminConnection::socket_serving(connector))
            .run("KILL CONNECTION " + std::to_string(mysql_thread_id(connector.native_handle())));
        try {
            connector.load("sp_intervention_liste_num", {"1"});
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            // The reconnection failure must give the wrong-credentials text and quote neither
            // password.
            QVERIFY2(QString::fromUtf8(e.what()).startsWith("Identifiant ou mot de passe incorrect."),
                     e.what());
            QVERIFY(std::string(e.what()).find(first) == std::string::npos);
            QVERIFY(std::string(e.what()).find(second) == std::string::npos);
        }
    }

    // The main window at start: the warning about a file others can read or a line it did not read, once,
    // then the connection's failure; the password in neither.
    void start_up_messages_data() {
        // Each row gives the file's mode, a line appended after the five settings, and the text
        // expected after the path in the warning (empty: no warning). The misspelt setting is
        // sixth, after host, port, database, user and password, hence "ligne 6".
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("warning"); // empty: none
        QTest::newRow("private file") << 0600 << ""
                                      << "";
        QTest::newRow("file others can read") << 0644 << ""
                                              << ", qui contient le mot de passe";
        QTest::newRow("a setting misspelt") << 0600 << "pasword=Mauvais-c0ffee42\n"
                                            << ", ligne 6 : paramètre « pasword » inconnu";
    }
    // The file points at the real test server with a wrong password, so the connection always
    // fails with the wrong-password message. GESTINTERV_CONFIG makes the window read this file.
    void start_up_messages() {
        QFETCH(int, mode);
        QFETCH(QString, line);
        QFETCH(QString, warning);
        const bool warned = !warning.isEmpty();
        const std::string password = "Mauvais-c0ffee42";
        QTemporaryDir dir;
        const QString path = dir.filePath("connexion.conf");
        write_file(path,
                   "host=" + settings.host + "\nport=" + std::to_string(settings.port) +
                       "\ndatabase=" + settings.database + "\nuser=" + settings.user +
                       "\npassword=" + password + "\n" + line.toStdString(),
                   mode);
        ScopedEnv config("GESTINTERV_CONFIG", path.toLocal8Bit());
        {
            // The first show must record the warning, if any, and then the failure. A second show
            // after hiding adds only the failure, so the warning appears once per window.
            Tf_gabarit window;
            window.show();
            QCOMPARE(recorder().shown.size(), warned ? 2 : 1);
            if (warned)
                QVERIFY2(recorder().shown.first().contains(path + warning),
                         qPrintable(recorder().shown.first()));
            QVERIFY2(
                recorder().shown.last().startsWith("Connexion au serveur de base de données impossible."),
                qPrintable(recorder().shown.last()));
            QVERIFY(recorder().shown.last().contains("mot de passe incorrect"));

            window.hide();
            window.show();
            QCOMPARE(recorder().shown.size(), warned ? 3 : 2);
            QVERIFY(
                recorder().shown.last().startsWith("Connexion au serveur de base de données impossible."));
        }
        // Checked after the window is gone, over every message it recorded, warning and failure
        // alike.
        for (const QString& text : recorder().shown)
            QVERIFY2(!text.contains(QString::fromStdString(password)), qPrintable(text));
    }

    // --- The embedded server's set-up

    // Set-up passes the generated password through a file readable by its owner only: it never stands
    // on a command line (the process listing shows those to every user of the machine), in a log, in
    // the data folder or in what the script prints.
    void init_keeps_the_password_out_of_sight() {
        // Under scratch_parent, so the test command's own cleanup removes it even if this program
        // dies.
        QTemporaryDir dir(scratch_parent() + "/init-XXXXXX");
        QVERIFY(dir.isValid());
        const QString data = dir.filePath("serveur"), config = dir.filePath("config/connexion.conf");
        const int port = free_port();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A private data folder, configuration file and free port, no sample data and a small
        // buffer pool keep this server apart from the one the other tests use.
        env.insert("GESTINTERV_DB_DIR", data);
        env.insert("GESTINTERV_CONFIG", config);
        env.insert("GESTINTERV_DB_PORT", QString::number(port));
        env.insert("GESTINTERV_DB_SAMPLE", "0");
        env.insert("GESTINTERV_DB_OPTIONS", "--innodb-buffer-pool-size=32M");
        // The source folder is a compile-time string joined to the script's relative path.
        const QString script = QStringLiteral(GESTINTERV_SOURCE_DIR "/scripts/dbserver");
        // Its destructor stops the embedded server on every exit; it is declared after script and
        // env, whose copies it holds.
        struct StopServer {
            QString script;
            QProcessEnvironment env;
            ~StopServer() { run(script, {"stop"}, env); }
        } stop_server{script, env};

        Finished init;
        std::set<std::string> command_lines;
        {
            CommandLineWatch watch;
            init = run(script, {"init"}, env, 300000);
            // The watch runs only while init does; stop's result is copied out before the watch is
            // destroyed at the end of the block.
            command_lines = watch.stop();
        }
        QVERIFY2(init.ok, qPrintable(init.output));

        // The configuration file must be readable by its owner only, and the data folder private
        // to its owner.
        QCOMPARE(file_mode(config), mode_t(0600));
        QCOMPARE(file_mode(data), mode_t(0700));
        const std::string conf = read_file(config.toStdString());
        // The search starts with a newline, so the line must follow another. substr skips the ten
        // characters of "\npassword=" and stops at the next newline: "…\npassword=abc\n" gives
        // "abc".
        const auto at = conf.find("\npassword=");
        QVERIFY(at != std::string::npos);
        const std::string password = conf.substr(at + 10, conf.find('\n', at + 10) - at - 10);
        QVERIFY2(password.size() >= 16, password.c_str());

        // The watch saw the processes that handle the password: the set-up's loader and the server.
        auto ran = [&](const std::string& part) {
            return std::any_of(command_lines.begin(), command_lines.end(),
                               [&](const std::string& line) { return line.find(part) != std::string::npos; });
        };
        // The watch must have seen both processes that handle the password; otherwise the check
        // below would prove nothing.
        QVERIFY(ran("scripts/db-load"));
        QVERIFY(ran("mariadbd"));
        for (const std::string& line : command_lines)
            QVERIFY2(line.find(password) == std::string::npos, line.c_str());

        // The script's printed output must not contain the password either.
        QVERIFY(!init.output.contains(QString::fromStdString(password)));
        QVERIFY(QFile::exists(data + "/mysqld.log"));
        QVERIFY(QFile::exists(data + "/install.log"));
        // Every regular file under the data folder is read in full, logs and tables included; none
        // may contain the password.
        QStringList holding;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data.toStdString()))
            if (entry.is_regular_file() && read_file(entry.path()).find(password) != std::string::npos)
                holding << QString::fromStdString(entry.path());
        QVERIFY2(holding.isEmpty(), qPrintable(holding.join(", ")));

        // It is the account's password indeed.
        TMySQL connector;
        // Logging in with the password read from the file proves that it is the application
        // account's real one.
        connector.bd_open("127.0.0.1", port, app_database, "tolvan512k_appli", password, "mysql", "");
        QVERIFY(connector.connected());
    }

    // --- Encrypted connections

    void tls_connections_data() {
        // {ca} and {autre-ca} are replaced with paths in the TLS server's folder. "encrypted"
        // means connected with a cipher, "refused" means not connected with an error about the
        // encrypted connection, and "connected" means connected without looking at the cipher.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("required, its authority") << "tls=required\ntls_ca={ca}\n"
                                                 << ""
                                                 << "encrypted";
        QTest::newRow("required, another authority") << "tls=required\ntls_ca={autre-ca}\n"
                                                     << ""
                                                     << "refused";
        // Without tls_ca the system's authorities are used, and none of them signed this run's
        // server certificate.
        QTest::newRow("required, the system's authorities") << "tls=required\n"
                                                            << ""
                                                            << "refused";
        QTest::newRow("required by the variable") << "tls=off\ntls_ca={ca}\n"
                                                  << "required"
                                                  << "encrypted";
        // With TLS off, the wrong authority named in the file plays no part.
        QTest::newRow("off") << "tls=off\ntls_ca={autre-ca}\n"
                             << ""
                             << "connected";
        // No tls line and a loopback host: TLS is not required, so the connection succeeds.
        QTest::newRow("unset on loopback") << ""
                                           << ""
                                           << "connected";
    }
    void tls_connections() {
        QFETCH(QString, file);
        QFETCH(QString, variable);
        QFETCH(QString, outcome);
        // Only the first row pays for the server; later rows reuse it.
        if (!tls_server) tls_server = std::make_unique<TlsServer>(scratch_parent());
        file.replace("{ca}", tls_server->path("ca.pem"))
            .replace("{autre-ca}", tls_server->path("autre-ca.pem"));

        QTemporaryDir dir;
        const QString path = dir.filePath("connexion.conf");
        write_file(path,
                   "host=127.0.0.1\nport=" + std::to_string(tls_server->port()) +
                       "\ndatabase=" + TlsServer::database + "\nuser=" + TlsServer::user +
                       "\npassword=" + TlsServer::password + "\n" + file.toStdString(),
                   0600);
        ScopedEnv config("GESTINTERV_CONFIG", path.toLocal8Bit());
        ScopedEnv tls("GESTINTERV_DB_TLS",
                      variable.isEmpty() ? std::nullopt : std::optional(variable.toUtf8()));
        // Removed so that only the file decides which authority to trust.
        ScopedEnv ca("GESTINTERV_DB_TLS_CA", std::nullopt);

        // A separate model, so the global connection to the test server is left untouched.
        Tmodele model;
        QString error;
        try {
            // The error is kept rather than failing at once, because some rows expect a refusal.
            model.open();
        } catch (const DatabaseError& e) {
            error = QString::fromUtf8(e.what());
        }
        if (outcome == "refused") {
            QVERIFY(!model.connected());
            QVERIFY2(error.contains("connexion chiffrée"), qPrintable(error));
            // Even a refused connection's error must not quote the password.
            QVERIFY(!error.contains(TlsServer::password));
            return;
        }
        QVERIFY2(model.connected(), qPrintable(error));
        // mysql_get_ssl_cipher returns null or an empty name on a plain connection; "encrypted"
        // rows need a real cipher.
        const char* cipher = mysql_get_ssl_cipher(model.native_handle());
        if (outcome == "encrypted") QVERIFY(cipher && *cipher);
        // A save commits: what the encryption may leave waiting on the connection is not taken for its end.
        TransactionScope transaction(model);
        // The commit must succeed on both plain and encrypted connections.
        transaction.commit();
    }
};

GESTINTERV_GUI_TEST_MAIN(TestSecrets)
#include "test_secrets.moc"
