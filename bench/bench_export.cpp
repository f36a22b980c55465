// Exporting a whole list and writing a long intervention sheet: prints the time to export one million
// interventions to CSV through the list (every row read twice: once to know each column's kind, once to
// write it), the file's size, and the time to write the PDF sheet of an invoice of 1,000 lines.

#include "controls.h"
#include "csv_export.h"
#include "error_report.h"
#include "fiche_intervention.h"
#include "liste.h"
#include "memory_dataset.h"
#include "regional_settings.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

namespace {

std::shared_ptr<TLoadDataSet> interventions(int count) {
    std::vector<MemoryDataSet::Record> records;
    records.reserve(count);
    for (int i = 1; i <= count; ++i)
        records.push_back({"I" + std::to_string(i), "12/03/2015", "CT" + std::to_string(i % 20000), "Lyon",
                           "CL" + std::to_string(i % 15000), "Client; \"" + std::to_string(i % 15000) + "\"",
                           "CS" + std::to_string(i % 200), "Conseiller " + std::to_string(i % 200)});
    MemoryDataSet source(
        {"num_interv", "date_interv", "num_contrat", "ville", "num_cl", "nom_cl", "num_cons", "nom_cons"},
        std::move(records));
    auto dataset = std::make_shared<TLoadDataSet>();
    dataset->LoadDataSet(source);
    return dataset;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    set_regional(RegionalSettings::french());
    QTemporaryDir dir;

    const int count = 1'000'000;
    Tf_liste list("f_mesure");
    for (int c = 0; c < 8; ++c)
        list.sg_liste->setColumn(c, QString("colonne %1").arg(c + 1), 100);
    list.affi_data(interventions(count));
    const QString csv = dir.filePath("interventions.csv");
    auto start = std::chrono::steady_clock::now();
    write_csv_file(
        csv, list.export_titles(), count, [&](const auto& visit) { return list.each_result_row(visit); },
        [](int, int) { return true; });
    const double csv_seconds = seconds_since(start);
    std::printf("export CSV de %d lignes : %.2f s, fichier de %.1f Mo\n", count, csv_seconds,
                QFileInfo(csv).size() / 1e6);

    FicheIntervention fiche;
    fiche.num_interv = "I0001";
    fiche.date_interv = "12/03/2015";
    for (int i = 1; i <= 1000; ++i)
        fiche.lignes.push_back(
            {"P" + std::to_string(i), "Remplacement de pièce détaillée", "12,5", "2", "u", "25", "20"});
    fiche.totaux = calculer_tva(
        std::vector<MontantHt>(1000, {Montant::centimes(2500), Taux::centiemes_de_pourcent(2000)}));
    start = std::chrono::steady_clock::now();
    ecrire_fiche_pdf(dir.filePath("fiche.pdf"), fiche, CompanySettings());
    std::printf("fiche PDF de 1000 lignes : %.2f s\n", seconds_since(start));
    return 0;
}
