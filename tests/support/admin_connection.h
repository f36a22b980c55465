#pragma once

#include <memory>
#include <string>
#include <vector>

struct st_mysql;
class TMySQL;

// The throwaway server that the test command started, as its administrator sees it: fixtures create their
// databases, accounts and procedures through it.
class AdminConnection {
public:
    AdminConnection() : AdminConnection(socket()) {}
    // The administrator of the server at `socket` (a given node of the test cluster).
    explicit AdminConnection(const std::string& socket);
    ~AdminConnection();

    void run(const std::string& statement);
    // The value of the first column of the first row, empty for NULL or no row.
    std::string scalar(const std::string& statement);
    // The first column of every row.
    std::vector<std::string> column(const std::string& statement);

    static std::string socket();
    // The socket of the server that `connector` works on: under the test cluster (scripts/with-test-cluster),
    // the socket of that node, where its connections are seen and can be killed.
    static std::string socket_serving(const TMySQL& connector);
    // Under the test cluster, returns once every running node has applied what the cluster committed: a new
    // connection's log-in does not wait for an account changed on another node.
    static void wait_for_cluster();

private:
    st_mysql* mysql_;
};

// Fails the calling test unless the test command's server is there.
#define REQUIRE_TEST_SERVER()                                                                                \
    do {                                                                                                     \
        if (qEnvironmentVariableIsEmpty("GESTINTERV_TEST_SOCKET"))                                           \
            QFAIL("GESTINTERV_TEST_SOCKET is not set: run the tests with scripts/test");                     \
    } while (0)
