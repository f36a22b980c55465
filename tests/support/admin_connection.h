#pragma once

#include <memory>
#include <string>

struct st_mysql;

// The throwaway server that the test command started, as its administrator sees it: fixtures create their
// databases, accounts and procedures through it.
class AdminConnection {
public:
    AdminConnection();
    ~AdminConnection();

    void run(const std::string& statement);
    // The value of the first column of the first row, empty for NULL or no row.
    std::string scalar(const std::string& statement);

    static std::string socket();

private:
    st_mysql* mysql_;
};

// Fails the calling test unless the test command's server is there.
#define REQUIRE_TEST_SERVER()                                                                                \
    do {                                                                                                     \
        if (qEnvironmentVariableIsEmpty("GESTINTERV_TEST_SOCKET"))                                           \
            QFAIL("GESTINTERV_TEST_SOCKET is not set: run the tests with scripts/test");                     \
    } while (0)
