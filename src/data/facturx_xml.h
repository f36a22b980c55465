#pragma once

#include "facture_emise.h"

#include <QByteArray>

// The Cross Industry Invoice (UN/CEFACT, profile EN 16931 of Factur-X) of an issued invoice or credit note:
// the XML embedded in its PDF as factur-x.xml, carrying the same data as the printed document.
QByteArray facturx_xml(const FactureEmise& facture);

// The UN/ECE Recommendation 20 code of a line's unit (h: HUR, km: KMT, forfait: LS); C62 (one) otherwise.
const char* code_unite(const std::string& unite);
