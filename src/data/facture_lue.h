#pragma once

#include "facture_emise.h"

class TLoadDataSet;

// An issued invoice or credit note as the server keeps it, into what its document and its electronic form
// are made from: `fiche` is the one row of sp_facture_num, `lignes` the rows of sp_facture_lignes, both in
// the application's value texts (regional dates and decimals). The totals are computed again from the lines,
// by the rule the server issued them with. Throws DatabaseError when `fiche` holds no document.
FactureEmise facture_lue(TLoadDataSet& fiche, TLoadDataSet& lignes);
