/*
 * Builds a sample invoice and a credit note derived from it, with fixed parties, lines and dates,
 * and with amounts, quantities and rates parsed from text written with a decimal comma. The totals
 * come from calculer_tva over the lines, so anything that changes the lines must compute them
 * again, as avoir_exemple does after keeping two of them.
 */
#pragma once

#include "facture_emise.h"

// An invoice to a business customer, at several rates, as the tests and the benchmark write it.
inline FactureEmise facture_exemple() {
    // Values use a decimal comma as lire parses them; value() takes the parsed result.
    auto montant = [](const char* t) { return Montant::lire(t).value(); };
    auto quantite = [](const char* t) { return Quantite::lire(t).value(); };
    auto taux = [](const char* t) { return Taux::lire(t).value(); };
    FactureEmise f;
    f.numero = "F2026-000123";
    f.date_emission = QDate(2026, 12, 14);
    // Due thirty days after issue, matching the payment terms.
    f.date_echeance = QDate(2027, 1, 13);
    f.conditions_paiement = "Paiement à 30 jours";
    Vendeur& v = f.vendeur;
    v.raison_sociale = "Confort Rhône Maintenance";
    v.forme_juridique = "SARL";
    v.adresse = {{"24 rue Servient"}, "69003", "Lyon", "FR"};
    v.siret = "41234567800017";
    v.rcs_ville = "Lyon";
    v.capital = montant("15000");
    v.tva_intracom = "FR33412345678";
    v.taux_penalites = taux("12,15");
    f.acheteur = {"Boulangerie Garçon SARL",
                  {{"3 place Bellecour", "Bâtiment B"}, "69002", "Lyon", "FR"},
                  "FR47398765432",
                  "398765432"};
    f.site = {{"12 rue de l'Église"}, "69001", "Lyon", "FR"};
    // Each line's amount before tax is quantity times unit price, e.g. 35 × 0,6 = 21 and 1,5 ×
    // 45,5 = 68,25, over rates of 10, 20, 5,5 and 0.
    f.lignes = {
        {"ENT01", "Entretien chaudière gaz", "forfait", quantite("1"), montant("95"), taux("10"),
         montant("95")},
        {"DEP02", "Déplacement", "km", quantite("35"), montant("0,6"), taux("20"), montant("21")},
        {"MO01", "Main-d'œuvre", "h", quantite("1,5"), montant("45,5"), taux("10"), montant("68,25")},
        {"PIE07", "Thermocouple", "u", quantite("3"), montant("12,33"), taux("5,5"), montant("36,99")},
        {"DOC01", "Attestation d'entretien", "u", quantite("1"), montant("0"), taux("0"), montant("0")}};
    f.totaux = calculer_tva(f.lignes);
    return f;
}

// A credit note for part of that invoice, to a private person.
inline FactureEmise avoir_exemple() {
    FactureEmise f = facture_exemple();
    f.type = TypeFacture::avoir;
    f.numero = "A2026-000004";
    f.facture_corrigee = "F2026-000123";
    f.date_emission = QDate(2026, 12, 20);
    f.date_echeance = QDate(2026, 12, 20);
    f.conditions_paiement = "Remboursement à réception";
    f.acheteur = {"Françoise Garçon", {{"8 quai Saint-Vincent"}, "69001", "Lyon", "FR"}, "", ""};
    // Keeps the first two lines; the travel line then becomes 10 × 0,6 = 6.
    f.lignes.resize(2);
    f.lignes[1].quantite = Quantite::lire("10").value();
    f.lignes[1].montant_ht = Montant::lire("6").value();
    f.totaux = calculer_tva(f.lignes);
    return f;
}
