#pragma once

#include "tva.h"

#include <string>
#include <vector>

class TLoadDataSet;

// The VAT of an invoice's lines as the server gives them or the entry form adds them (ligne_facture's keys:
// "montant" before tax, "tva" its rate). A value that is not an amount or a rate counts for nothing.
TotauxTva totaux_des_lignes(TLoadDataSet& lignes);

// The rate under `cle` of each line written as the invoice shows it ("20", "5,5"), whatever form it came in.
void taux_lisibles(TLoadDataSet& lignes, std::string_view cle);

// One line of what an invoice shows under its lines.
struct LigneTotal {
    std::string libelle; // "TVA 20 % sur 472,50 €", "Total TTC"
    std::string montant; // "94,50 €"
    bool total = false;  // one of the three totals, after the rates
};

// Per rate its base and its VAT, then total HT, total TVA and total TTC, in that order.
std::vector<LigneTotal> lignes_des_totaux(const TotauxTva& totaux);
