#include "mysql_connector.h"

#include "error_messages.h"
#include "row_stream.h"
#include "server_table.h"

#include <algorithm>
#include <cctype>
#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

const std::string empty_argument_marker = [] {
    std::string marker;
    for (int i = 0; i < 10; ++i)
        marker += "\xC3\xBF";
    return marker;
}();

std::string load_argument(const std::string& argument) {
    auto is_trimmed = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    auto first = std::find_if_not(argument.begin(), argument.end(), is_trimmed);
    auto last = std::find_if_not(argument.rbegin(), argument.rend(), is_trimmed).base();
    return first < last ? std::string(first, last) : empty_argument_marker;
}

namespace {

void close_statement(MYSQL_STMT* stmt) {
    mysql_stmt_close(stmt);
}
using Statement = std::unique_ptr<MYSQL_STMT, void (*)(MYSQL_STMT*)>;

// Before COMMIT is sent, a transaction whose connection is lost is undone by the server: this is certain.
const char* const transaction_lost = "La connexion au serveur de base de données a été perdue pendant "
                                     "l'enregistrement : rien n'a été enregistré. Recommencez.";

const char* const commit_lost =
    "La connexion au serveur de base de données a été perdue pendant la validation "
    "de l'enregistrement : il n'est pas possible de savoir s'il a été fait. Rouvrez "
    "la fiche pour le vérifier.";

struct ResultFreer {
    void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};

[[noreturn]] void throw_error(MYSQL_STMT* stmt) {
    throw database_error(mysql_stmt_errno(stmt), mysql_stmt_error(stmt));
}

bool is_mysql_protocol(std::string protocol) {
    std::transform(protocol.begin(), protocol.end(), protocol.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return protocol.starts_with("mysql") || protocol.starts_with("mariadb");
}

// The OUT parameters come back as one row; the last column is the parameter that follows the arguments.
std::string read_out_parameter(MYSQL_STMT* stmt) {
    std::unique_ptr<MYSQL_RES, ResultFreer> meta(mysql_stmt_result_metadata(stmt));
    if (!meta) throw_error(stmt);
    const unsigned count = mysql_num_fields(meta.get());
    std::vector<MYSQL_BIND> binds(count);
    std::vector<unsigned long> lengths(count);
    std::vector<my_bool> nulls(count);
    for (unsigned i = 0; i < count; ++i) {
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].length = &lengths[i];
        binds[i].is_null = &nulls[i];
    }
    if (mysql_stmt_bind_result(stmt, binds.data()) != 0) throw_error(stmt);
    int fetched = mysql_stmt_fetch(stmt);
    if (fetched == 1) throw_error(stmt);
    const unsigned last = count - 1;
    if (fetched == MYSQL_NO_DATA || nulls[last]) return {};
    std::string raw(lengths[last], '\0');
    if (!raw.empty()) {
        MYSQL_BIND column{};
        column.buffer_type = MYSQL_TYPE_STRING;
        column.buffer = raw.data();
        column.buffer_length = raw.size();
        if (mysql_stmt_fetch_column(stmt, &column, last, 0) != 0) throw_error(stmt);
    }
    std::string scratch;
    ValueFormatter formatter(regional());
    return std::string(value_text(formatter, mysql_fetch_fields(meta.get())[last].type, raw, scratch));
}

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

// A node of a Galera cluster accepts connections even when it is cut off from the cluster's primary
// component, but then refuses all work: it counts as a server that does not answer (the reason returned).
// On a node that serves, each statement first waits until the node has applied what the cluster committed
// before it, so that after a change of node the application reads its own last saves.
std::optional<std::string> unusable_cluster_node(MYSQL* handle) {
    const auto galera = first_value(handle, "SELECT @@GLOBAL.wsrep_on");
    if (!galera) {
        // A server without Galera at all (MySQL) does not know the variable.
        if (mysql_errno(handle) == ER_UNKNOWN_SYSTEM_VARIABLE) return std::nullopt;
        return std::string(mysql_error(handle));
    }
    if (*galera != "1") return std::nullopt;
    const auto ready = first_value(handle, "SHOW GLOBAL STATUS LIKE 'wsrep_ready'", 1);
    if (!ready) return std::string(mysql_error(handle));
    if (*ready != "ON") return std::string("nœud de grappe Galera hors de la composante principale");
    const std::string causal = "SET SESSION wsrep_sync_wait = 1";
    if (mysql_real_query(handle, causal.data(), causal.size()) != 0) return std::string(mysql_error(handle));
    return std::nullopt;
}

std::string server_name(const ServerAddress& server) {
    const bool ipv6 = server.host.find(':') != std::string::npos;
    return (ipv6 ? "[" + server.host + "]" : server.host) + ":" + std::to_string(server.port);
}

std::string call_statement(const std::string& nom, std::size_t placeholders) {
    std::string statement = "CALL " + quote_identifier(nom) + "(";
    for (std::size_t i = 0; i < placeholders; ++i)
        statement += i == 0 ? "?" : ", ?";
    return statement + ")";
}

void bind_call_arguments(MYSQL_STMT* stmt, const std::vector<std::string>& args, bool read_out) {
    const std::size_t placeholders = args.size() + (read_out ? 1 : 0);
    std::vector<MYSQL_BIND> binds(placeholders);
    for (std::size_t i = 0; i < args.size(); ++i) {
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].buffer = const_cast<char*>(args[i].data());
        binds[i].buffer_length = args[i].size();
    }
    if (read_out) binds.back().buffer_type = MYSQL_TYPE_NULL;
    if (placeholders > 0 && mysql_stmt_bind_param(stmt, binds.data()) != 0) throw_error(stmt);
}

// Every record of a source, made into rows and handed over as they come; `fed` counts them.
void feed(TDataSet& source, TRowFeeder& feeder, std::size_t& fed) {
    source.Open();
    TRowMaker maker(source);
    while (!source.Eof() && !feeder.cancelled()) {
        feeder.add(maker.make_row(source));
        ++fed;
        source.Next();
    }
    // A reading stopped leaves its connection broken: nothing more is read from it.
    if (!feeder.cancelled()) source.Close();
}

bool is_out_parameters(MYSQL_STMT* stmt) {
    return stmt->mysql->server_status & SERVER_PS_OUT_PARAMS;
}

} // namespace

class TMySQL::Busy {
public:
    explicit Busy(const TMySQL& connector) : indicator_(connector.busy_indicator_) {
        if (indicator_) indicator_(true);
    }
    ~Busy() {
        if (indicator_) indicator_(false);
    }

private:
    const std::function<void(bool)>& indicator_;
};

TMySQL::TMySQL() = default;

TMySQL::~TMySQL() {
    bd_close();
}

MYSQL& TMySQL::connection() {
    if (!bd) {
        if (!opened_) throw DatabaseError("Pas de connexion au serveur de base de données.");
        reconnect();
    }
    return *bd;
}

MYSQL* TMySQL::connect(const Settings& settings, const Options& options, std::size_t first,
                       std::size_t& answered) {
    const std::size_t count = settings.servers.size();
    std::vector<std::pair<std::string, DatabaseError>> refusals;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = (first + i) % count;
        try {
            MYSQL* handle = connect_to(settings, options, settings.servers[at]);
            answered = at;
            return handle;
        } catch (const DatabaseError& error) {
            // One server: its own message.
            if (count == 1) throw;
            refusals.emplace_back(server_name(settings.servers[at]), error);
        }
    }
    // Every node refused: the same reason once, else each node's own.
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

MYSQL* TMySQL::connect_to(const Settings& settings, const Options& options, const ServerAddress& server) {
    MYSQL* handle = mysql_init(nullptr);
    if (!handle) throw DatabaseError("Mémoire insuffisante pour ouvrir la connexion.");
    unsigned timeout = 10;
    mysql_optionsv(handle, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // Without them, a server that stops answering in the middle of a call (network cut, server frozen) keeps
    // the window waiting for ever.
    unsigned answer_timeout = static_cast<unsigned>(options.timeout);
    mysql_optionsv(handle, MYSQL_OPT_READ_TIMEOUT, &answer_timeout);
    mysql_optionsv(handle, MYSQL_OPT_WRITE_TIMEOUT, &answer_timeout);
    mysql_optionsv(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // Under REPEATABLE READ, replacing an invoice's lines locks the gap after them in the lines' index, where
    // other workstations' new lines go: saves made at the same moment deadlock, and a search (INSERT ...
    // SELECT into its result table) waits on them. Each call and each save reads committed data only.
    mysql_optionsv(handle, MYSQL_INIT_COMMAND, "SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
    if (options.init_command) mysql_optionsv(handle, MYSQL_INIT_COMMAND, options.init_command);
    if (options.tls_required) {
        my_bool on = 1;
        mysql_optionsv(handle, MYSQL_OPT_SSL_ENFORCE, &on);
        mysql_optionsv(handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
        if (!options.tls_ca.empty()) mysql_optionsv(handle, MYSQL_OPT_SSL_CA, options.tls_ca.c_str());
    }
    // Always TCP to the configured port: given "localhost", the client library would otherwise take the
    // default socket of a system server, ignoring the port, and fail, or reach another server.
    unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(handle, MYSQL_OPT_PROTOCOL, &protocol);
    if (!mysql_real_connect(handle, server.host.c_str(), settings.username.c_str(), settings.password.c_str(),
                            settings.dbname.c_str(), static_cast<unsigned>(server.port), nullptr,
                            CLIENT_MULTI_RESULTS)) {
        unsigned code = mysql_errno(handle);
        // Lost while greeting the server: the server does not answer.
        if (connection_lost(code)) code = CR_CONN_HOST_ERROR;
        DatabaseError error = database_error(code, mysql_error(handle));
        mysql_close(handle);
        throw error;
    }
    if (auto refusal = unusable_cluster_node(handle)) {
        const unsigned code = mysql_errno(handle);
        mysql_close(handle);
        throw DatabaseError("Le serveur de base de données ne peut pas servir (" + *refusal + ").", code);
    }
    return handle;
}

void TMySQL::reconnect() {
    if (bd) mysql_close(bd);
    bd = nullptr;
    // The server just lost is tried last: with a cluster, another node serves at once.
    bd = connect(*opened_, options(), current_ + 1, current_);
}

Statement TMySQL::prepare(const std::string& statement) {
    for (bool first_try = true;; first_try = false) {
        MYSQL& mysql = connection();
        Statement stmt(mysql_stmt_init(&mysql), close_statement);
        if (!stmt) throw_error(mysql);
        const auto started = std::chrono::steady_clock::now();
        if (mysql_stmt_prepare(stmt.get(), statement.data(), statement.size()) == 0) return stmt;
        const unsigned code = mysql_stmt_errno(stmt.get());
        if (!first_try || !connection_lost(code)) throw_error(stmt.get());
        // Lost at once: a connection closed since the last call (server restarted, idle connection ended),
        // made again. Lost after the whole wait: the server does not answer, and waiting again would only
        // double the user's wait.
        if (in_transaction_ || std::chrono::steady_clock::now() - started >= std::chrono::seconds(timeout_))
            throw lost_during_call(code, started);
        reconnect();
    }
}

std::unique_ptr<TLoadDataSet> TMySQL::flux_loaddataset(TDataSet& dataset) {
    auto loaded = std::make_unique<TLoadDataSet>();
    loaded->LoadDataSet(dataset);
    return loaded;
}

std::unique_ptr<TLoadDataSet> TMySQL::exec_sp() {
    Busy busy(*this);
    const auto started = std::chrono::steady_clock::now();
    try {
        ServerTable table(connection(), table_name_);
        return flux_loaddataset(table);
    } catch (const DatabaseError& error) {
        if (!connection_lost(error.code())) throw;
        throw lost_during_call(error.code(), started);
    }
}

std::unique_ptr<TLoadDataSet> TMySQL::read_table(const std::string& table_name) {
    table_name_ = table_name;
    return exec_sp();
}

void TMySQL::bd_open(const std::string& host, int port, const std::string& dbname,
                     const std::string& username, const std::string& password, const std::string& protocole,
                     const std::string&) {
    // The library location has no meaning for a program linked to the client library.
    if (!is_mysql_protocol(protocole))
        throw DatabaseError("Protocole de connexion non pris en charge : « " + protocole + " ».");
    bd_close();
    Busy busy(*this);
    Settings settings{server_addresses(host, port), dbname, username, password};
    bd = connect(settings, options(), 0, current_);
    opened_ = std::move(settings);
}

std::optional<ServerAddress> TMySQL::connected_server() const {
    if (!bd || !opened_) return std::nullopt;
    return opened_->servers[current_];
}

void TMySQL::bd_close() {
    if (bd) mysql_close(bd);
    bd = nullptr;
    opened_.reset();
    in_transaction_ = false;
}

void TMySQL::drop_connection() {
    if (bd) mysql_close(bd);
    bd = nullptr;
}

DatabaseError TMySQL::lost_during_call(unsigned code, std::chrono::steady_clock::time_point started) {
    // A connection that stopped answering is not used again, even if the server comes back: its answer
    // would arrive in the middle of the next call. The next call makes a new one.
    drop_connection();
    const bool saving = in_transaction_;
    in_transaction_ = false;
    if (saving) return DatabaseError(transaction_lost, code);
    if (std::chrono::steady_clock::now() - started >= std::chrono::seconds(timeout_))
        return DatabaseError("Le serveur de base de données n'a pas répondu dans le délai de " +
                                 std::to_string(timeout_) +
                                 " secondes : l'opération est abandonnée. Réessayez dans un instant.",
                             code);
    return database_error(code, {});
}

void TMySQL::throw_call_error(MYSQL_STMT* stmt, std::chrono::steady_clock::time_point started) {
    const unsigned code = mysql_stmt_errno(stmt);
    // The server may have run the call: it is not repeated. The next call makes the connection again.
    if (connection_lost(code)) throw lost_during_call(code, started);
    throw_error(stmt);
}

std::string TMySQL::call(const std::string& nom, const std::vector<std::string>& args, bool read_out,
                         std::unique_ptr<TLoadDataSet>* rows) {
    Busy busy(*this);
    Statement stmt = prepare(call_statement(nom, args.size() + (read_out ? 1 : 0)));
    const auto started = std::chrono::steady_clock::now();
    bind_call_arguments(stmt.get(), args, read_out);
    if (mysql_stmt_execute(stmt.get()) != 0) throw_call_error(stmt.get(), started);

    std::string out;
    bool out_seen = false;
    for (int status = 0; status == 0; status = mysql_stmt_next_result(stmt.get())) {
        if (mysql_stmt_field_count(stmt.get()) == 0) continue;
        if (is_out_parameters(stmt.get())) {
            out = read_out_parameter(stmt.get());
            out_seen = true;
        } else if (rows && !*rows) {
            // The procedure sent its rows itself rather than naming a table.
            StatementRows sent(stmt.get());
            *rows = flux_loaddataset(sent);
        }
        mysql_stmt_free_result(stmt.get());
    }
    if (mysql_stmt_errno(stmt.get()) != 0) throw_call_error(stmt.get(), started);
    if (read_out && !out_seen)
        throw DatabaseError("La procédure « " + nom + " » n'a pas rendu de paramètre OUT.");
    return out;
}

std::unique_ptr<TLoadDataSet> TMySQL::load(const std::string& nom, const std::vector<std::string>& params) {
    std::vector<std::string> args;
    args.reserve(params.size());
    std::transform(params.begin(), params.end(), std::back_inserter(args), load_argument);
    std::unique_ptr<TLoadDataSet> rows;
    std::string table = call(nom, args, true, &rows);
    return rows ? std::move(rows) : read_table(table);
}

void TMySQL::load(const std::string& nom, const std::vector<std::string>& params, std::string& chaine) {
    std::vector<std::string> args;
    args.reserve(params.size());
    std::transform(params.begin(), params.end(), std::back_inserter(args), load_argument);
    chaine = call(nom, args, true);
}

std::unique_ptr<TRowStream> TMySQL::stream(const std::string& nom, const std::vector<std::string>& params) {
    if (!opened_) throw DatabaseError("Pas de connexion au serveur de base de données.");
    std::vector<std::string> args;
    args.reserve(params.size());
    std::transform(params.begin(), params.end(), std::back_inserter(args), load_argument);
    Options listing = options();
    // A server still writing rows that nobody reads, once the reading is stopped, gives up after a few
    // seconds rather than the usual minute.
    listing.init_command = "SET SESSION net_write_timeout = 5";
    // The node of the window's connection first, where the user's last save is known already; the next one
    // when that connection was found lost.
    const std::size_t first = bd ? current_ : current_ + 1;
    return std::make_unique<TRowStream>([settings = *opened_, listing, first, nom, args](TRowFeeder& feeder) {
        std::size_t from = first;
        for (std::size_t attempt = 1;; ++attempt) {
            std::size_t node = from;
            std::size_t fed = 0;
            try {
                read_listing(settings, listing, from, node, fed, nom, args, feeder);
                return;
            } catch (const DatabaseError& error) {
                if (feeder.cancelled() || !connection_lost(error.code())) throw;
                // Lost before its first row, a listing (it only reads) is read again on another node:
                // the user has seen nothing yet. Lost later, the rows shown stay and the list says it
                // is incomplete.
                if (fed > 0)
                    throw DatabaseError("La connexion au serveur de base de données a été perdue pendant la "
                                        "lecture de la liste : elle est incomplète. Relancez la recherche.",
                                        error.code());
                if (attempt >= settings.servers.size()) throw;
                from = node + 1;
            }
        }
    });
}

void TMySQL::read_listing(const Settings& settings, const Options& options, std::size_t first,
                          std::size_t& node, std::size_t& fed, const std::string& nom,
                          const std::vector<std::string>& args, TRowFeeder& feeder) {
    // A connection of its own: the window's connection stays free for everything else meanwhile.
    std::unique_ptr<MYSQL, void (*)(MYSQL*)> handle(connect(settings, options, first, node), mysql_close);
    feeder.set_connection(handle.get());
    struct Detach {
        TRowFeeder& feeder;
        ~Detach() { feeder.set_connection(nullptr); }
    } detach{feeder};
    Statement stmt(mysql_stmt_init(handle.get()), close_statement);
    if (!stmt) throw_error(*handle);
    const std::string statement = call_statement(nom, args.size() + 1);
    if (mysql_stmt_prepare(stmt.get(), statement.data(), statement.size()) != 0) throw_error(stmt.get());
    bind_call_arguments(stmt.get(), args, true);
    if (mysql_stmt_execute(stmt.get()) != 0) throw_error(stmt.get());
    bool rows_sent = false;
    std::string table;
    for (int status = 0; status == 0; status = mysql_stmt_next_result(stmt.get())) {
        if (mysql_stmt_field_count(stmt.get()) == 0) continue;
        if (is_out_parameters(stmt.get())) {
            table = read_out_parameter(stmt.get());
        } else if (!rows_sent) {
            rows_sent = true;
            StatementRows sent(stmt.get());
            feed(sent, feeder, fed);
        }
        mysql_stmt_free_result(stmt.get());
    }
    if (mysql_stmt_errno(stmt.get()) != 0) throw_error(stmt.get());
    if (!rows_sent && !feeder.cancelled()) {
        ServerTable named(*handle, table);
        feed(named, feeder, fed);
    }
}

void TMySQL::exec(const std::string& nom, const std::vector<std::string>& params) {
    call(nom, params, false);
}

void TMySQL::begin_transaction() {
    // Nothing is lost yet: a connection found closed is made again before the transaction starts.
    if (mysql_autocommit(&connection(), 0) != 0) {
        if (!connection_lost(mysql_errno(bd))) throw_error(*bd);
        reconnect();
        if (mysql_autocommit(bd, 0) != 0) throw_error(*bd);
    }
    in_transaction_ = true;
}

void TMySQL::commit() {
    in_transaction_ = false;
    if (!bd) throw DatabaseError(transaction_lost);
    Busy busy(*this);
    if (mysql_commit(bd) != 0) {
        const unsigned code = mysql_errno(bd);
        if (connection_lost(code)) {
            // COMMIT was sent: the server may have made it before the connection went.
            drop_connection();
            throw CommitOutcomeUnknown(commit_lost, code);
        }
        throw_error(*bd);
    }
    if (mysql_autocommit(bd, 1) != 0) throw_error(*bd);
}

void TMySQL::rollback() {
    in_transaction_ = false;
    // Without its connection the transaction is gone already: the server rolled it back.
    if (!bd) return;
    if (mysql_rollback(bd) != 0 || mysql_autocommit(bd, 1) != 0) throw_error(*bd);
}

TransactionScope::~TransactionScope() {
    if (!done_) {
        try {
            connector_.rollback();
        } catch (...) {
            // The connection is gone: the server rolls back on its own.
        }
    }
}

void TransactionScope::commit() {
    connector_.commit();
    done_ = true;
}
