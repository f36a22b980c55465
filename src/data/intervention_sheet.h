#pragma once

#include "tva.h"

#include <string>
#include <vector>

// One invoice line as the sheet prints it.
struct LigneFiche {
    std::string code, designation, tarif, qte, unite, montant, tva;
};

// What the intervention sheet prints, as value texts (regional number and date forms).
struct FicheIntervention {
    std::string num_interv, date_interv, heure_arr, heure_dep, objet;
    std::string num_contrat, adresse_site, client, installateur;
    // The advisor as the server names them: number and name.
    std::string num_cons, conseiller;
    std::vector<LigneFiche> lignes;
    TotauxTva totaux;
};

// The sheet of an intervention as the server holds it: the record, the lookups of its contract and advisor,
// its invoice lines and their totals per VAT rate.
FicheIntervention fiche_intervention(const std::string& num_interv);
