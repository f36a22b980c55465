#pragma once

#include "connection_settings.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct st_mysql;

// How a connection is made, besides where to.
struct ConnectionOptions {
    // Encrypted: the server's certificate checked against `tls_ca` (a CA file; empty: the system's) and its
    // name against the host.
    bool tls_required = false;
    std::string tls_ca;
    // Seconds any one wait for a server may last (see ConnectionSettings::timeout).
    int timeout = 60;
    // A statement that this connection alone runs first (a listing's own session settings).
    const char* init_command = nullptr;
};

// Sets up the client library (its TLS library's configuration among it) once, before any connection is
// made: the library's own set-up is not safe from two threads at once. A second caller waits for the first.
void init_client_library();

struct ConnectionCloser {
    void operator()(st_mysql* handle) const;
};
using Connection = std::unique_ptr<st_mysql, ConnectionCloser>;

// The servers that one set of settings names (one server, or the nodes of a cluster) with the account to
// use on them: which node a connection goes to, and making it. A copy serves another thread.
class ServerNodes {
public:
    ServerNodes(std::vector<ServerAddress> servers, std::string dbname, std::string username,
                std::string password);

    // A connection to the first node that answers, trying them in turn from the one at `first` round the
    // list; `answered` is set to the one that did. The whole walk waits `options.timeout` at most (and each
    // node ten seconds at most, so that the next one gets its turn). Every node refusing: the reason once
    // when they all gave the same, else each node's own.
    Connection connect(const ConnectionOptions& options, std::size_t first, std::size_t& answered) const;

    // For an account whose password has expired (the server refuses its sessions with
    // ER_MUST_CHANGE_PASSWORD_LOGIN until it is changed): sets `new_password` on the first node that answers,
    // in the one statement such a session may run.
    void change_expired_password(const ConnectionOptions& options, const std::string& new_password) const;

    const ServerAddress& server(std::size_t node) const { return servers_[node % servers_.size()]; }
    std::size_t size() const { return servers_.size(); }

private:
    Connection connect_to(const ConnectionOptions& options, const ServerAddress& server, unsigned wait) const;

    std::vector<ServerAddress> servers_;
    std::string dbname_;
    std::string username_;
    std::string password_;
};

// The connection that calls go through: made on the first node that answers, and when it is lost, made again
// on the following nodes first (with a cluster, another node serves at once; the one just lost is tried
// last).
class NodeConnection {
public:
    // Connects from the first node; the previous connection, if any, is closed first.
    void open(ServerNodes nodes, const ConnectionOptions& options);
    // Closes the connection and forgets the nodes.
    void close();
    // Forgets the connection but keeps the nodes: the next handle() makes a new one.
    void drop() { handle_.reset(); }
    // The open connection; one dropped since is made again.
    st_mysql& handle(const ConnectionOptions& options);
    // Closes the connection and makes it again, on the nodes after the current one first.
    void reconnect(const ConnectionOptions& options);

    bool connected() const { return handle_ != nullptr; }
    bool opened() const { return nodes_.has_value(); }
    const ServerNodes& nodes() const { return *nodes_; }
    // The node of the open connection.
    std::optional<ServerAddress> server() const;
    // The node where another connection of the same user should go first: this one's, where the user's last
    // save is known already, or the next one when this connection was lost.
    std::size_t preferred_node() const { return handle_ ? current_ : current_ + 1; }
    st_mysql* native_handle() const { return handle_.get(); }

private:
    std::optional<ServerNodes> nodes_;
    std::size_t current_ = 0;
    Connection handle_;
};
