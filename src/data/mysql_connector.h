#pragma once

#include "load_dataset.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct st_mysql;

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
    void bd_open(const std::string& host, int port, const std::string& dbname, const std::string& username,
                 const std::string& password, const std::string& protocole, const std::string& librairie);
    void bd_close();
    bool connected() const { return bd != nullptr; }
    // The client library's connection, for measurements that compare with the library's own reading.
    st_mysql* native_handle() const { return bd; }

    std::unique_ptr<TLoadDataSet> load(const std::string& nom, const std::vector<std::string>& params);
    void load(const std::string& nom, const std::vector<std::string>& params, std::string& chaine);
    void exec(const std::string& nom, const std::vector<std::string>& params);

    // Reads a server table whole, as a table-returning call does once the procedure has named it.
    std::unique_ptr<TLoadDataSet> read_table(const std::string& table_name);

    // Told true when a call to the server starts and false when it ends (the window shows a wait cursor).
    void set_busy_indicator(std::function<void(bool)> indicator) { busy_indicator_ = std::move(indicator); }

    // All or nothing: the client library's own transaction calls.
    void begin_transaction();
    void commit();
    void rollback();

private:
    st_mysql& connection() const;
    // Runs the procedure with the given arguments; with `read_out`, also binds one more placeholder for
    // the OUT parameter that follows them and returns its text.
    std::string call(const std::string& nom, const std::vector<std::string>& args, bool read_out);

    class Busy;

    st_mysql* bd = nullptr;
    std::string table_name_;
    std::function<void(bool)> busy_indicator_;
};

// Surrounding blanks and control characters removed; the empty-argument marker when nothing is left.
std::string load_argument(const std::string& argument);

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
