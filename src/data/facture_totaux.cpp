/*
 * Computes and shows an invoice's VAT from the rows of a data set. Amounts and rates are read
 * under the line keys, the totals come from calculer_tva, and each total is formatted in euros for
 * display.
 */
#include "facture_totaux.h"

#include "ligne_facture.h"
#include "load_dataset.h"

namespace {

std::string euros(Montant m) {
    return m.texte() + " €";
}

} // namespace

TotauxTva totaux_des_lignes(TLoadDataSet& lignes) {
    std::vector<MontantHt> montants;
    lignes.Top();
    // An unreadable amount or rate falls back to the default Montant or Taux instead of stopping
    // the sum.
    while (auto ligne = lignes.Read())
        montants.push_back({Montant::lire(ligne->ObtenirValeur(ligne_facture::montant)).value_or(Montant()),
                            Taux::lire(ligne->ObtenirValeur(ligne_facture::tva)).value_or(Taux())});
    lignes.Top();
    return calculer_tva(montants);
}

void taux_lisibles(TLoadDataSet& lignes, std::string_view cle) {
    lignes.Top();
    // Lines without the key, and rates that do not read, are left as they are.
    while (auto ligne = lignes.Read())
        if (ligne->RechercheElem(cle))
            if (auto taux = Taux::lire(ligne->ObtenirValeur(cle))) ligne->AjoutElement(cle, taux->texte());
    lignes.Top();
}

std::vector<LigneTotal> lignes_des_totaux(const TotauxTva& totaux) {
    std::vector<LigneTotal> lignes;
    for (const BaseTva& base : totaux.par_taux)
        lignes.push_back({"TVA " + base.taux.texte() + " % sur " + euros(base.base), euros(base.tva)});
    lignes.push_back({"Total HT", euros(totaux.ht), true});
    lignes.push_back({"Total TVA", euros(totaux.tva), true});
    lignes.push_back({"Total TTC", euros(totaux.ttc), true});
    return lignes;
}
