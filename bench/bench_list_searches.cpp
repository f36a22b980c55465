// The searches of the selection panel as a clerk makes them, through the real widgets (offscreen), on data
// sets of 10,000, 100,000 and 1,000,000 interventions (scripts/gen-bigdata; GESTINTERV_BENCH_SIZES changes
// the sizes). For each search: from the click on "Rechercher" to the first page in the list and to that page
// painted, the longest time the window did not answer until the last row was there, and that last row's time.
// The long searches are timed again right after a long list was dropped (a number search after "Tous", the
// everyday pattern), and all of them again with two processes spinning beside the program, which starts and
// ends them itself. Then the whole list sorted by each column (a click on its title, then a second one), and
// the memory held at the peak of two "Tous" in a row, beside what the client library's own mysql_store_result
// holds for the same rows, measured in the same run.
//
// The program only uses what every version of the list screen has, so that the same file measures an older
// version side by side: a list that is still loading shows its widget "pnl_chargement".

#include "admin_connection.h"
#include "big_data.h"
#include "connection_settings.h"
#include "controls.h"
#include "error_report.h"
#include "forms.h"
#include "gabarit.h"
#include "list_interventions.h"
#include "load_dataset.h"
#include "modele.h"
#include "regional_settings.h"
#include "select_contrat.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <mysql.h>
#include <thread>

namespace {

std::size_t heap_in_use() {
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The processor time of the calling thread: on a machine shared by many, the window may wait for a processor
// longer than it works; both are printed.
double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double mib(std::size_t bytes) {
    return bytes / 1048576.0;
}

// Samples the memory held from a thread of its own, every millisecond: a search that holds the window (an
// older version reads the whole list in the click's handler) is seen too.
class PeakSampler {
public:
    void start() {
        peak_ = heap_in_use();
        running_ = true;
        thread_ = std::thread([this] {
            while (running_) {
                const std::size_t now = heap_in_use();
                if (now > peak_) peak_ = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    std::size_t stop() {
        running_ = false;
        thread_.join();
        return std::max<std::size_t>(peak_, heap_in_use());
    }

private:
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<std::size_t> peak_{0};
};

// Watches the event loop: a timer runs every millisecond, so the longest gap between two of its runs is the
// longest time the window did not answer. Between its runs the loop sleeps, as the application's does: a
// timer at every turn would keep the window's thread spinning, taking a processor from the reading thread
// and the server and counting as the window's work. It does nothing else either: reading the memory held
// walks the allocator's free lists under its lock, up to a hundred milliseconds after a long list is freed
// (the memory is sampled by PeakSampler, on a thread of its own).
class Watch : public QObject {
public:
    Watch() {
        timer_.setInterval(1);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    }
    void start() {
        longest_ = 0;
        longest_cpu_ = 0;
        last_cpu_ = thread_cpu_ms();
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    void stop() { timer_.stop(); }
    // Counts the time since the last turn of the loop, as a handler that ran until now would have held it.
    void tick() {
        const qint64 now = clock_.nsecsElapsed();
        const double cpu = thread_cpu_ms();
        if (now - last_ > longest_) {
            longest_ = now - last_;
            longest_cpu_ = cpu - last_cpu_;
        }
        last_ = now;
        last_cpu_ = cpu;
    }
    double longest_ms() const { return longest_ / 1e6; }
    // The window's own work during that longest time.
    double longest_cpu_ms() const { return longest_cpu_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0, longest_ = 0;
    double last_cpu_ = 0, longest_cpu_ = 0;
};

bool loading() {
    auto* progress = f_list_interventions->findChild<QWidget*>("pnl_chargement");
    return progress && progress->isVisible() &&
           f_list_interventions->findChild<QWidget*>("btn_annuler")->isVisible();
}

// `before` is only compared: holding it would keep the former list alive and count it.
bool first_page_shown(const TLoadDataSet* before) {
    return f_list_interventions->flux() && f_list_interventions->flux().get() != before &&
           (f_list_interventions->sg_liste->RowCount() > 1 || !loading());
}

// Notes when the grid first paints the first page of a new list: the paint is delivered from here, so that
// the time taken is the one at which it is over.
class PaintWatch : public QObject {
public:
    PaintWatch() { f_list_interventions->sg_liste->viewport()->installEventFilter(this); }
    ~PaintWatch() override { f_list_interventions->sg_liste->viewport()->removeEventFilter(this); }
    void start(const TLoadDataSet* before, const QElapsedTimer& clock) {
        before_ = before;
        clock_ = &clock;
        painted_ms_ = -1;
    }
    bool painted() const { return painted_ms_ >= 0; }
    double painted_ms() const { return painted_ms_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || painted() || !clock_ || !first_page_shown(before_))
            return false;
        watched->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        watched->installEventFilter(this);
        painted_ms_ = clock_->nsecsElapsed() / 1e6;
        return true;
    }

private:
    const TLoadDataSet* before_ = nullptr;
    const QElapsedTimer* clock_ = nullptr;
    double painted_ms_ = -1;
};

struct Timing {
    double first_page_ms, first_page_cpu_ms, drawn_ms, longest_stall_ms, longest_stall_cpu_ms, all_rows_ms;
    int rows;
};

struct Search {
    const char* label;
    QString section;
    std::vector<std::pair<QString, QString>> fields;
};

// Opens a section, fills its fields, clicks "Rechercher" and waits for the last row.
Timing search(Watch& watch, const Search& s) {
    QTest::mouseClick(f_select_contrat->findChild<TPanel*>(s.section + "_btn"), Qt::LeftButton);
    for (const auto& [name, text] : s.fields)
        if (auto* edit = f_select_contrat->findChild<QLineEdit*>(name)) edit->setText(text);
    QCoreApplication::processEvents();
    const TLoadDataSet* before = f_list_interventions->flux().get();
    Timing timing{};
    QElapsedTimer clock;
    PaintWatch paint;
    paint.start(before, clock);
    watch.start();
    const double cpu = thread_cpu_ms();
    clock.start();
    watch.tick(); // the click's handler counts from here
    QTest::mouseClick(f_select_contrat->btn_rechercher, Qt::LeftButton);
    watch.tick();
    while (!first_page_shown(before))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    timing.first_page_ms = clock.nsecsElapsed() / 1e6;
    timing.first_page_cpu_ms = thread_cpu_ms() - cpu;
    while (!paint.painted())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    timing.drawn_ms = paint.painted_ms();
    // GESTINTERV_BENCH_CAPTURE=folder: the window as it looks while the rest arrives, to check its looks.
    if (const QString folder = qEnvironmentVariable("GESTINTERV_BENCH_CAPTURE");
        !folder.isEmpty() && loading())
        f_gabarit->grab().save(folder + "/" + s.section + ".png");
    while (loading())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    timing.all_rows_ms = clock.nsecsElapsed() / 1e6;
    watch.stop();
    timing.longest_stall_ms = watch.longest_ms();
    timing.longest_stall_cpu_ms = watch.longest_cpu_ms();
    timing.rows = f_list_interventions->flux()->Count();
    return timing;
}

void print(const char* label, const Timing& t, const char* first_page_target) {
    std::printf(
        "  %-36s %7d rows  first page %7.1f ms (window's work %6.1f), painted %7.1f ms (target <= %s)  "
        "longest stall %6.1f ms (window's work %6.1f; target <= 50)  all rows %8.1f ms\n",
        label, t.rows, t.first_page_ms, t.first_page_cpu_ms, t.drawn_ms, first_page_target,
        t.longest_stall_ms, t.longest_stall_cpu_ms, t.all_rows_ms);
}

// Processes that keep a processor busy each, as other programs of a shared machine do; ended with the object.
class Spinners {
public:
    explicit Spinners(int count) {
        for (int k = 0; k < count; ++k) {
            auto& spinner = processes_.emplace_back(std::make_unique<QProcess>());
            spinner->start("/bin/sh", {"-c", "while :; do :; done"});
            spinner->waitForStarted();
        }
    }
    ~Spinners() {
        for (auto& spinner : processes_) {
            spinner->kill();
            spinner->waitForFinished();
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> processes_;
};

// A click on a column title, timed until the sorted page is drawn: wall time and the window's work.
std::pair<double, double> sort_by(int column) {
    auto* header = f_list_interventions->sg_liste->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QElapsedTimer clock;
    const double cpu = thread_cpu_ms();
    clock.start();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    return {clock.nsecsElapsed() / 1e6, thread_cpu_ms() - cpu};
}

// What the client library holds for the rows of "Tous", read its own way (text protocol, mysql_store_result).
std::size_t store_result_floor(int& rows) {
    const auto settings = ConnectionSettings::load();
    MYSQL* mysql = mysql_init(nullptr);
    mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(mysql, settings.host.c_str(), settings.user.c_str(),
                            settings.password.value_or("").c_str(), settings.database.c_str(),
                            static_cast<unsigned>(settings.port), nullptr, CLIENT_MULTI_RESULTS)) {
        std::fprintf(stderr, "floor: %s\n", mysql_error(mysql));
        std::exit(1);
    }
    const std::string call = "CALL sp_intervention_liste_tous(@r)";
    mysql_real_query(mysql, call.data(), call.size());
    MYSQL_RES* result = nullptr;
    std::size_t held = 0;
    rows = 0;
    do {
        const std::size_t before = heap_in_use();
        if (MYSQL_RES* one = mysql_store_result(mysql)) {
            if (!result && mysql_num_fields(one) == 8) {
                held = heap_in_use() - before;
                rows = static_cast<int>(mysql_num_rows(one));
                result = one;
            } else {
                mysql_free_result(one);
            }
        }
    } while (mysql_next_result(mysql) == 0);
    if (!result) {
        // A version whose procedure names a table: the table read as the library reads it.
        const std::string select = "SELECT * FROM tmp_liste";
        mysql_real_query(mysql, select.data(), select.size());
        const std::size_t before = heap_in_use();
        result = mysql_store_result(mysql);
        held = heap_in_use() - before;
        rows = static_cast<int>(mysql_num_rows(result));
    }
    mysql_free_result(result);
    mysql_close(mysql);
    return held;
}

long peak_resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void measure(int interventions) {
    const auto database = ConnectionSettings::load().database;
    ensure_interventions(database, interventions);
    Watch watch;

    // Search arguments that every data set has: the middle intervention, its contract, client and advisor.
    AdminConnection admin;
    admin.run("USE `" + database + "`");
    const std::string middle = std::to_string(interventions / 2);
    const QString num = QString::fromStdString(
        admin.scalar("SELECT num_interv FROM intervention ORDER BY num_interv LIMIT 1 OFFSET " + middle));
    const QString contrat = QString::fromStdString(
        admin.scalar("SELECT num_contrat FROM intervention WHERE num_interv = '" + num.toStdString() + "'"));
    const QString nom_client = QString::fromStdString(
        admin.scalar("SELECT SUBSTRING_INDEX(c.nom_cl, ' ', 1) FROM contrat_resume c WHERE num_contrat = '" +
                     contrat.toStdString() + "'"));

    const Search tous{"Tous", "pnl_tous", {}};
    const Search by_number{"number", "pnl_num", {{"edt_num", num}}};
    const std::vector<Search> searches{
        tous,
        {"period (default dates)", "pnl_periode", {}},
        {"client name, one letter", "pnl_client", {{"edt_numclient", ""}, {"edt_nomclient", "e"}}},
        {"client name", "pnl_client", {{"edt_numclient", ""}, {"edt_nomclient", nom_client}}},
        {"advisor name, one letter", "pnl_intervenant", {{"edt_numinter", ""}, {"edt_nominter", "e"}}},
        {"contract", "pnl_contrat", {{"edt_contrat", contrat}}},
        by_number,
    };
    // The searches whose lists are long, each after "Tous" and a number search that dropped it.
    std::vector<Search> after_a_drop;
    for (int k : {0, 1, 2, 4})
        after_a_drop.push_back(searches[k]);

    for (const bool busy : {false, true}) {
        Spinners spinners(busy ? 2 : 0);
        std::printf("\n%d interventions%s: from the click to the first page in the list and painted, longest "
                    "time the window did not answer, last row\n",
                    interventions, busy ? ", two processes spinning beside" : ", quiet");
        const char* target = busy ? "300" : "150";
        for (const auto& s : searches)
            print(s.label, search(watch, s), target);
        for (const auto& s : after_a_drop) {
            search(watch, tous);
            search(watch, by_number);
            print((std::string(s.label) + ", after a drop").c_str(), search(watch, s), target);
        }
    }

    // Memory: two "Tous" in a row, from a list that holds nothing.
    f_list_interventions->affi_data(std::make_shared<TLoadDataSet>());
    QTest::qWait(200); // a former list released aside is gone
    const std::size_t empty = heap_in_use();
    PeakSampler sampler;
    sampler.start();
    for (int k = 0; k < 2; ++k)
        search(watch, tous);
    const std::size_t peak = sampler.stop();
    int floor_rows = 0;
    const std::size_t floor = store_result_floor(floor_rows);
    std::printf("  memory, \"Tous\" twice in a row: peak %.1f MiB held by the list; the client library's "
                "mysql_store_result holds %.1f MiB for the same %d rows; ratio %.2f (target <= 1.00)\n",
                mib(peak - empty), mib(floor), floor_rows, double(peak - empty) / floor);

    // Sorting the whole list by each column, then the other way.
    std::printf("  sorting the whole list (%d rows) by a click on a column title, then a second click:\n",
                f_list_interventions->flux()->Count());
    const char* titles[] = {"n°",     "date",           "contract", "town", "client number",
                            "client", "advisor number", "advisor"};
    for (int column = 0; column < 8; ++column) {
        const auto [first, first_cpu] = sort_by(column);
        const auto [second, second_cpu] = sort_by(column);
        std::printf("    %-15s %7.1f ms (window's work %6.1f), then %7.1f ms (%6.1f) (target <= 300)\n",
                    titles[column], first, first_cpu, second, second_cpu);
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    set_regional(RegionalSettings::french());
    create_forms();
    f_gabarit->show();
    if (!QTest::qWaitForWindowExposed(f_gabarit) || !modele.connected() || !QTest::qWaitFor(forms_created)) {
        std::fprintf(stderr, "the main window did not show connected\n");
        return 1;
    }
    f_gabarit->mnu_item_Click(f_gabarit->item_interventions);
    std::vector<int> sizes;
    for (const auto& size : qEnvironmentVariable("GESTINTERV_BENCH_SIZES", "10000 100000 1000000")
                                .split(' ', Qt::SkipEmptyParts))
        sizes.push_back(size.toInt());
    std::printf("list searches through the widgets, offscreen; %d processors, load average %s\n",
                QThread::idealThreadCount(), [] {
                    std::ifstream load("/proc/loadavg");
                    static std::string text;
                    std::getline(load, text);
                    return text.c_str();
                }());
    for (int size : sizes)
        measure(size);
    std::printf("\npeak resident memory of the process: %.1f MiB\n", peak_resident_kib() / 1024.0);
    return 0;
}
