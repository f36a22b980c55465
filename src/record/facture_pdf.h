#pragma once

#include "facture_emise.h"

#include <QString>

class QPagedPaintDevice;

// Paints an issued invoice or credit note on A4 pages of a printer or a PDF writer: the seller's header,
// the customer and the site, the dates and payment terms, the lines (amounts before tax), the VAT per rate,
// the totals, then the mentions the law requires (penalties, recovery indemnity, no discount) and the
// seller's legal identity. A long invoice goes on over more pages, as the intervention sheet does.
bool peindre_facture(QPagedPaintDevice& device, const FactureEmise& facture);

// Writes the invoice's Factur-X file (EN 16931): a PDF/A-3b of its pages with its data embedded as
// factur-x.xml. Whole or not at all: a temporary file replaces the file once complete. Throws
// FileWriteError when the file cannot be written.
void ecrire_facturx(const QString& path, const FactureEmise& facture);
