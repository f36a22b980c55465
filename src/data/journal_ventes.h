#pragma once

#include <QString>
#include <string>
#include <vector>

class TLoadDataSet;

// The sales journal of a period as the accountant takes it: one record per invoice or credit note, in the
// order they were issued (credit notes negative): number, date, customer, total before tax, the VAT of each
// rate the period uses (a column per rate, highest first), total with tax, and what was paid of the invoice.
struct JournalVentes {
    std::vector<std::string> titres;
    std::vector<std::vector<std::string>> lignes;
};

// From the rows of sp_facture_journal: one per document and rate, in the application's value texts.
JournalVentes journal_ventes(TLoadDataSet& lignes);

// Written as the lists are exported (see write_csv_file), whole or not at all. Throws FileWriteError.
void ecrire_journal_ventes(const QString& path, const JournalVentes& journal);
