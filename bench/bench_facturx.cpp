// Producing an invoice's Factur-X file: prints the time to write the PDF/A-3 of an invoice of a few lines
// (its pages, its Cross Industry Invoice XML, the attachment and metadata), averaged over many, and the
// file's size. With a folder as argument, also keeps there the sample invoice and credit note (facture.pdf,
// avoir.pdf), to look at them or check them. Under the benchmark's server (scripts/bench), also the whole of
// issuing: the server numbers an intervention's invoice and keeps what it bills, the program reads it back
// and writes its Factur-X file, one invoice after another as a clerk issues them.

#include "admin_connection.h"
#include "facture_exemple.h"
#include "facture_pdf.h"
#include "modele.h"
#include "regional_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    set_regional(RegionalSettings::french());
    QTemporaryDir dir;
    const QString path = dir.filePath("facture.pdf");
    const FactureEmise facture = facture_exemple();

    ecrire_facturx(path, facture); // fonts loaded once, as in a running program
    const int count = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        ecrire_facturx(path, facture);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("facture Factur-X de %zu lignes : %.1f ms par facture, fichier de %.0f ko\n",
                facture.lignes.size(), seconds / count * 1000, QFileInfo(path).size() / 1e3);
    if (!qEnvironmentVariableIsEmpty("GESTINTERV_TEST_SOCKET")) {
        // Interventions of the sample company's contracts, three lines each, for the clerk to bill.
        const int invoices = 200;
        AdminConnection admin;
        admin.run("USE tolvan512k_IHM_Projet");
        admin.run("INSERT INTO intervention (num_interv, date_interv, num_contrat, num_cons) "
                  "SELECT CONCAT('BF-', seq), CURDATE(), 'CT0001', 'CONS03' FROM seq_1_to_" +
                  std::to_string(invoices));
        admin.run("INSERT INTO ligne_facture (num_interv, code_prest, libelle, tarif, unite, qte, montant, "
                  "taux_tva) SELECT CONCAT('BF-', s.seq), p.code_prest, p.libelle, p.tarif, p.unite, 2, "
                  "2 * p.tarif, 20 FROM seq_1_to_" +
                  std::to_string(invoices) +
                  " s JOIN (SELECT * FROM prestation WHERE tarif > 0 ORDER BY code_prest LIMIT 3) p");
        modele.open();
        const auto issuing = std::chrono::steady_clock::now();
        double issue_seconds = 0;
        for (int i = 1; i <= invoices; ++i) {
            const auto before = std::chrono::steady_clock::now();
            const std::string numero = modele.facture_emettre("BF-" + std::to_string(i));
            issue_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
            ecrire_facturx(path, modele.facture_emise(numero));
        }
        const double total =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - issuing).count();
        std::printf(
            "émission sur le serveur (numéro, copie, totaux) : %.1f ms par facture ; avec la relecture "
            "et le fichier Factur-X : %.1f ms par facture (%d factures)\n",
            issue_seconds / invoices * 1000, total / invoices * 1000, invoices);
        modele.close();
    }
    if (argc > 1) {
        const QDir folder(QString::fromLocal8Bit(argv[1]));
        ecrire_facturx(folder.filePath("facture.pdf"), facture);
        ecrire_facturx(folder.filePath("avoir.pdf"), avoir_exemple());
    }
    return 0;
}
