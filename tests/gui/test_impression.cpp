#include "admin_connection.h"
#include "controls.h"
#include "detail_interventions.h"
#include "document_readers.h"
#include "facture_list.h"
#include "gabarit.h"
#include "gui_fixture.h"
#include "list_interventions.h"
#include "modele.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Rows of this program's own, made afresh before each test.
const std::string mine = "T-PRINT-";
// Texts that a CSV file must carry through: separators, quotes, line breaks, emoji.
const std::string hostile_client = "Dupont; \"Fils\" & Cie\nBâtiment B 🔧";
const std::string hostile_town = "Saint-Didier; \"au Mont\"\r\nd'Or";

// The text of a PDF with single spaces between words.
QString words(const QString& path) {
    return pdf_text(path).simplified();
}

// The total TTC that the form shows beside the invoice's title ("567,00 € TTC"), as the sheet writes it.
QString total_shown() {
    QString total = f_facture_list->lbl_facture_total->text().trimmed();
    return total.remove(" TTC");
}

} // namespace

class TestImpression : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString scalar(const std::string& statement) { return QString::fromStdString(admin().scalar(statement)); }

    void remove_mine() {
        remove_interventions(mine);
        admin().run("DELETE FROM contrat WHERE num_contrat LIKE '" + mine + "%'");
        admin().run("DELETE FROM site WHERE num_site LIKE '" + mine + "%'");
        admin().run("DELETE FROM client WHERE num_cl LIKE '" + mine + "%'");
    }

    // A client, site and contract with hostile texts; seven interventions on that contract, on days out of
    // order. Intervention 1 has three invoice lines, intervention 2 sixty.
    void reset_fixtures() {
        remove_mine();
        admin().run("INSERT INTO client (num_cl, nom_cl, adresse, cp, ville) VALUES ('" + mine + "CL', " +
                    sql_text(hostile_client) + ", '1 rue Neuve', '69370', 'Saint-Didier')");
        admin().run("INSERT INTO site (num_site, adresse, cp, ville) VALUES ('" + mine +
                    "SITE', '1 rue Neuve', '69370', " + sql_text(hostile_town) + ")");
        admin().run("INSERT INTO contrat (num_contrat, num_site, num_cl, num_inst, date_debut) SELECT '" +
                    mine + "CT', '" + mine + "SITE', '" + mine +
                    "CL', MIN(num_inst), '2014-01-01' FROM installateur");
        const char* days[] = {"2015-03-02", "2015-01-20", "2015-07-14", "2014-12-31",
                              "2015-03-01", "2016-02-29", "2015-05-08"};
        for (int i = 0; i < 7; ++i)
            insert_intervention({.num = mine + std::to_string(i + 1),
                                 .date = days[i],
                                 .objet = "Remplacement du circulateur",
                                 .contrat = mine + "CT",
                                 .arrivee = "08:30:00",
                                 .depart = "11:45:00"});
        for (const auto& [code, qte] : {std::pair{"MO01", "2.5"}, {"DEP05", "1"}, {"PIE05", "3"}})
            insert_line(mine + "1", code, qte);
        // The unblocking entered at 10 % (work in a dwelling): the sheet has two rates.
        admin().run("UPDATE ligne_facture SET taux_tva = 10 WHERE num_interv = '" + mine +
                    "1' AND code_prest = 'DEP05'");
        admin().run("INSERT INTO ligne_facture (num_interv, code_prest, libelle, tarif, unite, qte, montant, "
                    "taux_tva) "
                    "SELECT '" +
                    mine +
                    "2', p.code_prest, p.libelle, p.tarif, p.unite, n.q, p.tarif * n.q, 20 FROM prestation p "
                    "CROSS JOIN (SELECT 1 AS q UNION SELECT 2 "
                    "UNION SELECT 3) n ORDER BY p.code_prest, n.q LIMIT 60");
    }

    // The interventions of the fixture contract as the administrator reads them, latest first: one list
    // of fields per intervention, as the list shows them.
    std::vector<QStringList> expected_rows() {
        const QString all = scalar(
            "SELECT GROUP_CONCAT(CONCAT_WS(CHAR(31), i.num_interv, DATE_FORMAT(i.date_interv, '%d/%m/%Y'), "
            "i.num_contrat, s.ville, c.num_cl, cl.nom_cl, i.num_cons, CONCAT_WS(' ', NULLIF(co.prenom_cons, "
            "''), "
            "UPPER(co.nom_cons))) ORDER BY i.date_interv DESC SEPARATOR 0x1e) FROM intervention i "
            "JOIN contrat c ON c.num_contrat = i.num_contrat JOIN site s ON s.num_site = c.num_site "
            "JOIN client cl ON cl.num_cl = c.num_cl JOIN conseiller co ON co.num_cons = i.num_cons "
            "WHERE i.num_contrat = '" +
            mine + "CT'");
        std::vector<QStringList> rows;
        for (const auto& row : all.split(QChar(30)))
            rows.push_back(row.split(QChar(31)));
        return rows;
    }

    void search_fixture_contract() {
        f_list_interventions->affi_data(modele.intervention_liste_contratsite(mine + "CT"));
        f_list_interventions->set_lines_per_page(5);
        // Latest first: the date column, clicked twice.
        f_list_interventions->sort_by_column(1);
        f_list_interventions->sort_by_column(1);
    }

private slots:
    void initTestCase() {
        REQUIRE_TEST_SERVER();
        start_application();
        QVERIFY(dir.isValid());
    }

    void cleanupTestCase() {
        if (test_server_running()) remove_mine();
    }

    void init() {
        reset_fixtures();
        back_to_interventions();
    }

    // The file holds every page of the search, in the order shown, and reads back as the list's texts.
    void export_holds_the_whole_search_in_its_order() {
        search_fixture_contract();
        QCOMPARE(f_list_interventions->pages(), 2);
        const QString path = dir.filePath("interventions");
        recorder().save_paths.push_back(path);
        f_list_interventions->btn_exporter->click();

        QCOMPARE(recorder().save_titles, QStringList{"Exporter la liste"});
        QVERIFY(recorder().suggested_paths.value(0).endsWith("/Liste des interventions.csv"));
        QCOMPARE(recorder().shown, QStringList{"7 lignes exportées dans « " + path + ".csv »."});
        const auto records = csv_records(path + ".csv");
        const auto expected = expected_rows();
        QCOMPARE(records.size(), expected.size() + 1);
        QCOMPARE(records[0], (QStringList{"N° intervention", "Date", "N° contrat", "Ville (site)",
                                          "N° client", "Client", "N° conseiller", "Conseiller"}));
        for (std::size_t i = 0; i < expected.size(); ++i)
            QCOMPARE(records[i + 1], expected[i]);
        QCOMPARE(records[1].value(5), QString::fromStdString(hostile_client));
        QCOMPARE(records[1].value(3), QString::fromStdString(hostile_town));
    }

    void cancelled_export_leaves_no_file() {
        search_fixture_contract();
        const QString path = dir.filePath("annule.csv");
        recorder().save_paths.push_back(path);
        recorder().cancel_after = 10;
        f_list_interventions->btn_exporter->click();
        QCOMPARE(recorder().shown, QStringList{"Export annulé : aucun fichier n'a été écrit."});
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(dir.path()).entryList({"annule*"}).size(), 0);
    }

    void export_without_a_file_or_rows_writes_nothing() {
        search_fixture_contract();
        f_list_interventions->btn_exporter->click(); // the save dialog closed without a choice
        QCOMPARE(recorder().save_titles.size(), 1);
        QVERIFY(recorder().shown.isEmpty());

        f_list_interventions->affi_data(modele.intervention_liste_contratsite(mine + "AUCUN"));
        f_list_interventions->btn_exporter->click();
        QCOMPARE(recorder().save_titles.size(), 1);
        QCOMPARE(recorder().shown, QStringList{"La liste est vide : il n'y a rien à exporter."});
    }

    // The intervention's sheet from the detail form: its lines and total, as the form shows them.
    void pdf_of_an_intervention_has_its_lines_and_total() {
        fd()->detail(mine + "1");
        QVERIFY(fd()->btn_pdf->isVisible());
        const QString path = dir.filePath("fiche.pdf");
        recorder().save_paths.push_back(path);
        fd()->btn_pdf->click();

        QCOMPARE(recorder().save_titles, QStringList{"Enregistrer la fiche en PDF"});
        QVERIFY(recorder().suggested_paths.value(0).endsWith("/intervention T-PRINT-1.pdf"));
        QCOMPARE(
            recorder().shown,
            QStringList{"La fiche de l'intervention n°T-PRINT-1 est enregistrée dans « " + path + " »."});
        QCOMPARE(pdf_pages(path), 1);
        const QString text = words(path);
        const QString lines = scalar(
            "SELECT GROUP_CONCAT(CONCAT_WS(' ', p.code_prest, p.libelle, REPLACE(p.tarif, '.', ','), '€', "
            "REPLACE(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM lf.qte)), '.', ','), p.unite, "
            "REPLACE(lf.montant, '.', ','), '€') ORDER BY lf.id SEPARATOR '|') FROM ligne_facture lf "
            "JOIN prestation p USING (code_prest) WHERE lf.num_interv = '" +
            mine + "1'");
        QCOMPARE(lines.split('|').size(), 3);
        for (const QString& line : lines.split('|'))
            QVERIFY2(text.contains(line), qPrintable(line + " not in " + text));
        QVERIFY2(text.contains("Total TTC : " + total_shown()), qPrintable(text));
        // Per rate the base and the VAT, then the totals, as the form shows them under the lines.
        const QString rates = f_facture_list->lbl_facture_tva->text();
        QVERIFY(rates.contains("TVA 10 % sur 110,00 € : 11,00 €"));
        QVERIFY(rates.contains("TVA 20 % sur "));
        QVERIFY2(text.contains(rates.simplified()), qPrintable(rates.simplified() + " not in " + text));
        for (const char* shown :
             {"n° T-PRINT-1", "de 08:30 à 11:45", "Remplacement du circulateur", "T-PRINT-CT"})
            QVERIFY2(text.contains(shown), qPrintable(shown));
        QVERIFY(text.contains("T-PRINT-CL - Dupont; \"Fils\" & Cie"));
    }

    void print_goes_through_the_preview() {
        fd()->detail(mine + "2");
        recorder().preview_pdf = dir.filePath("apercu.pdf");
        fd()->btn_imprimer->click();
        QCOMPARE(recorder().previews, QStringList{"Fiche d'intervention n°T-PRINT-2"});
        QVERIFY(recorder().shown.isEmpty());
        // Sixty lines go on over more pages.
        const int pages = pdf_pages(recorder().preview_pdf);
        QVERIFY(pages > 1);
        const QString text = words(recorder().preview_pdf);
        QVERIFY(text.contains(QString("page %1 / %1").arg(pages)));
        QVERIFY(text.contains("Total TTC : " + total_shown()));
    }

    // Where the intervention can be changed, the sheet shows it as saved, never an entry left unsaved.
    void printing_a_changed_intervention_saves_it_first() {
        open_intervention("edit", mine + "1");
        fd()->edt_numconseiller->setText("CONS05");
        const QString path = dir.filePath("modifiee.pdf");
        recorder().save_paths.push_back(path);
        fd()->btn_pdf->click();
        QVERIFY2(!fd()->isVisible(), qPrintable(recorder().shown.join("; ")));
        QCOMPARE(scalar("SELECT num_cons FROM intervention WHERE num_interv = '" + mine + "1'"),
                 QString("CONS05"));
        QVERIFY(words(path).contains("Conseiller CONS05 - "));
        QVERIFY(!words(path).contains("CONS05 — CONS05"));

        // The list shows the intervention as saved.
        QCOMPARE(f_list_interventions->sg_liste->Cells(6, 1), QString("CONS05"));

        // A refused entry is neither saved nor printed.
        open_intervention("edit", mine + "1");
        fd()->edt_numcontratsite->clear();
        recorder().clear();
        recorder().save_paths.push_back(dir.filePath("refusee.pdf"));
        fd()->btn_pdf->click();
        QVERIFY(fd()->isVisible());
        QVERIFY(recorder().save_titles.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("refusee.pdf")));
        QCOMPARE(recorder().dialogs.size(), std::size_t(1));
        QCOMPARE(scalar("SELECT num_contrat FROM intervention WHERE num_interv = '" + mine + "1'"),
                 QString::fromStdString(mine + "CT"));
    }
};

GESTINTERV_GUI_TEST_MAIN(TestImpression)
#include "test_impression.moc"
