/*
 * Wraps one MySQL client connection, opened over a local socket as the administrator account named
 * in the environment. run, column and scalar each send a statement, which may hold several, and
 * then drain every result set so the connection is ready for the next call. An error from the
 * query itself, or from a later result, becomes a DatabaseError. The static helpers find sockets:
 * the default one comes from the environment, and under the test cluster it is the node whose port
 * file matches a connector's server. wait_for_cluster opens a short connection to each node in
 * turn.
 */
#include "admin_connection.h"

#include "errors.h"
#include "mysql_connector.h"

#include <fstream>
#include <mysql.h>
#include <stdexcept>

namespace {

// Throws when the variable is unset or empty, so a run outside the test command fails at the first
// use rather than connecting with an empty account or socket.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        throw std::runtime_error(std::string(name) + " is not set: run the tests with scripts/test");
    return value;
}

} // namespace

AdminConnection::AdminConnection(const std::string& socket) : mysql_(mysql_init(nullptr)) {
    mysql_optionsv(mysql_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    unsigned protocol = MYSQL_PROTOCOL_SOCKET;
    mysql_optionsv(mysql_, MYSQL_OPT_PROTOCOL, &protocol);
    // No password and no default database are given. The multi-statement flags let run take
    // several statements joined by semicolons.
    if (!mysql_real_connect(mysql_, "localhost", env("GESTINTERV_TEST_ADMIN").c_str(), nullptr, nullptr, 0,
                            socket.c_str(), CLIENT_MULTI_STATEMENTS | CLIENT_MULTI_RESULTS))
        throw DatabaseError(mysql_error(mysql_), mysql_errno(mysql_));
    // Under the test cluster, every read waits until this node has applied what the others committed: the
    // fixtures check what the application wrote through another node.
    if (const char* cluster = std::getenv("GESTINTERV_TEST_CLUSTER"); cluster && *cluster)
        run("SET SESSION wsrep_sync_wait = 15");
}

// Falls back to the default socket outside the cluster, or when the connector has no server.
// Example: if node2/port holds 3307 and the connector's server port is 3307, the result is the
// node2 directory's mysqld.sock.
std::string AdminConnection::socket_serving(const TMySQL& connector) {
    const char* cluster = std::getenv("GESTINTERV_TEST_CLUSTER");
    const auto server = connector.connected_server();
    if (!cluster || !*cluster || !server) return socket();
    for (int node = 1; node <= 9; ++node) {
        const std::string dir = std::string(cluster) + "/node" + std::to_string(node);
        int port = 0;
        if (std::ifstream(dir + "/port") >> port; port == server->port) return dir + "/mysqld.sock";
    }
    return socket();
}

void AdminConnection::wait_for_cluster() {
    const char* cluster = std::getenv("GESTINTERV_TEST_CLUSTER");
    if (!cluster || !*cluster) return;
    // Nodes are numbered from 1 with no gap: the scan stops at the first directory without a port
    // file.
    for (int node = 1; node <= 9; ++node) {
        const std::string dir = std::string(cluster) + "/node" + std::to_string(node);
        if (!std::ifstream(dir + "/port")) break;
        try {
            // The read waits for the node to catch up (wsrep_sync_wait).
            AdminConnection(dir + "/mysqld.sock").scalar("SELECT COUNT(*) FROM mysql.global_priv");
        } catch (const DatabaseError&) {
            // A node stopped by the test: nothing to wait for.
        }
    }
}

AdminConnection::~AdminConnection() {
    mysql_close(mysql_);
}

std::string AdminConnection::socket() {
    return env("GESTINTERV_TEST_SOCKET");
}

void AdminConnection::run(const std::string& statement) {
    if (mysql_real_query(mysql_, statement.data(), statement.size()) != 0)
        throw DatabaseError(mysql_error(mysql_), mysql_errno(mysql_));
    // mysql_next_result returns 0 while results remain, -1 at the end, and a positive value on
    // error. The errno check after the loop is what reports a failure in a later statement.
    do {
        if (MYSQL_RES* result = mysql_store_result(mysql_)) mysql_free_result(result);
    } while (mysql_next_result(mysql_) == 0);
    if (mysql_errno(mysql_) != 0) throw DatabaseError(mysql_error(mysql_), mysql_errno(mysql_));
}

std::vector<std::string> AdminConnection::column(const std::string& statement) {
    if (mysql_real_query(mysql_, statement.data(), statement.size()) != 0)
        throw DatabaseError(mysql_error(mysql_), mysql_errno(mysql_));
    std::vector<std::string> values;
    if (MYSQL_RES* result = mysql_store_result(mysql_)) {
        while (MYSQL_ROW row = mysql_fetch_row(result))
            values.emplace_back(row[0] ? std::string(row[0], mysql_fetch_lengths(result)[0]) : std::string());
        mysql_free_result(result);
    }
    while (mysql_next_result(mysql_) == 0)
        if (MYSQL_RES* more = mysql_store_result(mysql_)) mysql_free_result(more);
    if (mysql_errno(mysql_) != 0) throw DatabaseError(mysql_error(mysql_), mysql_errno(mysql_));
    return values;
}

std::string AdminConnection::scalar(const std::string& statement) {
    if (mysql_real_query(mysql_, statement.data(), statement.size()) != 0)
        throw DatabaseError(mysql_error(mysql_), mysql_errno(mysql_));
    MYSQL_RES* result = mysql_store_result(mysql_);
    // An error raised while the rows are made (a function that refuses a value) comes with the result.
    if (!result && mysql_errno(mysql_) != 0) throw DatabaseError(mysql_error(mysql_), mysql_errno(mysql_));
    std::string value;
    if (result) {
        // Only the first row is read; the other rows are freed with the result, and the later
        // results are discarded.
        if (MYSQL_ROW row = mysql_fetch_row(result); row && row[0])
            value.assign(row[0], mysql_fetch_lengths(result)[0]);
        mysql_free_result(result);
    }
    while (mysql_next_result(mysql_) == 0)
        if (MYSQL_RES* more = mysql_store_result(mysql_)) mysql_free_result(more);
    return value;
}
