#pragma once

#include "montant.h"
#include "tva.h"

#include <QDate>
#include <string>
#include <vector>

// An issued invoice or credit note as it was billed: everything its document and its electronic form show,
// taken once at issue and never read again from the live data. Texts are UTF-8. A credit note's amounts are
// positive, as it shows them: they are what it takes back from the invoice it corrects.

struct Adresse {
    std::vector<std::string> lignes; // street, building…: at most three
    std::string code_postal;
    std::string ville;
    std::string pays = "FR"; // ISO 3166-1 alpha-2
};

// The company that bills, with the mentions the law requires on its invoices.
struct Vendeur {
    std::string raison_sociale;
    std::string forme_juridique; // "SARL", "SAS"…
    Adresse adresse;
    std::string siret;        // 14 digits; its first nine are the SIREN
    std::string rcs_ville;    // the trade register's city: "RCS Lyon"
    Montant capital;          // the share capital
    std::string tva_intracom; // "FR32123456789"
    Taux taux_penalites;      // the late-payment penalty rate, a yearly percentage
    Montant indemnite_recouvrement = Montant::centimes(40'00); // fixed, owed by a business customer
};

struct Acheteur {
    std::string nom;
    Adresse adresse;
    // A business customer's identifiers; both empty for a private person.
    std::string tva_intracom;
    std::string siren;
    bool professionnel() const { return !siren.empty() || !tva_intracom.empty(); }
};

struct LigneFacturee {
    std::string code;
    std::string libelle;
    std::string unite; // h, u, forfait, km
    Quantite quantite;
    Montant prix_unitaire_ht;
    Taux taux;
    Montant montant_ht; // the price times the quantity, rounded once, as the line was billed
};

enum class TypeFacture { facture, avoir };

struct FactureEmise {
    TypeFacture type = TypeFacture::facture;
    std::string numero;           // "F2026-000123", "A2026-000004"
    std::string facture_corrigee; // a credit note's invoice number; empty for an invoice
    QDate date_emission;
    QDate date_echeance;
    std::string conditions_paiement; // "Paiement à 30 jours"
    Vendeur vendeur;
    Acheteur acheteur;
    Adresse site; // where the work was done
    std::vector<LigneFacturee> lignes;
    TotauxTva totaux; // calculer_tva of the lines

    bool avoir() const { return type == TypeFacture::avoir; }
};

// The VAT of the document's lines, for its `totaux`.
TotauxTva calculer_tva(const std::vector<LigneFacturee>& lignes);

// The legal mentions, as the document prints them and its electronic form carries them.
// "SARL au capital de 10000,00 €, RCS Lyon, SIRET 12345678900017".
std::string mention_vendeur(const Vendeur& vendeur);
std::string mention_penalites(const Vendeur& vendeur);
// Owed by a business customer only.
std::string mention_indemnite(const Vendeur& vendeur);
std::string mention_escompte();
