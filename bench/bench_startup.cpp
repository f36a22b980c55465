// From the program's start to the main window shown and connected to the server, as the program starts:
// the application object, the forms, the main window shown (which connects). Prints the median of
// several starts in one process, the first one apart (it loads fonts and plug-ins).

#include "detail_interventions.h"
#include "error_report.h"
#include "facture_ajout.h"
#include "facture_list.h"
#include "forms.h"
#include "gabarit.h"
#include "modele.h"
#include "referentiels.h"
#include "select_contrat.h"

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    QElapsedTimer since_start;
    since_start.start();
    TApplication app(argc, argv);
    std::vector<double> times;
    for (int run = 0; run < 6; ++run) {
        if (run > 0) since_start.restart();
        create_forms();
        f_gabarit->show();
        if (!QTest::qWaitForWindowExposed(f_gabarit) || !modele.connected()) {
            std::fprintf(stderr, "the main window did not show connected\n");
            return 1;
        }
        times.push_back(since_start.nsecsElapsed() / 1e6);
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
    std::vector<double> warm(times.begin() + 1, times.end());
    std::sort(warm.begin(), warm.end());
    std::printf("start-up to the main window shown and connected\n");
    std::printf("  first start in the process: %.1f ms (target 300 ms)\n", times[0]);
    std::printf("  later starts, median:       %.1f ms\n", warm[warm.size() / 2]);
    return 0;
}
