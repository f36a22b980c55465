#include "forms.h"

#include "detail_interventions.h"
#include "error_report.h"
#include "facture_ajout.h"
#include "facture_list.h"
#include "factures.h"
#include "french.h"
#include "gabarit.h"
#include "list_interventions.h"
#include "referentiels.h"
#include "select_contrat.h"

void create_forms() {
    load_french_texts();
    f_gabarit = new Tf_gabarit;
    f_select_contrat = new Tf_select_contrat;
    f_list_interventions = new Tf_list_interventions;
    f_detail_interventions = new Tf_detail_interventions;
    f_facture_list = new Tf_facture_list;
    f_facture_ajout = new Tf_facture_ajout;
    on(f_facture_ajout, &Tf_facture_ajout::closed, f_facture_list, [] { f_facture_list->entry_closed(); });
    on(f_facture_list, &Tf_facture_list::lines_changed, f_detail_interventions,
       [] { f_detail_interventions->invoice_changed(); });

    f_gabarit->set_intervention_screens({f_select_contrat, [] { f_select_contrat->Init(); },
                                         f_list_interventions, [] { f_list_interventions->Init(); },
                                         f_detail_interventions});
    f_list_interventions->set_intervention_form(f_detail_interventions);

    create_referentiel_forms();
    const std::pair<QAction*, TEcransReferentiel*> menus[] = {
        {f_gabarit->item_clients, &ecrans_clients},
        {f_gabarit->item_sites, &ecrans_sites},
        {f_gabarit->item_liste_contrats, &ecrans_contrats},
        {f_gabarit->item_conseillers, &ecrans_conseillers},
        {f_gabarit->item_installateurs, &ecrans_installateurs},
        {f_gabarit->item_prestations, &ecrans_prestations}};
    for (auto [item, ecrans] : menus)
        f_gabarit->set_reference_screens(item, {ecrans->selection, ecrans->liste, ecrans->fiche, [ecrans] {
                                                    ecrans->selection->Init();
                                                    ecrans->liste->Init();
                                                }});

    create_factures_forms();
    f_gabarit->set_reference_screens(f_gabarit->item_factures,
                                     {f_select_factures, f_liste_factures, f_mentions_legales, [] {
                                          f_select_factures->Init();
                                          f_liste_factures->Init();
                                      }});
}
