/*
 * Turns the server's rows for one issued invoice into a FactureEmise. Header fields are copied as
 * text, while dates, amounts, rates and quantities are parsed; any value that does not parse stops
 * the reading with a DatabaseError. The seller, buyer and site addresses share one reader keyed by
 * a column prefix. Both data sets are rewound before and after reading.
 */
#include "facture_lue.h"

#include "date_saisie.h"
#include "errors.h"
#include "load_dataset.h"
#include "regional_settings.h"

namespace {

// A value the server sent in the shape it always has; anything else is a fault worth stopping for, never an
// invoice printed with a wrong amount.
template <typename T> T lu(std::optional<T> valeur, std::string_view champ) {
    // Nothing falls back to a default here, unlike totaux_des_lignes for an invoice being typed.
    if (!valeur)
        throw DatabaseError("Valeur illisible dans la facture lue du serveur : " + std::string(champ) + ".");
    return *valeur;
}

QDate date_lue(const TTableauAssociatif& ligne, std::string_view champ) {
    // Dates come in the regional short date form, so they are read by the same parser as a typed
    // date.
    return lu(lire_date_saisie(QString::fromStdString(ligne.ObtenirValeur(champ)),
                               QString::fromStdString(regional().short_date_format)),
              champ);
}

Montant montant_lu(const TTableauAssociatif& ligne, std::string_view champ) {
    return lu(Montant::lire(ligne.ObtenirValeur(champ)), champ);
}

Adresse adresse_lue(const TTableauAssociatif& ligne, const std::string& prefixe) {
    Adresse adresse;
    // An empty street adds no line, so an address without one has an empty list of lines.
    if (std::string rue = ligne.ObtenirValeur(prefixe + "adresse"); !rue.empty())
        adresse.lignes.push_back(rue);
    adresse.code_postal = ligne.ObtenirValeur(prefixe + "cp");
    adresse.ville = ligne.ObtenirValeur(prefixe + "ville");
    return adresse;
}

std::string conditions(const FactureEmise& f, const std::string& delai) {
    if (f.avoir()) return "Remboursement à réception";
    // A credit note is refunded on receipt whatever the delay; for an invoice, "0" gives "Paiement
    // à réception" and "30" gives "Paiement à 30 jours".
    return delai == "0" ? "Paiement à réception" : "Paiement à " + delai + " jours";
}

} // namespace

FactureEmise facture_lue(TLoadDataSet& fiche, TLoadDataSet& lignes) {
    fiche.Top();
    const TRow entete = fiche.Read();
    // Only the first row of fiche is read; having none means there is no such document.
    if (!entete) throw DatabaseError("Facture inconnue.");
    const TTableauAssociatif& e = *entete;

    FactureEmise f;
    f.type = e.ObtenirValeur("nature") == "avoir" ? TypeFacture::avoir : TypeFacture::facture;
    f.numero = e.ObtenirValeur("numero");
    f.facture_corrigee = e.ObtenirValeur("facture_corrigee");
    f.date_emission = date_lue(e, "date_emission");
    f.date_echeance = date_lue(e, "date_echeance");
    f.conditions_paiement = conditions(f, e.ObtenirValeur("delai_paiement"));

    Vendeur& v = f.vendeur;
    v.raison_sociale = e.ObtenirValeur("vendeur_raison");
    v.forme_juridique = e.ObtenirValeur("vendeur_forme");
    v.adresse = adresse_lue(e, "vendeur_");
    v.siret = e.ObtenirValeur("vendeur_siret");
    v.rcs_ville = e.ObtenirValeur("vendeur_rcs_ville");
    v.capital = montant_lu(e, "vendeur_capital");
    v.tva_intracom = e.ObtenirValeur("vendeur_tva");
    v.taux_penalites = lu(Taux::lire(e.ObtenirValeur("taux_penalites")), "taux_penalites");
    v.indemnite_recouvrement = montant_lu(e, "indemnite");

    f.acheteur.nom = e.ObtenirValeur("client_nom");
    f.acheteur.adresse = adresse_lue(e, "client_");
    f.acheteur.tva_intracom = e.ObtenirValeur("client_tva");
    f.acheteur.siren = e.ObtenirValeur("client_siren");
    f.site = adresse_lue(e, "site_");

    lignes.Top();
    while (const TRow ligne = lignes.Read()) {
        const TTableauAssociatif& l = *ligne;
        // A line is kept only whole: one unreadable quantity, price, rate or amount throws, and no
        // invoice is built.
        f.lignes.push_back({l.ObtenirValeur("code"), l.ObtenirValeur("désignation"), l.ObtenirValeur("unité"),
                            lu(Quantite::lire(l.ObtenirValeur("qté")), "qté"), montant_lu(l, "tarif"),
                            lu(Taux::lire(l.ObtenirValeur("tva")), "tva"), montant_lu(l, "montant")});
    }
    // Left at its first row, so the data set can be read again from the start.
    lignes.Top();
    f.totaux = calculer_tva(f.lignes);
    return f;
}
