/*
 * Relays each connection made to a loopback port to the server on one background thread, splitting
 * the client's stream into length-prefixed packets so that an armed cut acts on the next COMMIT.
 * The test thread sets armed_, cut_login_ and frozen_ through atomics. thaw and the destructor
 * write a byte to a pipe that wakes serve's poll: 't' to rebuild what it watches, 's' to stop.
 * serve keeps one Pair per connection, watches both of its sockets unless frozen, and counts every
 * cut in cuts_.
 */
#include "commit_cutter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Returns -1, with the socket closed, when the server does not accept.
int connect_to(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool send_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL makes a send to a closed peer fail instead of raising SIGPIPE; partial
        // sends resume where they stopped, and a zero or failing send returns false.
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// One relayed connection. The client's bytes are read packet by packet (3-byte length, sequence number,
// payload) so that a COMMIT query is recognised wherever the reads split the stream.
struct Pair {
    int client;
    int server;
    std::string pending;             // client bytes not yet forwarded: an incomplete packet
    bool drop_next_answer = false;   // the COMMIT went through: its answer is not passed on
    bool cut_next_request = false;   // the COMMIT and its answer went through: what follows does not
    bool cut_after_greeting = false; // a login cut: the server's first packet passes, then nothing
    bool closed = false;

    // Both sides close together, and serve drops closed pairs at the end of its round.
    void close() {
        ::close(client);
        ::close(server);
        closed = true;
    }
};

bool is_commit(const std::string& payload) {
    // The literal is split so the hex escape ends after one byte; in one piece, the C of COMMIT
    // would be read as a further hex digit. Only that exact payload matches, so lowercase or a
    // trailing semicolon passes uncut.
    static const std::string commit = "\x03"
                                      "COMMIT";
    return payload == commit;
}

} // namespace

CommitCutter::CommitCutter(int server_port) : server_port_(server_port) {
    // The zeroed address leaves the port at 0, so the system picks a free one, which getsockname
    // reads back into port_.
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe(wake_) != 0)
        throw std::runtime_error("the relay cannot listen");
    port_ = ntohs(address.sin_port);
    // The thread starts last, once listener_, wake_ and port_ are set, since serve uses them.
    thread_ = std::thread([this] { serve(); });
}

void CommitCutter::thaw() {
    // Cleared before the wake byte, so serve, once woken, watches the pairs again.
    frozen_ = false;
    const char thaw = 't';
    (void)!::write(wake_[1], &thaw, 1);
}

CommitCutter::~CommitCutter() {
    const char stop = 's';
    (void)!::write(wake_[1], &stop, 1);
    // join waits for serve to close its pairs before the descriptors it polls are closed.
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void CommitCutter::serve() {
    std::vector<Pair> pairs;
    char buffer[65536];
    for (;;) {
        // Slots 0 and 1 are the pipe and the listener; pair i's client and server follow at 2+2i
        // and 3+2i.
        std::vector<pollfd> watched{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        // Frozen: connections are still accepted, as by a server's system, but nothing passes.
        if (!frozen_)
            for (const Pair& pair : pairs) {
                watched.push_back({pair.client, POLLIN, 0});
                watched.push_back({pair.server, POLLIN, 0});
            }
        // A failing poll, such as one interrupted by a signal, is retried.
        if (::poll(watched.data(), watched.size(), -1) < 0) continue;
        if (watched[0].revents) {
            char why = 's';
            // Any byte but 's' only restarts the round; events left unhandled are reported by poll
            // again.
            if (::read(wake_[0], &why, 1) != 1 || why == 's') break;
            continue;
        }
        if (watched[1].revents & POLLIN) {
            const int client = ::accept(listener_, nullptr, nullptr);
            const int server = client >= 0 ? connect_to(server_port_) : -1;
            // The login cut goes to the one connection accepted next; if the server cannot be
            // reached, the client is closed.
            if (server >= 0)
                pairs.push_back(Pair{client, server, {}, false, false, cut_login_.exchange(false), false});
            else if (client >= 0)
                ::close(client);
        }
        // The bound skips pairs absent from this round's watch list: all of them when frozen, and
        // the one just accepted.
        for (std::size_t i = 0; i < pairs.size() && 2 + 2 * i < watched.size(); ++i) {
            Pair& pair = pairs[i];
            const short from_client = watched[2 + 2 * i].revents;
            const short from_server = watched[3 + 2 * i].revents;
            if (from_server) {
                const ssize_t got = ::recv(pair.server, buffer, sizeof buffer, 0);
                // With drop_next_answer set, the server's answer to COMMIT is read and thrown
                // away, and the close leaves the application without it.
                if (got <= 0 || pair.drop_next_answer) {
                    if (pair.drop_next_answer) ++cuts_;
                    pair.close();
                    continue;
                }
                if (!send_all(pair.client, buffer, static_cast<std::size_t>(got))) {
                    pair.close();
                    continue;
                }
                // The first chunk from the server reaches the client before the close.
                if (pair.cut_after_greeting) {
                    ++cuts_;
                    pair.close();
                    continue;
                }
            }
            if (from_client) {
                const ssize_t got = ::recv(pair.client, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    pair.close();
                    continue;
                }
                pair.pending.append(buffer, static_cast<std::size_t>(got));
                while (!pair.closed && pair.pending.size() >= 4) {
                    const auto* bytes = reinterpret_cast<const unsigned char*>(pair.pending.data());
                    // Three length bytes, least significant first, then a sequence byte. Example:
                    // a 7-byte payload gives header 07 00 00 and an 11-byte packet; fewer buffered
                    // bytes wait for the next read.
                    const std::size_t size = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16);
                    if (pair.pending.size() < 4 + size) break;
                    const std::string packet = pair.pending.substr(0, 4 + size);
                    pair.pending.erase(0, 4 + size);
                    // The first whole packet after an acknowledged COMMIT is never forwarded.
                    if (pair.cut_next_request) {
                        ++cuts_;
                        pair.close();
                        break;
                    }
                    // Read once per packet and cleared by the first COMMIT on any connection, so a
                    // cut acts on one connection only.
                    const Cut cut = armed_;
                    if (cut != Cut::none && is_commit(packet.substr(4))) {
                        armed_ = Cut::none;
                        if (cut == Cut::before_commit) {
                            ++cuts_;
                            pair.close();
                            break;
                        }
                        if (cut == Cut::after_commit)
                            pair.drop_next_answer = true;
                        else if (cut == Cut::after_acknowledgement)
                            pair.cut_next_request = true;
                    }
                    if (!send_all(pair.server, packet.data(), packet.size())) pair.close();
                    // The COMMIT has been forwarded; breaking leaves later packets pending, and
                    // the freeze takes effect when the next round builds its watch list.
                    if (cut == Cut::frozen_after_commit && is_commit(packet.substr(4))) {
                        ++cuts_;
                        frozen_ = true;
                        break;
                    }
                }
            }
        }
        // Removal waits until after the loop, since removing earlier would shift the indexes
        // matched against watched.
        std::erase_if(pairs, [](const Pair& pair) { return pair.closed; });
    }
    // On stop, the remaining relayed connections are closed on both sides.
    for (Pair& pair : pairs)
        pair.close();
}
