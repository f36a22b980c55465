/*
 * Feeds a listing from a TRowStream into a TLoadDataSet in steps, on this object's thread. start()
 * waits briefly for the first rows and takes what came, then each notice from the stream queues
 * take_rows() through the event loop. take_rows() hands the first batch over as a new dataset,
 * appends later batches before the rows the screen added, and calls finish() once the stream is
 * over. stream_ being set means rows are still to come; dataset_ being set means the answer was
 * handed over.
 */
#include "list_loader.h"

#include "error_report.h"
#include "row_stream.h"

#include <utility>

TListLoader::TListLoader(Handlers handlers, QObject* parent)
    : QObject(parent), handlers_(std::move(handlers)) {}

TListLoader::~TListLoader() = default;

void TListLoader::stop() {
    stream_.reset();
    abandoned_ = {};
    dataset_.reset();
    added_ = 0;
}

void TListLoader::start(std::unique_ptr<TRowStream> stream, int first_rows, std::function<void()> abandoned) {
    stop();
    // The wait comes before anything else, so that an answer arriving within first_answer_wait is
    // taken by the take_rows() just below and shown with no progress state.
    stream->wait(first_answer_wait, first_rows);
    stream_ = std::move(stream);
    abandoned_ = std::move(abandoned);
    take_rows();
    // take_rows() may already have finished the listing or thrown, leaving stream_ null: no notice
    // is wanted then.
    if (!stream_) return;
    stream_->set_notify([this] {
        // The notice may come from another thread; the queued call runs take_rows() on this
        // object's thread, and its failures go to the error report instead of that thread.
        QMetaObject::invokeMethod(
            this, [this] { report_errors([this] { take_rows(); }); }, Qt::QueuedConnection);
    });
}

int TListLoader::received() const {
    return stream_ ? stream_->received() : 0;
}

void TListLoader::take_rows() {
    if (!stream_) return;
    // Whether it is over is read first: the rows taken after it then hold every last one.
    const bool over = stream_->over();
    auto rows = stream_->take();
    if (!dataset_) {
        if (rows.empty() && !over) {
            handlers_.progress();
            return;
        }
        if (rows.empty() && stream_->failed()) {
            // No answer but a failure: the screen keeps what it showed.
            auto failed = std::move(stream_);
            // Exchanged so that it runs once, and so that loading() is already false when it does.
            if (auto abandoned = std::exchange(abandoned_, {})) abandoned();
            failed->rethrow_failure();
        }
        // An answer came, so the listing can no longer end without one.
        abandoned_ = {};
        dataset_ = std::make_shared<TLoadDataSet>();
        dataset_->append_rows(std::move(rows));
        dataset_->Top();
        handlers_.first_rows(dataset_);
    } else if (!rows.empty()) {
        // added_ is passed so that the listing's rows go before the rows the screen appended
        // meanwhile.
        dataset_->append_rows(std::move(rows), added_);
        handlers_.more_rows();
    }
    if (over)
        finish();
    else
        handlers_.progress();
}

void TListLoader::finish() {
    auto finished = std::move(stream_);
    dataset_.reset();
    added_ = 0;
    // The screen is told before the failure is rethrown, so its state is right when the error
    // surfaces.
    handlers_.finished(!finished->cancelled() && !finished->failed());
    finished->rethrow_failure();
}

void TListLoader::cancel() {
    if (!stream_) return;
    stream_->cancel();
    if (!dataset_) {
        stream_.reset();
        if (auto abandoned = std::exchange(abandoned_, {})) abandoned();
        return;
    }
    // What had arrived already is kept.
    dataset_->append_rows(stream_->take(), added_);
    handlers_.more_rows();
    finish();
}

void TListLoader::rows_added(int count) {
    if (stream_) added_ += count;
}

void TListLoader::removing_row(int n) {
    // n counts from 1; rows past Count - added_ are the screen's own. With 105 rows and added_ 2,
    // rows 104 and 105 are; removing row 104 leaves added_ at 1.
    if (stream_ && dataset_ && n > dataset_->Count() - added_) --added_;
}
