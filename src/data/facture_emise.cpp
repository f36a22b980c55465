/*
 * Builds what an issued invoice derives from its own data: its VAT totals, and the legal mentions
 * as sentences.
 */
#include "facture_emise.h"

TotauxTva calculer_tva(const std::vector<LigneFacturee>& lignes) {
    std::vector<MontantHt> montants;
    montants.reserve(lignes.size());
    for (const LigneFacturee& ligne : lignes)
        montants.push_back({ligne.montant_ht, ligne.taux});
    return calculer_tva(montants);
}

std::string mention_vendeur(const Vendeur& v) {
    return v.forme_juridique + " au capital de " + v.capital.texte() + " €, RCS " + v.rcs_ville + ", SIRET " +
           v.siret;
}

std::string mention_penalites(const Vendeur& v) {
    return "En cas de retard de paiement, pénalités au taux annuel de " + v.taux_penalites.texte() + " %.";
}

std::string mention_indemnite(const Vendeur& v) {
    return "Indemnité forfaitaire pour frais de recouvrement en cas de retard de paiement : " +
           v.indemnite_recouvrement.texte() + " €.";
}

std::string mention_escompte() {
    return "Pas d'escompte pour paiement anticipé.";
}
