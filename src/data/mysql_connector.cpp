#include "mysql_connector.h"

#include "error_messages.h"
#include "journal.h"
#include "row_stream.h"
#include "server_table.h"

#include <algorithm>
#include <cctype>
#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>
#include <poll.h>
#include <utility>

const std::string empty_argument_marker = [] {
    std::string marker;
    for (int i = 0; i < 10; ++i)
        marker += "\xC3\xBF";
    return marker;
}();

namespace {

// Surrounding blanks and control characters removed; the empty-argument marker when nothing is left.
std::string load_argument(const std::string& argument) {
    auto is_trimmed = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    auto first = std::find_if_not(argument.begin(), argument.end(), is_trimmed);
    auto last = std::find_if_not(argument.rbegin(), argument.rend(), is_trimmed).base();
    return first < last ? std::string(first, last) : empty_argument_marker;
}

std::vector<std::string> load_arguments(const std::vector<std::string>& params) {
    std::vector<std::string> args;
    args.reserve(params.size());
    std::transform(params.begin(), params.end(), std::back_inserter(args), load_argument);
    return args;
}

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

// Whether the server has ended the session of an idle connection: it sends nothing unasked but the notice
// and the end of a connection that it closes.
bool ended_by_server(MYSQL* handle) {
    pollfd watched{static_cast<int>(mysql_get_socket(handle)), POLLIN | POLLRDHUP, 0};
    return ::poll(&watched, 1, 0) > 0;
}

bool is_out_parameters(MYSQL_STMT* stmt) {
    return stmt->mysql->server_status & SERVER_PS_OUT_PARAMS;
}

// Runs a prepared CALL with its arguments (and, with `read_out`, one more placeholder for the OUT parameter
// that follows them) and walks its results: the first set of rows that the procedure sends itself goes to
// `rows` (any other is discarded), and the OUT parameter's text is returned; nullopt when the server sent
// none. A failure throws with the server's code.
std::optional<std::string> run_call(MYSQL_STMT* stmt, const std::vector<std::string>& args, bool read_out,
                                    const std::function<void(TDataSet&)>& rows) {
    bind_call_arguments(stmt, args, read_out);
    if (mysql_stmt_execute(stmt) != 0) throw_error(stmt);
    std::optional<std::string> out;
    bool rows_sent = false;
    for (int status = 0; status == 0; status = mysql_stmt_next_result(stmt)) {
        if (mysql_stmt_field_count(stmt) == 0) continue;
        if (is_out_parameters(stmt)) {
            out = read_out_parameter(stmt);
        } else if (!rows_sent) {
            rows_sent = true;
            StatementRows sent(stmt);
            rows(sent);
        }
        mysql_stmt_free_result(stmt);
    }
    if (mysql_stmt_errno(stmt) != 0) throw_error(stmt);
    return out;
}

// One reading of a listing, on a connection of its own made from the node at `first` (the window's
// connection stays free for everything else meanwhile): `node` is set to the node that answered, `fed`
// counts the rows handed over.
void read_listing(const ServerNodes& nodes, const ConnectionOptions& options, std::size_t first,
                  std::size_t& node, std::size_t& fed, const std::string& nom,
                  const std::vector<std::string>& args, TRowFeeder& feeder) {
    Connection handle = nodes.connect(options, first, node);
    feeder.set_connection(handle.get());
    struct Detach {
        TRowFeeder& feeder;
        ~Detach() { feeder.set_connection(nullptr); }
    } detach{feeder};
    Statement stmt(mysql_stmt_init(handle.get()), close_statement);
    if (!stmt) throw_error(*handle);
    const std::string statement = call_statement(nom, args.size() + 1);
    if (mysql_stmt_prepare(stmt.get(), statement.data(), statement.size()) != 0) throw_error(stmt.get());
    bool rows_sent = false;
    const auto table = run_call(stmt.get(), args, true, [&](TDataSet& sent) {
        rows_sent = true;
        feed(sent, feeder, fed);
    });
    if (!rows_sent && !feeder.cancelled()) {
        ServerTable named(*handle, table.value_or(""));
        feed(named, feeder, fed);
    }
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

Statement TMySQL::prepare(const std::string& statement) {
    for (bool first_try = true;; first_try = false) {
        MYSQL& mysql = bd.handle(options());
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
        bd.reconnect(options());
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
        ServerTable table(bd.handle(options()), table_name_);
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
    bd.open(ServerNodes(server_addresses(host, port), dbname, username, password), options());
}

void TMySQL::bd_close() {
    bd.close();
    in_transaction_ = false;
}

DatabaseError TMySQL::lost_during_call(unsigned code, std::chrono::steady_clock::time_point started) {
    // A connection that stopped answering is not used again, even if the server comes back: its answer
    // would arrive in the middle of the next call. The next call makes a new one.
    bd.drop();
    const bool saving = in_transaction_;
    in_transaction_ = false;
    const bool timed_out = std::chrono::steady_clock::now() - started >= std::chrono::seconds(timeout_);
    qCWarning(journal_connexion, "connexion perdue pendant %s (n° %u)%s",
              saving ? "un enregistrement" : "un appel", code,
              timed_out ? ", sans réponse du serveur dans le délai" : "");
    if (saving) return DatabaseError(transaction_lost, code);
    if (timed_out)
        return DatabaseError("Le serveur de base de données n'a pas répondu dans le délai de " +
                                 std::to_string(timeout_) +
                                 " secondes : l'opération est abandonnée. Réessayez dans un instant.",
                             code);
    return database_error(code, {});
}

std::string TMySQL::call(const std::string& nom, const std::vector<std::string>& args, bool read_out,
                         std::unique_ptr<TLoadDataSet>* rows) {
    Busy busy(*this);
    try {
        Statement stmt = prepare(call_statement(nom, args.size() + (read_out ? 1 : 0)));
        const auto started = std::chrono::steady_clock::now();
        std::optional<std::string> out;
        try {
            out = run_call(stmt.get(), args, read_out, [&](TDataSet& sent) {
                // The procedure sent its rows itself rather than naming a table.
                if (rows) *rows = flux_loaddataset(sent);
            });
        } catch (const DatabaseError& error) {
            // The server may have run the call: it is not repeated. The next call makes the connection again.
            if (connection_lost(error.code())) throw lost_during_call(error.code(), started);
            throw;
        }
        if (read_out && !out)
            throw DatabaseError("La procédure « " + nom + " » n'a pas rendu de paramètre OUT.");
        return out.value_or("");
    } catch (const DatabaseError& error) {
        // The server names the procedure in English: it is named here in the user's words. The account holds
        // EXECUTE on each procedure of its release, one by one: a procedure the database lacks is refused
        // as a missing right, not as missing.
        if (error.code() == ER_PROCACCESS_DENIED_ERROR)
            throw DatabaseError("Le compte de l'application n'a pas le droit d'appeler la procédure « " +
                                    nom +
                                    " » : la base de données n'est pas à jour pour cette version de "
                                    "l'application, ou ses droits sont à redonner. Faites-la mettre à jour.",
                                error.code());
        if (error.code() != ER_SP_DOES_NOT_EXIST && error.code() != ER_SP_WRONG_NO_OF_ARGS) throw;
        throw DatabaseError(
            "La base de données n'est pas à jour pour cette version de l'application (procédure « " + nom +
                " » absente ou différente). Faites-la mettre à jour.",
            error.code());
    }
}

std::unique_ptr<TLoadDataSet> TMySQL::load(const std::string& nom, const std::vector<std::string>& params) {
    std::unique_ptr<TLoadDataSet> rows;
    std::string table = call(nom, load_arguments(params), true, &rows);
    return rows ? std::move(rows) : read_table(table);
}

void TMySQL::load(const std::string& nom, const std::vector<std::string>& params, std::string& chaine) {
    chaine = call(nom, load_arguments(params), true);
}

std::unique_ptr<TRowStream> TMySQL::stream(const std::string& nom, const std::vector<std::string>& params) {
    if (!bd.opened()) throw DatabaseError("Pas de connexion au serveur de base de données.");
    ConnectionOptions listing = options();
    // A server still writing rows that nobody reads, once the reading is stopped, gives up after a few
    // seconds rather than the usual minute.
    listing.init_command = "SET SESSION net_write_timeout = 5";
    return std::make_unique<TRowStream>([nodes = bd.nodes(), listing, first = bd.preferred_node(), nom,
                                         args = load_arguments(params)](TRowFeeder& feeder) {
        std::size_t from = first;
        for (std::size_t attempt = 1;; ++attempt) {
            std::size_t node = from;
            std::size_t fed = 0;
            try {
                read_listing(nodes, listing, from, node, fed, nom, args, feeder);
                return;
            } catch (const DatabaseError& error) {
                if (feeder.cancelled() || !connection_lost(error.code())) throw;
                // Lost before its first row, a listing (it only reads) is read again on another node: the
                // user has seen nothing yet. Lost later, the rows shown stay and the list says it is
                // incomplete.
                if (fed > 0)
                    throw DatabaseError("La connexion au serveur de base de données a été perdue pendant la "
                                        "lecture de la liste : elle est incomplète. Relancez la recherche.",
                                        error.code());
                if (attempt >= nodes.size()) throw;
                qCWarning(journal_connexion,
                          "liste « %s » : connexion perdue avant la première ligne, relue ailleurs",
                          nom.c_str());
                from = node + 1;
            }
        }
    });
}

void TMySQL::exec(const std::string& nom, const std::vector<std::string>& params) {
    call(nom, params, false);
}

void TMySQL::begin_transaction() {
    // Nothing is lost yet: a connection found closed is made again before the transaction starts.
    if (mysql_autocommit(&bd.handle(options()), 0) != 0) {
        if (!connection_lost(mysql_errno(bd.native_handle()))) throw_error(*bd.native_handle());
        bd.reconnect(options());
        if (mysql_autocommit(bd.native_handle(), 0) != 0) throw_error(*bd.native_handle());
    }
    in_transaction_ = true;
}

void TMySQL::commit() {
    in_transaction_ = false;
    if (!bd.connected()) throw DatabaseError(transaction_lost);
    Busy busy(*this);
    MYSQL* handle = bd.native_handle();
    if (ended_by_server(handle)) {
        // The session ended before COMMIT was sent: the server rolled the transaction back.
        qCWarning(journal_connexion,
                  "connexion fermée par le serveur avant la validation : rien n'est enregistré");
        bd.drop();
        throw DatabaseError(transaction_lost, CR_SERVER_LOST);
    }
    if (mysql_commit(handle) != 0) {
        const unsigned code = mysql_errno(handle);
        if (connection_lost(code)) {
            // COMMIT was sent: the server may have made it before the connection went.
            qCWarning(journal_connexion, "connexion perdue pendant la validation (n° %u) : issue inconnue",
                      code);
            bd.drop();
            throw CommitOutcomeUnknown(commit_lost, code);
        }
        throw_error(*handle);
    }
    // The server acknowledged COMMIT: the save is made, whatever happens to the connection now. One that
    // fails here is dropped; the next call makes a new one, which starts in autocommit mode as every new one.
    if (mysql_autocommit(handle, 1) != 0) {
        qCWarning(journal_connexion,
                  "connexion perdue juste après la validation (n° %u) : l'enregistrement est fait",
                  mysql_errno(handle));
        bd.drop();
    }
}

void TMySQL::with_short_waits(int seconds, const std::function<void()>& calls) {
    struct SetWait {
        TMySQL& connector;
        int wait;
        ~SetWait() {
            connector.timeout_ = wait;
            connector.bd.drop();
        }
    } set_wait{*this, std::exchange(timeout_, seconds)};
    bd.drop();
    calls();
}

void TMySQL::rollback() {
    in_transaction_ = false;
    // Without its connection the transaction is gone already: the server rolled it back.
    if (!bd.connected()) return;
    MYSQL* handle = bd.native_handle();
    if (mysql_rollback(handle) != 0 || mysql_autocommit(handle, 1) != 0) throw_error(*handle);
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
