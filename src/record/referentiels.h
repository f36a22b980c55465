#pragma once

#include "fiche_referentiel.h"
#include "referentiel.h"

// The three screens of one kind of reference data: the search panel, the list and the detail form.
struct TEcransReferentiel {
    Tf_select_referentiel* selection = nullptr;
    Tf_liste_referentiel* liste = nullptr;
    Tf_fiche_referentiel* fiche = nullptr;
};

extern TEcransReferentiel ecrans_clients;
extern TEcransReferentiel ecrans_sites;
extern TEcransReferentiel ecrans_contrats;
extern TEcransReferentiel ecrans_conseillers;
extern TEcransReferentiel ecrans_installateurs;
extern TEcransReferentiel ecrans_prestations;

// Creates the screens of every kind of reference data, hidden. Called once by create_forms.
void create_referentiel_forms();
