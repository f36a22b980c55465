#include "row_stream.h"

#include <mysql.h>
#include <utility>

namespace {

// The first batch is handed over as soon as it holds a page of any list, so that the first page shows at
// once; the following ones at most every 40 ms, so that the window spends its time on the user rather than on
// taking rows.
constexpr std::size_t first_batch = 64;
constexpr std::size_t largest_batch = 65536;
constexpr auto batch_interval = std::chrono::milliseconds(40);

} // namespace

TRowStream::TRowStream(Work work) : state_(std::make_shared<State>()) {
    thread_ = std::thread([state = state_, work = std::move(work)] {
        mysql_thread_init();
        TRowFeeder feeder(state);
        try {
            work(feeder);
        } catch (...) {
            std::lock_guard lock(state->mutex);
            if (!state->cancelled) state->failure = std::current_exception();
        }
        feeder.flush(true);
        mysql_thread_end();
    });
}

TRowStream::~TRowStream() {
    cancel();
    thread_.join();
}

void TRowStream::set_notify(std::function<void()> notify) {
    std::unique_lock lock(state_->mutex);
    state_->notify = std::move(notify);
    const bool something = !state_->waiting.empty() || state_->over;
    if (something && !state_->notified && state_->notify) {
        state_->notified = true;
        auto tell = state_->notify;
        lock.unlock();
        tell();
    }
}

std::vector<TRow> TRowStream::take() {
    std::lock_guard lock(state_->mutex);
    state_->notified = false;
    return std::exchange(state_->waiting, {});
}

void TRowStream::wait(std::chrono::milliseconds limit, int rows) {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, limit, [&] { return state_->over || state_->received >= rows; });
}

bool TRowStream::over() const {
    std::lock_guard lock(state_->mutex);
    return state_->over;
}

int TRowStream::received() const {
    std::lock_guard lock(state_->mutex);
    return state_->received;
}

bool TRowStream::failed() const {
    std::lock_guard lock(state_->mutex);
    return state_->failure != nullptr;
}

void TRowStream::rethrow_failure() const {
    std::exception_ptr failure;
    {
        std::lock_guard lock(state_->mutex);
        failure = state_->failure;
    }
    if (failure) std::rethrow_exception(failure);
}

void TRowStream::cancel() {
    std::lock_guard lock(state_->mutex);
    if (state_->over || state_->cancelled.exchange(true)) return;
    // Breaks the connection off: the reading thread, waiting for rows, is woken by the failure at once. The
    // server gives up writing the rest after its write timeout, which the reading's connection shortens.
    if (state_->connection) mariadb_cancel(state_->connection);
}

TRowFeeder::TRowFeeder(std::shared_ptr<TRowStream::State> state)
    // As if a batch had gone a while ago: the first one goes as soon as it is there.
    : state_(std::move(state)), last_flush_(std::chrono::steady_clock::now() - batch_interval),
      next_size_(first_batch) {}

void TRowFeeder::add(TRow row) {
    batch_.push_back(std::move(row));
    if (batch_.size() < next_size_) return;
    const auto now = std::chrono::steady_clock::now();
    if (batch_.size() < largest_batch && now - last_flush_ < batch_interval) {
        next_size_ = batch_.size() + first_batch; // look at the clock again a little later
        return;
    }
    flush(false);
}

void TRowFeeder::flush(bool last) {
    std::function<void()> tell;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->cancelled && !last) {
            batch_.clear();
            return;
        }
        state_->received += static_cast<int>(batch_.size());
        if (state_->waiting.empty())
            state_->waiting = std::move(batch_);
        else
            state_->waiting.insert(state_->waiting.end(), std::make_move_iterator(batch_.begin()),
                                   std::make_move_iterator(batch_.end()));
        batch_ = {};
        if (last) state_->over = true;
        if (!state_->notified && state_->notify) {
            state_->notified = true;
            tell = state_->notify;
        }
    }
    state_->changed.notify_all();
    last_flush_ = std::chrono::steady_clock::now();
    next_size_ = batch_.size() + first_batch;
    if (tell) tell();
}

void TRowFeeder::set_connection(st_mysql* connection) {
    std::lock_guard lock(state_->mutex);
    state_->connection = connection;
    if (connection && state_->cancelled) mariadb_cancel(connection);
}
