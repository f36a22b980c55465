// Producing an invoice's Factur-X file: prints the time to write the PDF/A-3 of an invoice of a few lines
// (its pages, its Cross Industry Invoice XML, the attachment and metadata), averaged over many, and the
// file's size. With a folder as argument, also keeps there the sample invoice and credit note (facture.pdf,
// avoir.pdf), to look at them or check them.

#include "facture_exemple.h"
#include "facture_pdf.h"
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
    if (argc > 1) {
        const QDir folder(QString::fromLocal8Bit(argv[1]));
        ecrire_facturx(folder.filePath("facture.pdf"), facture);
        ecrire_facturx(folder.filePath("avoir.pdf"), avoir_exemple());
    }
    return 0;
}
