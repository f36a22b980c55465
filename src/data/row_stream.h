#pragma once

#include "load_dataset.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct st_mysql;
class TRowFeeder;

// A listing read while it arrives: a thread of its own runs the reading (a connection of its own, the call,
// the rows made one by one) and hands the rows over in batches, in the order they come, so that the window
// can show the first page while the rest is on its way. Everything but the reading runs on the caller's
// thread.
class TRowStream {
public:
    // The reading, run on the stream's thread; a failure it throws is kept for the caller.
    using Work = std::function<void(TRowFeeder&)>;

    explicit TRowStream(Work work);
    // Stops the reading and waits for its thread.
    ~TRowStream();
    TRowStream(const TRowStream&) = delete;
    TRowStream& operator=(const TRowStream&) = delete;

    // Told, from the reading thread, when rows are waiting or the reading is over; told once until the next
    // take(). Told at once when something is waiting already.
    void set_notify(std::function<void()> notify);
    // The rows that arrived since the last take, in order.
    std::vector<TRow> take();
    // Waits until the reading is over, or at least `rows` rows are waiting, or `limit` has passed.
    void wait(std::chrono::milliseconds limit, int rows);
    // The reading is over: every row has arrived, or it failed, or it was stopped.
    bool over() const;
    // Rows read so far.
    int received() const;
    // Throws the failure of the reading, if it failed.
    void rethrow_failure() const;
    bool failed() const;
    // Stops the reading: the server's statement is broken off and the rows not yet read are not read.
    void cancel();
    bool cancelled() const { return state_->cancelled; }

private:
    friend class TRowFeeder;
    struct State {
        mutable std::mutex mutex;
        std::condition_variable changed;
        std::vector<TRow> waiting;
        int received = 0;
        bool over = false;
        std::exception_ptr failure;
        std::atomic<bool> cancelled{false};
        st_mysql* connection = nullptr;
        std::function<void()> notify;
        bool notified = false;
    };

    std::shared_ptr<State> state_;
    std::thread thread_;
};

// The reading side of a stream, on its thread: rows are gathered here and handed over in batches, the first
// soon after the first row, then a few dozen times a second at most.
class TRowFeeder {
public:
    explicit TRowFeeder(std::shared_ptr<TRowStream::State> state);

    void add(TRow row);
    // Hands over what is gathered; `last` ends the reading.
    void flush(bool last);
    bool cancelled() const { return state_->cancelled; }
    // The connection that cancel() breaks off; nullptr before closing it.
    void set_connection(st_mysql* connection);

private:
    std::shared_ptr<TRowStream::State> state_;
    std::vector<TRow> batch_;
    std::chrono::steady_clock::time_point last_flush_;
    std::size_t next_size_;
};
