// Drawing one page of the paged list: its cost must depend on the page, not on the dataset. Prints the
// median time of a page draw for a dataset of one million rows and for one of 100 rows.

#include "controls.h"
#include "error_report.h"
#include "feuille_style.h"
#include "liste.h"
#include "memory_dataset.h"
#include "regional_settings.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

std::shared_ptr<TLoadDataSet> interventions(int count) {
    std::vector<MemoryDataSet::Record> records;
    records.reserve(count);
    for (int i = 1; i <= count; ++i)
        records.push_back({"I" + std::to_string(i), "12/03/2015", "CT" + std::to_string(i % 20000), "Lyon",
                           "CL" + std::to_string(i % 15000), "Client " + std::to_string(i % 15000),
                           "CS" + std::to_string(i % 200), "Conseiller " + std::to_string(i % 200)});
    MemoryDataSet source(
        {"num_interv", "date_interv", "num_contrat", "ville", "num_cl", "nom_cl", "num_cons", "nom_cons"},
        std::move(records));
    auto dataset = std::make_shared<TLoadDataSet>();
    dataset->LoadDataSet(source);
    return dataset;
}

// Median time of one page draw, over pages that follow one another and jumps from end to end.
double median_page_draw(Tf_liste& list, int count) {
    list.affi_data(interventions(count));
    std::vector<double> times;
    auto timed = [&](void (Tf_liste::*click)()) {
        auto start = std::chrono::steady_clock::now();
        (list.*click)();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    };
    for (int k = 0; k < 1000; ++k)
        timed(list.page() < list.pages() ? &Tf_liste::btn_page_nextClick : &Tf_liste::btn_page_firstClick);
    for (int k = 0; k < 1000; ++k)
        timed(k % 2 ? &Tf_liste::btn_page_firstClick : &Tf_liste::btn_page_lastClick);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    set_regional(RegionalSettings::french());
    Tf_liste list("f_mesure");
    const char* titles[] = {"  n°", "le", " ", "contrat", " ", "client", " ", "intervenant"};
    for (int c = 0; c < 8; ++c)
        list.sg_liste->setColumn(c, titles[c], 100);
    ::style.grille(list.sg_liste);
    list.resize(926, 702);
    list.show();

    const double big = median_page_draw(list, 1000000);
    const double small = median_page_draw(list, 100);
    std::printf("page of 20 lines x 8 columns (affi_page), median of the draws\n");
    std::printf("  dataset of 1,000,000 rows: %.3f ms (target <= 1 ms)\n", big);
    std::printf("  dataset of 100 rows:       %.3f ms\n", small);
    std::printf("  ratio %.2f (target within 1.20)\n", big / small);
    return 0;
}
