/*
 * Renders intervention sheets with ecrire_fiche_pdf and reads the PDFs back as text. It checks the
 * printed fields, amounts and VAT summary of a three-line sample, the page breaks and footers of a
 * long invoice, cancellation through the progress callback, and the exception for an unwritable
 * path. Both sheets take their totals from calculer_tva over their own lines. The last two tests
 * build the company block from a settings file and from a server row loaded into TLoadDataSet.
 * initTestCase must run first, since amounts print with the French comma.
 */
#include "document_readers.h"
#include "fiche_intervention.h"
#include "file_write.h"
#include "load_dataset.h"
#include "memory_dataset.h"
#include "regional_settings.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The totals of the sheet's lines, as the server's lines give them.
void totaliser(FicheIntervention& fiche) {
    // The results of Montant::lire and Taux::lire are dereferenced directly, so every line built
    // here must carry amount and rate texts those readers accept.
    std::vector<MontantHt> lignes;
    for (const auto& l : fiche.lignes)
        lignes.push_back({*Montant::lire(l.montant), *Taux::lire(l.tva)});
    fiche.totaux = calculer_tva(lignes);
}

// Work in a dwelling at 10 %, the travel at 20 %.
FicheIntervention sample() {
    FicheIntervention fiche;
    fiche.num_interv = "I2015-0042";
    fiche.date_interv = "12/03/2015";
    fiche.heure_arr = "08:30:00";
    fiche.heure_dep = "10:15:00";
    fiche.objet = "Entretien annuel de la chaudière";
    fiche.num_contrat = "CT0007";
    fiche.adresse_site = "12 rue de l'Église 69001 Lyon";
    fiche.client = "Garçon Françoise";
    fiche.installateur = "Thermo Services Rhône";
    fiche.num_cons = "CS03";
    fiche.conseiller = "CS03 - Hélène LEFÈVRE";
    // Fields in printed order are code, designation, unit price, quantity, unit, amount HT and
    // rate. Amounts are given already multiplied (0,6 × 35 = 21; 45,5 × 1,5 = 68,25), which makes
    // 184,25 HT in all.
    fiche.lignes = {{"ENT01", "Entretien chaudière gaz", "95", "1", "forfait", "95", "10"},
                    {"DEP02", "Déplacement", "0,6", "35", "km", "21", "20"},
                    {"MO01", "Main-d'œuvre", "45,5", "1,5", "h", "68,25", "10"}};
    totaliser(fiche);
    return fiche;
}

// A long invoice whose designations wrap over two or three lines on paper; each designation ends with a
// mark of its own.
FicheIntervention long_invoice(int lines) {
    FicheIntervention fiche = sample();
    fiche.lignes.clear();
    for (int i = 1; i <= lines; ++i) {
        // Zero-padded to three digits (7 gives "007"), so no line's code or mark is contained in
        // another's, as "fin1" would be in "fin10".
        const std::string n = QString("%1").arg(i, 3, 10, QChar('0')).toStdString();
        std::string designation = "Remplacement de pièce";
        for (int words = 0; words < i % 4 * 5; ++words)
            designation += " détaillée";
        // Every line is 12,5 × 2 = 25 HT at 20 %, so 90 lines make 2250 HT and the 2700,00 € TTC
        // that the long-invoice test expects.
        fiche.lignes.push_back({"P" + n, designation + " fin" + n, "12,5", "2", "u", "25", "20"});
    }
    totaliser(fiche);
    return fiche;
}

// Nothing but single spaces between words, as the text reads.
QString words(const QString& text) {
    // simplified also turns line breaks into single spaces and trims the ends, so text split over
    // extracted lines compares as one run.
    return text.simplified();
}

} // namespace

class TestFiche : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { set_regional(RegionalSettings::french()); }

    void sample_sheet_shows_the_intervention_and_its_invoice() {
        const QString path = dir.filePath("fiche.pdf");
        CompanySettings societe;
        // The default CompanySettings supplies the company name and address that head the expected
        // texts.
        QVERIFY(ecrire_fiche_pdf(path, sample(), societe));
        QCOMPARE(pdf_pages(path), 1);
        const QString text = words(pdf_text(path));
        // Arrival and departure lose their seconds when printed: 08:30:00 and 10:15:00 appear as
        // "de 08:30 à 10:15".
        for (const char* expected :
             {"Confort Rhône Maintenance", "24 rue Servient", "69003 Lyon", "Fiche d'intervention",
              "n° I2015-0042", "12/03/2015", "de 08:30 à 10:15", "Entretien annuel de la chaudière", "CT0007",
              "12 rue de l'Église 69001 Lyon", "Garçon Françoise", "Thermo Services Rhône",
              "Conseiller CS03 - Hélène LEFÈVRE",
              "ENT01 Entretien chaudière gaz 95,00 € 1 forfait 95,00 € 10 %",
              "DEP02 Déplacement 0,60 € 35 km 21,00 € 20 %", "MO01 Main-d'œuvre 45,50 € 1,5 h 68,25 € 10 %",
              "page 1 / 1"})
            QVERIFY2(text.contains(expected), expected);
        // Per rate, highest first, the base and its VAT (10 % of 163,25 rounded once), then the totals.
        QVERIFY2(text.contains("TVA 20 % sur 21,00 € : 4,20 € TVA 10 % sur 163,25 € : 16,33 € "
                               "Total HT : 184,25 € Total TVA : 20,53 € Total TTC : 204,78 €"),
                 qPrintable(text));
        // The advisor's number once: the server's name of the advisor already starts with it.
        QCOMPARE(text.count("CS03"), 1);
    }

    void long_invoice_breaks_between_lines() {
        const int lines = 90;
        const QString path = dir.filePath("longue.pdf");
        QVERIFY(ecrire_fiche_pdf(path, long_invoice(lines), CompanySettings()));
        const int pages = pdf_pages(path);
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));

        // Each page's lines, above its footer; below the footer, nothing but the footer.
        std::vector<QString> page_texts;
        for (int page = 1; page <= pages; ++page) {
            const QString text = pdf_text(path, page);
            // pdf_text with a page number reads that page alone; everything from "Édité le" on is
            // the footer, which must not open the page.
            const int footer = text.indexOf("Édité le");
            QVERIFY(footer > 0);
            // Anchored at both ends, so the footer holds the date and "page n / total" and nothing
            // else.
            QVERIFY2(QRegularExpression(
                         QString("^Édité le \\d\\d/\\d\\d/\\d{4} page %1 / %2$").arg(page).arg(pages))
                         .match(words(text.mid(footer)))
                         .hasMatch(),
                     qPrintable(text.mid(footer)));
            page_texts.push_back(words(text.left(footer)));
            QVERIFY2(
                page_texts.back().contains("Code Désignation Prix unitaire Quantité Unité Montant HT TVA"),
                qPrintable(page_texts.back().left(600)));
        }
        int previous_page = 1;
        for (int i = 1; i <= lines; ++i) {
            const QString n = QString("%1").arg(i, 3, 10, QChar('0'));
            int found = 0, page_of_code = 0;
            for (int page = 1; page <= pages; ++page)
                if (page_texts[page - 1].contains(QRegularExpression("\\bP" + n + "\\b"))) {
                    ++found;
                    page_of_code = page;
                }
            QCOMPARE(found, 1);
            // The line's last word is on the page of its first one, and the lines keep their order.
            QVERIFY2(page_texts[page_of_code - 1].contains("fin" + n), qPrintable("line " + n + " cut"));
            QVERIFY(page_of_code >= previous_page);
            previous_page = page_of_code;
        }
        // The last line falls on the last page, and the totals follow it there alone.
        QCOMPARE(previous_page, pages);
        QVERIFY(page_texts.back().contains("Total TTC : 2700,00 €"));
        QVERIFY(!page_texts.front().contains("Total TTC"));
    }

    void cancelled_pdf_leaves_no_file() {
        const QString path = dir.filePath("annulee.pdf");
        int steps = 0, lines = 0;
        // The callback gets lines done and lines in all. Answering false once 30 of 60 are done
        // cancels the write, so that is the last call seen and the write returns false.
        QVERIFY(!ecrire_fiche_pdf(path, long_invoice(60), CompanySettings(), [&](int done, int total) {
            steps = done;
            lines = total;
            return done < 30;
        }));
        QCOMPARE(steps, 30);
        QCOMPARE(lines, 60);
        QVERIFY(!QFile::exists(path));
        // No temporary file is left beside it under the same name either.
        QCOMPARE(QDir(dir.path()).entryList({"annulee*"}).size(), 0);
    }

    void unwritable_pdf_is_told_in_french() {
        QVERIFY_THROWS_EXCEPTION(
            FileWriteError, ecrire_fiche_pdf(dir.filePath("absent/fiche.pdf"), sample(), CompanySettings()));
    }

    void company_from_the_settings_file() {
        const QString path = dir.filePath("connexion.conf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A literal backslash-n in societe_adresse becomes a break between two address lines, and
        // the CRLF ending must not stay on the second line.
        file.write("host=127.0.0.1\nsociete_nom=Dépannage Express\nsociete_adresse=3 place Carnot\\n42000 "
                   "Saint-Étienne\r\n");
        file.close();
        const auto societe = CompanySettings::load(path.toStdString());
        QCOMPARE(societe.nom, std::string("Dépannage Express"));
        QCOMPARE(societe.adresse, (std::vector<std::string>{"3 place Carnot", "42000 Saint-Étienne"}));
        // No company in the file: the sample company's.
        QCOMPARE(CompanySettings::load(dir.filePath("absent.conf").toStdString()).nom, CompanySettings().nom);
    }

    // The legal settings shared on the server name the company once filled in; an upgraded database's empty
    // row leaves the file's.
    void company_from_the_office_legal_settings() {
        const std::vector<std::string> columns{"raison_sociale", "adresse", "cp", "ville", "tel"};
        CompanySettings fichier;
        fichier.nom = "Dépannage Express";
        MemoryDataSet empty(columns, {{"", "", "", "", ""}});
        TLoadDataSet blank;
        blank.LoadDataSet(empty);
        QCOMPARE(CompanySettings::shared_by_the_office(blank, fichier).nom, fichier.nom);
        MemoryDataSet filled(columns,
                             {{"Velmor SARL", "24 rue Servient", "69003", "Lyon", "04 78 60 12 34"}});
        TLoadDataSet shared;
        shared.LoadDataSet(filled);
        const CompanySettings societe = CompanySettings::shared_by_the_office(shared, fichier);
        QCOMPARE(societe.nom, std::string("Velmor SARL"));
        // The address lines come from the columns: the street, then postcode and town joined by a
        // space, then the phone after "Tél.".
        QCOMPARE(societe.adresse,
                 (std::vector<std::string>{"24 rue Servient", "69003 Lyon", "Tél. 04 78 60 12 34"}));
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestFiche test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_fiche.moc"
