// From the program's start to the main window shown and connected to the server, as the program starts:
// the application object, the forms, the main window shown (which connects). The forms that are not on the
// main window are made once it is drawn, after the time taken.
//
// First the whole process, beside a program that only shows an empty QMainWindow, both started in turn as
// processes of their own (this program, with --empty or --application) and timed from their start to their
// window shown: the medians of several starts and their ratio, in time and in the processor time each process
// took (which a busy machine does not stretch). A third program (--floor) does only what no program showing
// this window can skip: a QMainWindow of its size with its welcome text in its font, and a connection made
// with the bare client library. Then, in this process, the median of several starts one after the other,
// the first one apart (it loads fonts and plug-ins).

#include "detail_interventions.h"
#include "error_report.h"
#include "facture_ajout.h"
#include "facture_list.h"
#include "forms.h"
#include "gabarit.h"
#include "modele.h"
#include "referentiels.h"
#include "select_contrat.h"
#include "server_nodes.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mysql.h>

namespace {

constexpr const char* shown = "shown";

struct Start {
    double ms, cpu_ms;
};

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A process of this program in the given mode, from its start to its window shown (it says so with the
// processor time it took, then ends).
Start whole_process(const char* program, const char* mode) {
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(program, {mode});
    while (!process.canReadLine() && process.waitForReadyRead(60000)) {
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    const QList<QByteArray> said = process.readLine().trimmed().split(' ');
    process.waitForFinished(60000);
    if (said.size() != 2 || said[0] != shown) {
        std::fprintf(stderr, "%s %s did not show its window: %s\n", program, mode,
                     process.readAllStandardError().constData());
        std::exit(1);
    }
    return {ms, said[1].toDouble()};
}

void say_shown() {
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    std::printf("%s %.3f\n", shown, cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6);
    std::fflush(stdout);
}

bool wait_for(QWidget* window) {
    return QTest::qWaitForWindowExposed(window);
}

// The floor: the main window's size and welcome text, and a connection with the configured account.
int floor_start(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1200, 800);
    auto* text =
        new QLabel("Bienvenue sur l'application  de gestion\n des interventions de la société Velmor !");
    QFont font;
    font.setFamilies({"Candara", "Carlito"});
    font.setBold(true);
    font.setPixelSize(43);
    text->setFont(font);
    window.setCentralWidget(text);
    window.show();
    if (!wait_for(&window)) return 1;
    const ConnectionSettings settings = ConnectionSettings::load();
    MYSQL* connection = mysql_init(nullptr);
    const bool connected = mysql_real_connect(
        connection, settings.host.c_str(), settings.user.c_str(), settings.password.value_or("").c_str(),
        settings.database.c_str(), static_cast<unsigned>(settings.port), nullptr, 0);
    if (!connected) return 1;
    say_shown();
    mysql_close(connection);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer since_start;
    since_start.start();
    if (argc > 1 && std::strcmp(argv[1], "--empty") == 0) {
        QApplication app(argc, argv);
        QMainWindow window;
        window.show();
        if (!wait_for(&window)) return 1;
        say_shown();
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--floor") == 0) return floor_start(argc, argv);
    TApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--application") == 0) {
        create_forms();
        f_gabarit->show();
        if (!wait_for(f_gabarit) || !modele.connected()) return 1;
        say_shown();
        return 0;
    }

    std::vector<double> empty, floor, application, empty_cpu, floor_cpu, application_cpu;
    for (int run = 0; run < 15; ++run) {
        const Start e = whole_process(argv[0], "--empty");
        const Start f = whole_process(argv[0], "--floor");
        const Start a = whole_process(argv[0], "--application");
        empty.push_back(e.ms);
        empty_cpu.push_back(e.cpu_ms);
        floor.push_back(f.ms);
        floor_cpu.push_back(f.cpu_ms);
        application.push_back(a.ms);
        application_cpu.push_back(a.cpu_ms);
    }
    std::printf("start-up, whole process, to the window shown (median of %zu starts each; processor time in "
                "brackets; ratio to the empty QMainWindow)\n",
                empty.size());
    std::printf("  empty QMainWindow:               %7.1f ms (%6.1f)\n", median(empty), median(empty_cpu));
    std::printf("  same size, welcome text, client: %7.1f ms (%6.1f)  %5.2f (%4.2f)\n", median(floor),
                median(floor_cpu), median(floor) / median(empty), median(floor_cpu) / median(empty_cpu));
    std::printf("  main window shown and connected: %7.1f ms (%6.1f)  %5.2f (%4.2f) (target <= 1.50)\n",
                median(application), median(application_cpu), median(application) / median(empty),
                median(application_cpu) / median(empty_cpu));

    since_start.restart();
    std::vector<double> times;
    for (int run = 0; run < 6; ++run) {
        if (run > 0) since_start.restart();
        create_forms();
        f_gabarit->show();
        if (!wait_for(f_gabarit) || !modele.connected()) {
            std::fprintf(stderr, "the main window did not show connected\n");
            return 1;
        }
        times.push_back(since_start.nsecsElapsed() / 1e6);
        // The other forms are made once the window is drawn: they must be there to be deleted.
        if (!QTest::qWaitFor(forms_created)) return 1;
        f_gabarit->item_quitterClick();
        // At start-up no form is docked in another: each is deleted on its own.
        for (QWidget* form :
             std::initializer_list<QWidget*>{f_gabarit, f_select_contrat, f_list_interventions,
                                             f_detail_interventions, f_facture_list, f_facture_ajout})
            delete form;
        for (TEcransReferentiel* e : {&ecrans_clients, &ecrans_sites, &ecrans_contrats, &ecrans_conseillers,
                                      &ecrans_installateurs, &ecrans_prestations}) {
            delete e->selection;
            delete e->fiche;
            delete e->liste;
        }
    }
    std::printf("start-up in this process, to the main window shown and connected\n");
    std::printf("  first start in the process: %.1f ms (target 300 ms)\n", times[0]);
    std::printf("  later starts, median:       %.1f ms\n",
                median(std::vector<double>(times.begin() + 1, times.end())));
    return 0;
}
