#pragma once

#include "list_visites.h"

// Plans a visit due through the intervention form: a new intervention with the contract, the advisor and the
// type of visit filled in, on the day proposed, docked in the work area; the clerk chooses the hours, adds
// the invoice lines and saves it as any new intervention, with the same checks.
class TPlanifierVisite : public TPlanificationVisite {
public:
    QWidget* planifier(const TVisiteAPlanifier& visite) override;
};

// Opens an intervention of the planning in the intervention form, docked in the work area, to be changed;
// returns the form shown.
QWidget* ouvrir_intervention_planning(const std::string& num_interv);
