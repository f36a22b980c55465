#pragma once

#include "company_settings.h"
#include "intervention_sheet.h"

#include <QString>
#include <functional>

class QPagedPaintDevice;

// Paints the sheet on A4 pages of a printer or a PDF writer: the company's header, the intervention, its
// contract, site, client, installer and advisor, then the invoice. A long invoice goes on over more pages,
// which break between lines, never across one, and repeat the table's titles; the total stays with the last
// line. `progress` hears of each line painted (done, total) and stops the painting by returning false; the
// result is false then.
bool peindre_fiche(QPagedPaintDevice& device, const FicheIntervention& fiche, const CompanySettings& societe,
                   const std::function<bool(int done, int total)>& progress = {});

// Writes the sheet as a PDF file, whole or not at all (a temporary file replaces the file once complete).
// False when `progress` cancelled it; a file that cannot be written throws FileWriteError.
bool ecrire_fiche_pdf(const QString& path, const FicheIntervention& fiche, const CompanySettings& societe,
                      const std::function<bool(int done, int total)>& progress = {});
