#pragma once

#include "load_dataset.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

class TRowStream;

// A listing read while it arrives, for a screen that shows it: waits a moment for the server's answer, then
// hands the screen a dataset of the first rows and goes on appending the rest to it, on the window's thread,
// as it arrives. Rows the screen adds to that dataset meanwhile stay after the listing's rows.
class TListLoader : public QObject {
    Q_OBJECT

public:
    // What the screen is told; every handler runs on the window's thread.
    struct Handlers {
        // The first rows arrived (or the listing ended empty): a new dataset, which the loader goes on
        // filling.
        std::function<void(std::shared_ptr<TLoadDataSet>)> first_rows;
        // More rows were appended to that dataset.
        std::function<void()> more_rows;
        // Rows are still to come: how many arrived so far may be shown.
        std::function<void()> progress;
        // The listing is over: every row is there, or `complete` is false (stopped or failed on the way).
        std::function<void(bool complete)> finished;
    };

    // How long start() waits for a listing's answer before it lets the window go on: short, since the window
    // does not answer meanwhile (with the first page's drawing, well under 50 ms); a quick search still shows
    // its first page without a passing state.
    static constexpr std::chrono::milliseconds first_answer_wait{30};

    explicit TListLoader(Handlers handlers, QObject* parent = nullptr);
    ~TListLoader() override;

    // Starts taking a listing, in place of one still arriving, whose rest is not wanted any more. Waits for
    // its first `first_rows` rows at most first_answer_wait. A failure before any row is thrown from here
    // when it comes in time. `abandoned` runs when the listing ends without an answer later on (failed or
    // stopped before its first row); a failure is then thrown to the event loop's error report.
    void start(std::unique_ptr<TRowStream> stream, int first_rows, std::function<void()> abandoned = {});
    // Drops the listing still arriving, if any, without a word to the screen.
    void stop();
    // Stops the listing still arriving: the rows that arrived are appended and the listing is over, cut.
    void cancel();

    // True while rows are still to come.
    bool loading() const { return stream_ != nullptr; }
    // True once the first rows were handed over.
    bool answered() const { return dataset_ != nullptr; }
    // Rows read so far.
    int received() const;

    // Rows the screen added while the listing arrives, kept last.
    int added_rows() const { return added_; }
    // The screen appended rows to the dataset: they stay last.
    void rows_added(int count);
    // The screen is about to remove row n (from 1) of the dataset.
    void removing_row(int n);

private:
    void take_rows();
    void finish();

    Handlers handlers_;
    std::unique_ptr<TRowStream> stream_;
    std::function<void()> abandoned_;
    std::shared_ptr<TLoadDataSet> dataset_;
    // Rows the screen added while the listing arrives: they stay at the end, after the listing's rows.
    int added_ = 0;
};
