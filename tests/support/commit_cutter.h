#pragma once

#include <atomic>
#include <thread>

// A relay on 127.0.0.1 between the application and the test server that can cut the connection at the next
// COMMIT, deterministically: before the COMMIT reaches the server (nothing is committed), or after the server
// has answered it (committed, but the answer never reaches the application); either way the application sees
// its connection lost during COMMIT. Or once the answer has reached the application: committed and known to
// be, the connection lost at the next statement. Or a new connection, during its login. Or frozen: the
// COMMIT reaches the server, then nothing passes any more, on any connection, new ones included, until thawed
// (a server that stops answering). Other traffic passes unchanged; new connections are relayed as well.
class CommitCutter {
public:
    enum class Cut { none, before_commit, after_commit, after_acknowledgement, frozen_after_commit };

    explicit CommitCutter(int server_port);
    ~CommitCutter();
    CommitCutter(const CommitCutter&) = delete;
    CommitCutter& operator=(const CommitCutter&) = delete;

    int port() const { return port_; }
    // Arms the cut for the next COMMIT of any relayed connection.
    void cut_next_commit(Cut cut) { armed_ = cut; }
    // Cuts the next new connection once the server's greeting has passed: the application sees it lost
    // while opening its session, from a server that is running.
    void cut_next_login() { cut_login_ = true; }
    // Lets traffic pass again after a frozen cut.
    void thaw();
    // Whether the armed cut has happened.
    bool cut_done() const { return armed_ == Cut::none && cuts_ > 0; }
    int cuts() const { return cuts_; }

private:
    void serve();

    int server_port_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<Cut> armed_{Cut::none};
    std::atomic<int> cuts_{0};
    std::atomic<bool> cut_login_{false};
    std::atomic<bool> frozen_{false};
    std::thread thread_;
};
