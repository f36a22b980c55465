/*
 * Fills the printed intervention sheet from the server: the intervention record, the lookups keyed
 * by its contract and advisor, and its invoice lines with their totals per VAT rate. A record that
 * no longer exists throws DatabaseError before anything else is asked.
 */
#include "intervention_sheet.h"

#include "errors.h"
#include "facture_totaux.h"
#include "ligne_facture.h"
#include "load_dataset.h"
#include "modele.h"

FicheIntervention fiche_intervention(const std::string& num_interv) {
    FicheIntervention fiche;
    auto record = modele.intervention_num(num_interv);
    // Read gives null when the query returned no row.
    if (!record->Read())
        throw DatabaseError("L'intervention n°" + num_interv +
                            " n'existe plus : elle a sans doute été supprimée par un autre utilisateur.");
    fiche.num_interv = record->Get("num_interv");
    fiche.date_interv = record->Get("date_interv");
    fiche.heure_arr = record->Get("heure_arr");
    fiche.heure_dep = record->Get("heure_dep");
    fiche.objet = record->Get("objet");
    fiche.num_contrat = record->Get("num_contrat");
    fiche.num_cons = record->Get("num_cons");
    fiche.adresse_site = modele.intervention_adsite(fiche.num_contrat);
    fiche.client = modele.intervention_cl(fiche.num_contrat);
    fiche.installateur = modele.intervention_installateur(fiche.num_contrat);
    fiche.conseiller = modele.intervention_consinterv(fiche.num_cons);
    auto lignes = modele.intervention_facture(num_interv);
    // taux_lisibles runs before the totals and the copy below, so both take the tva column as it
    // leaves it.
    taux_lisibles(*lignes, ligne_facture::tva);
    fiche.totaux = totaux_des_lignes(*lignes);
    // Each row fills LigneFiche in its declared order, so the type column lands in unite.
    while (auto ligne = lignes->Read())
        fiche.lignes.push_back(
            {ligne->ObtenirValeur(ligne_facture::code), ligne->ObtenirValeur(ligne_facture::designation),
             ligne->ObtenirValeur(ligne_facture::tarif), ligne->ObtenirValeur(ligne_facture::qte),
             ligne->ObtenirValeur(ligne_facture::type), ligne->ObtenirValeur(ligne_facture::montant),
             ligne->ObtenirValeur(ligne_facture::tva)});
    return fiche;
}
