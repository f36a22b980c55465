#pragma once

#include "company_settings.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QPagedPaintDevice;

// One invoice line as the sheet prints it.
struct LigneFiche {
    std::string code, designation, tarif, qte, unite, montant;
};

// What the intervention sheet prints, as value texts (regional number and date forms).
struct FicheIntervention {
    std::string num_interv, date_interv, heure_arr, heure_dep, objet;
    std::string num_contrat, adresse_site, client, installateur;
    std::string num_cons, conseiller;
    std::vector<LigneFiche> lignes;
    std::string total;
};

// The sheet of an intervention as the server holds it: the record, the lookups of its contract and advisor,
// its invoice lines and total.
FicheIntervention fiche_intervention(const std::string& num_interv);

// Paints the sheet on A4 pages of a printer or a PDF writer: the company's header, the intervention, its
// contract, site, client, installer and advisor, then the invoice. A long invoice goes on over more pages,
// which break between lines, never across one, and repeat the table's titles; the total stays with the last
// line. `progress` hears of each line painted (done, total) and stops the painting by returning false; the
// result is false then.
bool peindre_fiche(QPagedPaintDevice& device, const FicheIntervention& fiche, const CompanySettings& societe,
                   const std::function<bool(int done, int total)>& progress = {});

// Writes the sheet as a PDF file, whole or not at all (a temporary file replaces the file once complete).
// False when `progress` cancelled it; a file that cannot be written throws ExportError.
bool ecrire_fiche_pdf(const QString& path, const FicheIntervention& fiche, const CompanySettings& societe,
                      const std::function<bool(int done, int total)>& progress = {});
