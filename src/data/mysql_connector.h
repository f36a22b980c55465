#pragma once

#include "connection_settings.h"
#include "errors.h"
#include "load_dataset.h"
#include "server_nodes.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct st_mysql;
class TRowStream;

// The program's only gateway to the server: opens the connection from explicit settings and runs stored
// procedures with text arguments, in three forms: returning a table (named by the procedure's OUT
// parameter and read whole), returning one value (the OUT parameter itself), returning nothing.
// Every argument travels as a bound parameter; the only names put into a statement are the procedure's
// and the result table's, both quoted as identifiers.
class TMySQL {
public:
    TMySQL();
    virtual ~TMySQL();
    TMySQL(const TMySQL&) = delete;
    TMySQL& operator=(const TMySQL&) = delete;

    std::unique_ptr<TLoadDataSet> flux_loaddataset(TDataSet& dataset);
    // Reads the table last named by a table-returning call.
    std::unique_ptr<TLoadDataSet> exec_sp();
    // `host` names one server or, separated by commas, the nodes of a cluster (see server_addresses): the
    // connection goes to the first that answers, and when it is lost, the next call makes it again on the
    // following ones first.
    void bd_open(const std::string& host, int port, const std::string& dbname, const std::string& username,
                 const std::string& password, const std::string& protocole, const std::string& librairie);
    void bd_close();
    bool connected() const { return bd.connected(); }
    // The server of the open connection.
    std::optional<ServerAddress> connected_server() const { return bd.server(); }
    // The client library's connection, for measurements that compare with the library's own reading.
    st_mysql* native_handle() const { return bd.native_handle(); }

    std::unique_ptr<TLoadDataSet> load(const std::string& nom, const std::vector<std::string>& params);
    void load(const std::string& nom, const std::vector<std::string>& params, std::string& chaine);
    void exec(const std::string& nom, const std::vector<std::string>& params);
    // A table-returning call read while its rows arrive, on a connection of its own (the same settings, the
    // server of the open connection first): the arguments as `load` sends them. The call starts at once; its
    // failure comes with the rows. A connection lost before the first row is made again on the next server;
    // lost later, the failure says that the rows received are not the whole list.
    std::unique_ptr<TRowStream> stream(const std::string& nom, const std::vector<std::string>& params);

    // Reads a server table whole, as a table-returning call does once the procedure has named it.
    std::unique_ptr<TLoadDataSet> read_table(const std::string& table_name);

    // Encrypted connections: required (the server's certificate checked against `ca`, a CA file, and its
    // name against the host), or off. Applies from the next bd_open.
    void set_tls(bool required, const std::string& ca) {
        tls_required_ = required;
        tls_ca_ = ca;
    }

    // Seconds to wait for the server's answer before giving up (see ConnectionSettings::timeout). Applies
    // from the next connection.
    void set_timeout(int seconds) { timeout_ = seconds; }

    // Runs `calls` with every wait of the server cut to `seconds`, on a connection made for them; the next
    // call after them connects again with the set wait. The check of what a commit lost to a server that
    // stopped answering has saved asks whichever node answers at once, rather than wait the set time again.
    void with_short_waits(int seconds, const std::function<void()>& calls);

    // Told true when a call to the server starts and false when it ends (the window shows a wait cursor).
    void set_busy_indicator(std::function<void(bool)> indicator) { busy_indicator_ = std::move(indicator); }

    // All or nothing: the client library's own transaction calls. A connection found ended before COMMIT is
    // sent raises a DatabaseError saying that nothing was saved; one lost during COMMIT raises
    // CommitOutcomeUnknown; one lost once the server has acknowledged COMMIT takes nothing back: commit()
    // returns, the save is made.
    void begin_transaction();
    void commit();
    void rollback();

protected:
    ConnectionOptions options() const { return {tls_required_, tls_ca_, timeout_}; }

private:
    // The error of a call that ran, in the user's words when the connection was lost during it.
    DatabaseError lost_during_call(unsigned code, std::chrono::steady_clock::time_point started);
    // A statement ready to run. Preparing runs nothing on the server, so a connection found lost there is
    // made again once and the preparation repeated; outside a transaction only, since a transaction dies
    // with its connection.
    std::unique_ptr<struct st_mysql_stmt, void (*)(struct st_mysql_stmt*)>
    prepare(const std::string& statement);
    // Runs the procedure with the given arguments; with `read_out`, also binds one more placeholder for
    // the OUT parameter that follows them and returns its text. Rows that the procedure sends itself go to
    // `rows` when given (and are discarded otherwise).
    std::string call(const std::string& nom, const std::vector<std::string>& args, bool read_out,
                     std::unique_ptr<TLoadDataSet>* rows = nullptr);

    class Busy;

    NodeConnection bd;
    bool in_transaction_ = false;
    bool tls_required_ = false;
    int timeout_ = 60;
    std::string tls_ca_;
    std::string table_name_;
    std::function<void(bool)> busy_indicator_;
};

// The marker sent in place of an empty argument: U+00FF ten times.
extern const std::string empty_argument_marker;

// Commits only when asked; rolls back whatever else happens, an exception included.
class TransactionScope {
public:
    explicit TransactionScope(TMySQL& connector) : connector_(connector) { connector_.begin_transaction(); }
    ~TransactionScope();
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;
    void commit();

private:
    TMySQL& connector_;
    bool done_ = false;
};
