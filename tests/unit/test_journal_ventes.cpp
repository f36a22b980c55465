// The sales journal: one record per document whatever its number of rates, a column per rate the period
// uses, credit notes negative, amounts with two decimals, read back as a spreadsheet reads the file.
#include "document_readers.h"
#include "journal_ventes.h"
#include "load_dataset.h"
#include "memory_dataset.h"
#include "regional_settings.h"

#include <QTemporaryDir>
#include <QTest>

class TestJournalVentes : public QObject {
    Q_OBJECT

private slots:
    // The rows' amounts, such as "4,2" and "5,5", use comma decimals, and the file prints them
    // back the same way.
    void initTestCase() { set_regional(RegionalSettings::french()); }

    void one_record_per_document_and_a_column_per_rate() {
        // As sp_facture_journal sends them, in the application's value texts (trailing zeros dropped).
        MemoryDataSet rows(
            {"numero", "date_emission", "client_nom", "taux_tva", "base", "tva", "total_ht", "total_ttc",
             "regle"},
            {{"F2026-000001", "02/12/2026", "Boulangerie; Garçon", "20", "21", "4,2", "152,99", "168,72",
              "100"},
             {"F2026-000001", "02/12/2026", "Boulangerie; Garçon", "10", "95", "9,5", "152,99", "168,72",
              "100"},
             {"F2026-000001", "02/12/2026", "Boulangerie; Garçon", "5,5", "36,99", "2,03", "152,99", "168,72",
              "100"},
             {"F2026-000002", "03/12/2026", "Françoise Œillet", "20", "6", "1,2", "6", "7,2", "0"},
             {"A2026-000001", "04/12/2026", "Françoise Œillet", "20", "-6", "-1,2", "-6", "-7,2", "0"}});
        // Invoice F2026-000001 comes as three rows, one per rate, each repeating the document's
        // totals. Its record takes each row's tva into that rate's column, and 21 + 95 + 36,99 =
        // 152,99 HT.
        TLoadDataSet loaded;
        loaded.LoadDataSet(rows);
        const JournalVentes journal = journal_ventes(loaded);

        QTemporaryDir dir;
        const QString path = dir.filePath("journal.csv");
        // The client name holds a semicolon, which must not split its field when the file is read
        // back.
        ecrire_journal_ventes(path, journal);
        // Rate columns run from the highest rate down. A document without a given rate gets 0,00
        // in that column, and the credit note keeps its minus signs.
        const std::vector<QStringList> expected = {{"Numéro", "Date", "Client", "Total HT", "TVA 20 %",
                                                    "TVA 10 %", "TVA 5,5 %", "Total TTC", "Réglé"},
                                                   {"F2026-000001", "02/12/2026", "Boulangerie; Garçon",
                                                    "152,99", "4,20", "9,50", "2,03", "168,72", "100,00"},
                                                   {"F2026-000002", "03/12/2026", "Françoise Œillet", "6,00",
                                                    "1,20", "0,00", "0,00", "7,20", "0,00"},
                                                   {"A2026-000001", "04/12/2026", "Françoise Œillet", "-6,00",
                                                    "-1,20", "0,00", "0,00", "-7,20", "0,00"}};
        // The file is compared as a spreadsheet parses it, record by record, so quoting is checked
        // through its effect.
        QCOMPARE(csv_records(path), expected);
    }

    void an_empty_period_has_its_titles_alone() {
        MemoryDataSet rows({"numero", "date_emission", "client_nom", "taux_tva", "base", "tva", "total_ht",
                            "total_ttc", "regle"},
                           {});
        TLoadDataSet loaded;
        loaded.LoadDataSet(rows);
        const JournalVentes journal = journal_ventes(loaded);
        // With no rows, no rate column exists: the six titles are those of the other columns, from
        // Numéro to Réglé.
        QCOMPARE(journal.titres.size(), std::size_t(6));
        QVERIFY(journal.lignes.empty());
    }
};

QTEST_APPLESS_MAIN(TestJournalVentes)
#include "test_journal_ventes.moc"
