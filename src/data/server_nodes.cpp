#include "server_nodes.h"

#include "error_messages.h"
#include "journal.h"

#include <algorithm>
#include <chrono>
#include <errmsg.h>
#include <mutex>
#include <mysql.h>
#include <mysqld_error.h>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

// The longest a node may take to greet before the next one is tried.
constexpr unsigned longest_node_wait = 10;

struct ResultFreer {
    void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};

// The first column of the first row of a statement's result ("" for NULL or no row); nullopt on failure,
// with the error left on the connection.
std::optional<std::string> first_value(MYSQL* handle, const std::string& statement, unsigned column = 0) {
    if (mysql_real_query(handle, statement.data(), statement.size()) != 0) return std::nullopt;
    std::unique_ptr<MYSQL_RES, ResultFreer> result(mysql_store_result(handle));
    if (!result) return mysql_errno(handle) == 0 ? std::optional<std::string>("") : std::nullopt;
    MYSQL_ROW row = mysql_fetch_row(result.get());
    if (!row || mysql_num_fields(result.get()) <= column || !row[column]) return "";
    return std::string(row[column], mysql_fetch_lengths(result.get())[column]);
}

// A failure while the session is being opened. Lost after the whole wait, the server did not answer; lost
// sooner, it answered and then broke the exchange off: it is running, and saying "check that it is started"
// would send the user the wrong way.
DatabaseError opening_failure(MYSQL* handle, Clock::time_point started, unsigned wait) {
    unsigned code = mysql_errno(handle);
    if (connection_lost(code))
        code = Clock::now() - started >= std::chrono::seconds(wait) - std::chrono::milliseconds(100)
                   ? CR_CONN_HOST_ERROR
                   : CR_SERVER_HANDSHAKE_ERR;
    return database_error(code, mysql_error(handle));
}

// A node of a Galera cluster accepts connections even when it is cut off from the cluster's primary
// component, but then refuses all work: it counts as a server that does not answer. On a node that serves,
// each statement first waits until the node has applied what the cluster committed before it, so that after
// a change of node the application reads its own last saves. Returns whether the node serves; false leaves
// the error on the connection, or none when the node is cut off.
bool cluster_node_serves(MYSQL* handle) {
    const auto galera = first_value(handle, "SELECT @@GLOBAL.wsrep_on");
    // A server without Galera at all (MySQL) does not know the variable.
    if (!galera) return mysql_errno(handle) == ER_UNKNOWN_SYSTEM_VARIABLE;
    if (*galera != "1") return true;
    const auto ready = first_value(handle, "SHOW GLOBAL STATUS LIKE 'wsrep_ready'", 1);
    if (!ready || *ready != "ON") return false;
    const std::string causal = "SET SESSION wsrep_sync_wait = 1";
    return mysql_real_query(handle, causal.data(), causal.size()) == 0;
}

std::string server_name(const ServerAddress& server) {
    const bool ipv6 = server.host.find(':') != std::string::npos;
    return (ipv6 ? "[" + server.host + "]" : server.host) + ":" + std::to_string(server.port);
}

} // namespace

void ConnectionCloser::operator()(MYSQL* handle) const {
    mysql_close(handle);
}

ServerNodes::ServerNodes(std::vector<ServerAddress> servers, std::string dbname, std::string username,
                         std::string password)
    : servers_(std::move(servers)), dbname_(std::move(dbname)), username_(std::move(username)),
      password_(std::move(password)) {}

Connection ServerNodes::connect(const ConnectionOptions& options, std::size_t first,
                                std::size_t& answered) const {
    const std::size_t count = servers_.size();
    const auto deadline = Clock::now() + std::chrono::seconds(options.timeout);
    std::vector<std::pair<std::string, DatabaseError>> refusals;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = (first + i) % count;
        // The time left, shared between the nodes still to try: a frozen node does not use up the others'.
        const auto left = std::chrono::ceil<std::chrono::seconds>(deadline - Clock::now()).count();
        const auto share =
            static_cast<unsigned>(std::max<long long>(left, 1) / static_cast<long long>(count - i));
        const unsigned wait = std::clamp(share, 1u, longest_node_wait);
        try {
            Connection handle = connect_to(options, servers_[at], wait);
            answered = at;
            return handle;
        } catch (const DatabaseError& error) {
            // One server: its own message.
            if (count == 1) throw;
            refusals.emplace_back(server_name(servers_[at]), error);
        }
    }
    const std::string reason = refusals.front().second.what();
    std::string names, each;
    bool same = true;
    for (const auto& [name, error] : refusals) {
        same = same && reason == error.what();
        names += (names.empty() ? "" : ", ") + name;
        each += (each.empty() ? "" : " ; ") + name + " : " + error.what();
    }
    throw DatabaseError(same ? reason + " (serveurs essayés : " + names + ")"
                             : "Aucun des serveurs de base de données ne répond (" + each + ").",
                        refusals.back().second.code());
}

void init_client_library() {
    static std::once_flag once;
    // A failure shows at the first connection, which then says why.
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

namespace {

Connection new_handle() {
    init_client_library();
    Connection handle(mysql_init(nullptr));
    if (!handle) throw DatabaseError("Mémoire insuffisante pour ouvrir la connexion.");
    return handle;
}

} // namespace

Connection ServerNodes::connect_to(const ConnectionOptions& options, const ServerAddress& server,
                                   unsigned wait) const {
    Connection handle = new_handle();
    // The wait for the server's greeting: a frozen server accepts the connection and then says nothing.
    mysql_optionsv(handle.get(), MYSQL_OPT_CONNECT_TIMEOUT, &wait);
    // Without them, a server that stops answering in the middle of a call (network cut, server frozen) keeps
    // the window waiting for ever.
    unsigned answer_timeout = static_cast<unsigned>(options.timeout);
    mysql_optionsv(handle.get(), MYSQL_OPT_READ_TIMEOUT, &answer_timeout);
    mysql_optionsv(handle.get(), MYSQL_OPT_WRITE_TIMEOUT, &answer_timeout);
    mysql_optionsv(handle.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // Under REPEATABLE READ, replacing an invoice's lines locks the gap after them in the lines' index, where
    // other workstations' new lines go: saves made at the same moment deadlock, and a search (INSERT ...
    // SELECT into its result table) waits on them. Each call and each save reads committed data only.
    mysql_optionsv(handle.get(), MYSQL_INIT_COMMAND,
                   "SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
    if (options.init_command) mysql_optionsv(handle.get(), MYSQL_INIT_COMMAND, options.init_command);
    if (options.tls_required) {
        my_bool on = 1;
        mysql_optionsv(handle.get(), MYSQL_OPT_SSL_ENFORCE, &on);
        mysql_optionsv(handle.get(), MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
        if (!options.tls_ca.empty()) mysql_optionsv(handle.get(), MYSQL_OPT_SSL_CA, options.tls_ca.c_str());
    }
    // Always TCP to the configured port: given "localhost", the client library would otherwise take the
    // default socket of a system server, ignoring the port, and fail, or reach another server.
    unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(handle.get(), MYSQL_OPT_PROTOCOL, &protocol);
    const auto started = Clock::now();
    if (!mysql_real_connect(handle.get(), server.host.c_str(), username_.c_str(), password_.c_str(),
                            dbname_.c_str(), static_cast<unsigned>(server.port), nullptr,
                            CLIENT_MULTI_RESULTS))
        throw opening_failure(handle.get(), started, wait);
    if (!cluster_node_serves(handle.get())) {
        if (mysql_errno(handle.get()) != 0) throw opening_failure(handle.get(), started, wait);
        throw DatabaseError(
            "Le serveur de base de données ne peut pas servir (nœud de grappe Galera hors de la "
            "composante principale).");
    }
    return handle;
}

void ServerNodes::change_expired_password(const ConnectionOptions& options,
                                          const std::string& new_password) const {
    std::optional<DatabaseError> refused;
    for (const ServerAddress& server : servers_) {
        Connection handle = new_handle();
        unsigned wait = std::min<unsigned>(longest_node_wait, static_cast<unsigned>(options.timeout));
        mysql_optionsv(handle.get(), MYSQL_OPT_CONNECT_TIMEOUT, &wait);
        mysql_optionsv(handle.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
        my_bool expired = 1;
        mysql_optionsv(handle.get(), MYSQL_OPT_CAN_HANDLE_EXPIRED_PASSWORDS, &expired);
        if (options.tls_required) {
            my_bool on = 1;
            mysql_optionsv(handle.get(), MYSQL_OPT_SSL_ENFORCE, &on);
            mysql_optionsv(handle.get(), MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
            if (!options.tls_ca.empty())
                mysql_optionsv(handle.get(), MYSQL_OPT_SSL_CA, options.tls_ca.c_str());
        }
        unsigned protocol = MYSQL_PROTOCOL_TCP;
        mysql_optionsv(handle.get(), MYSQL_OPT_PROTOCOL, &protocol);
        const auto started = Clock::now();
        if (!mysql_real_connect(handle.get(), server.host.c_str(), username_.c_str(), password_.c_str(),
                                nullptr, static_cast<unsigned>(server.port), nullptr, 0)) {
            refused = opening_failure(handle.get(), started, wait);
            if (connection_lost(refused->code()) || refused->code() == CR_CONN_HOST_ERROR) continue;
            throw *refused;
        }
        // A session whose password has expired runs nothing but this statement: no prepared statement to
        // bind the password to. It travels as a literal quoted by the client library for this connection's
        // character set and quoting mode, so no character of it can end the literal.
        std::string quoted(new_password.size() * 2 + 1, '\0');
        quoted.resize(
            mysql_real_escape_string(handle.get(), quoted.data(), new_password.data(), new_password.size()));
        const std::string statement = "SET PASSWORD = PASSWORD('" + quoted + "')";
        if (mysql_real_query(handle.get(), statement.data(), statement.size()) != 0)
            throw database_error(mysql_errno(handle.get()), mysql_error(handle.get()));
        return;
    }
    throw refused.value_or(DatabaseError("Aucun serveur de base de données n'est configuré."));
}

void NodeConnection::open(ServerNodes nodes, const ConnectionOptions& options) {
    close();
    handle_ = nodes.connect(options, 0, current_);
    nodes_ = std::move(nodes);
    qCInfo(journal_connexion, "connecté à %s (serveur %zu sur %zu)",
           server_name(nodes_->server(current_)).c_str(), current_ + 1, nodes_->size());
}

void NodeConnection::close() {
    handle_.reset();
    nodes_.reset();
    current_ = 0;
}

st_mysql& NodeConnection::handle(const ConnectionOptions& options) {
    if (!handle_) {
        if (!nodes_) throw DatabaseError("Pas de connexion au serveur de base de données.");
        reconnect(options);
    }
    return *handle_;
}

void NodeConnection::reconnect(const ConnectionOptions& options) {
    handle_.reset();
    handle_ = nodes_->connect(options, current_ + 1, current_);
    qCInfo(journal_connexion, "connexion refaite sur %s (serveur %zu sur %zu)",
           server_name(nodes_->server(current_)).c_str(), current_ + 1, nodes_->size());
}

std::optional<ServerAddress> NodeConnection::server() const {
    if (!handle_ || !nodes_) return std::nullopt;
    return nodes_->server(current_);
}
