/*
 * Builds the sales journal in two passes over the rows. The first pass collects the distinct VAT
 * rates, which become columns. The second starts a record at each new document number and fills in
 * the VAT cell for each row's rate. The cursor is left at the top. ecrire_journal_ventes hands the
 * records to the CSV writer.
 */
#include "journal_ventes.h"

#include "csv_export.h"
#include "load_dataset.h"
#include "tva.h"

#include <algorithm>
#include <map>

namespace {

// An amount as every cell of the journal writes it: two decimals, whatever the server's text dropped.
std::string montant(const std::string& texte) {
    // A text the Montant reader refuses is kept as the server sent it.
    const auto m = Montant::lire(texte);
    return m ? m->texte() : texte;
}

} // namespace

JournalVentes journal_ventes(TLoadDataSet& lignes) {
    // The rates first: each becomes a column.
    std::vector<Taux> taux;
    lignes.Top();
    while (const TRow ligne = lignes.Read())
        if (auto t = Taux::lire(ligne->ObtenirValeur("taux_tva"));
            t && std::ranges::find(taux, *t) == taux.end())
            taux.push_back(*t);
    // Sorted from the highest rate down, the order the column titles and cells follow.
    std::ranges::sort(taux, std::greater<>());

    JournalVentes journal;
    journal.titres = {"Numéro", "Date", "Client", "Total HT"};
    for (const Taux& t : taux)
        journal.titres.push_back("TVA " + t.texte() + " %");
    journal.titres.insert(journal.titres.end(), {"Total TTC", "Réglé"});

    const std::size_t premiere_tva = 4;
    std::string numero;
    lignes.Top();
    while (const TRow ligne = lignes.Read()) {
        // Consecutive rows with the same number make one record, so the rows must come grouped by
        // document.
        if (ligne->ObtenirValeur("numero") != numero) {
            numero = ligne->ObtenirValeur("numero");
            std::vector<std::string> record = {numero, ligne->ObtenirValeur("date_emission"),
                                               ligne->ObtenirValeur("client_nom"),
                                               montant(ligne->ObtenirValeur("total_ht"))};
            // Every rate column starts at a zero amount, so a document without that rate shows
            // zero there.
            record.resize(premiere_tva + taux.size(), Montant().texte());
            record.push_back(montant(ligne->ObtenirValeur("total_ttc")));
            record.push_back(montant(ligne->ObtenirValeur("regle")));
            journal.lignes.push_back(std::move(record));
        }
        const auto t = Taux::lire(ligne->ObtenirValeur("taux_tva"));
        const auto colonne = std::ranges::find(taux, t.value_or(Taux())) - taux.begin();
        journal.lignes.back()[premiere_tva + colonne] = montant(ligne->ObtenirValeur("tva"));
    }
    lignes.Top();
    return journal;
}

void ecrire_journal_ventes(const QString& path, const JournalVentes& journal) {
    // Visits each record as views over its strings and stops as soon as visit returns false.
    const RowWalk walk = [&](const std::function<bool(const std::vector<std::string_view>&)>& visit) {
        for (const auto& ligne : journal.lignes)
            if (!visit(std::vector<std::string_view>(ligne.begin(), ligne.end()))) return false;
        return true;
    };
    write_csv_file(path, journal.titres, static_cast<int>(journal.lignes.size()), walk,
                   [](int, int) { return true; });
}
