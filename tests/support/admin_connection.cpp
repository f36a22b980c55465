#include "admin_connection.h"

#include "errors.h"

#include <mysql.h>
#include <stdexcept>

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        throw std::runtime_error(std::string(name) + " is not set: run the tests with scripts/test");
    return value;
}

} // namespace

AdminConnection::AdminConnection() : mysql_(mysql_init(nullptr)) {
    mysql_optionsv(mysql_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    unsigned protocol = MYSQL_PROTOCOL_SOCKET;
    mysql_optionsv(mysql_, MYSQL_OPT_PROTOCOL, &protocol);
    if (!mysql_real_connect(mysql_, "localhost", env("GESTINTERV_TEST_ADMIN").c_str(), nullptr, nullptr, 0,
                            socket().c_str(), CLIENT_MULTI_STATEMENTS | CLIENT_MULTI_RESULTS))
        throw DatabaseError(mysql_error(mysql_), mysql_errno(mysql_));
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
    do {
        if (MYSQL_RES* result = mysql_store_result(mysql_)) mysql_free_result(result);
    } while (mysql_next_result(mysql_) == 0);
    if (mysql_errno(mysql_) != 0) throw DatabaseError(mysql_error(mysql_), mysql_errno(mysql_));
}

std::string AdminConnection::scalar(const std::string& statement) {
    if (mysql_real_query(mysql_, statement.data(), statement.size()) != 0)
        throw DatabaseError(mysql_error(mysql_), mysql_errno(mysql_));
    MYSQL_RES* result = mysql_store_result(mysql_);
    std::string value;
    if (result) {
        if (MYSQL_ROW row = mysql_fetch_row(result); row && row[0])
            value.assign(row[0], mysql_fetch_lengths(result)[0]);
        mysql_free_result(result);
    }
    while (mysql_next_result(mysql_) == 0)
        if (MYSQL_RES* more = mysql_store_result(mysql_)) mysql_free_result(more);
    return value;
}
