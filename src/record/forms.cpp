/*
 * Builds the program's forms in two steps. create_forms makes the main window and gives it a
 * one-shot event filter. On the window's first paint, that filter queues create_screens, which
 * makes every other form and wires the menu items, the role display and the cross-form signals to
 * them. screens_created is the state that forms_created reports: create_forms resets it, and only
 * the last line of create_screens sets it.
 */
#include "forms.h"

#include "comptes.h"
#include "detail_interventions.h"
#include "early_start.h"
#include "error_report.h"
#include "facture_ajout.h"
#include "facture_list.h"
#include "factures.h"
#include "french.h"
#include "gabarit.h"
#include "list_interventions.h"
#include "list_visites.h"
#include "planifier_visite.h"
#include "planning.h"
#include "referentiels.h"
#include "select_contrat.h"
#include "tableau_bord.h"

#include <QAction>
#include <QEvent>

namespace {

// Set only after every step of create_screens has run, so a create_screens that stops part-way
// leaves it false.
bool screens_created = false;

// Every form but the main window, wired to each other and to the main window's menus.
void create_screens() {
    f_select_contrat = new Tf_select_contrat;
    f_list_interventions = new Tf_list_interventions;
    f_detail_interventions = new Tf_detail_interventions;
    f_facture_list = new Tf_facture_list;
    f_facture_ajout = new Tf_facture_ajout;
    // Closing the invoice entry notifies the invoice list, and a change in the list's lines
    // notifies the intervention form. The lambdas read the globals when the signal fires, not when
    // it is connected.
    on(f_facture_ajout, &Tf_facture_ajout::closed, f_facture_list, [] { f_facture_list->entry_closed(); });
    on(f_facture_list, &Tf_facture_list::lines_changed, f_detail_interventions,
       [] { f_detail_interventions->invoice_changed(); });

    f_gabarit->set_intervention_screens({f_select_contrat, [] { f_select_contrat->Init(); },
                                         f_list_interventions, [] { f_list_interventions->Init(); },
                                         f_detail_interventions});
    f_list_interventions->set_intervention_form(f_detail_interventions);

    on(f_gabarit->item_comptes, &QAction::triggered, f_gabarit, [] { open_comptes(); });

    // Must run before the menus table is used in the loop below: the loop reads each set's
    // selection, liste and fiche, which stay null until this call.
    create_referentiel_forms();
    const std::pair<QAction*, TEcransReferentiel*> menus[] = {
        {f_gabarit->item_clients, &ecrans_clients},
        {f_gabarit->item_sites, &ecrans_sites},
        {f_gabarit->item_liste_contrats, &ecrans_contrats},
        {f_gabarit->item_conseillers, &ecrans_conseillers},
        {f_gabarit->item_installateurs, &ecrans_installateurs},
        {f_gabarit->item_prestations, &ecrans_prestations}};
    f_list_visites = new Tf_list_visites;
    f_select_visites = new Tf_select_visites(f_list_visites);
    // Function-local static, so the pointer handed to f_list_visites stays valid after
    // create_screens returns.
    static TPlanifierVisite planification;
    f_list_visites->set_planification(&planification);
    f_gabarit->set_reference_screens(f_gabarit->item_a_planifier,
                                     {f_select_visites, f_list_visites, nullptr, [] {
                                          f_select_visites->Init();
                                          f_list_visites->Init();
                                      }});
    f_planning = new Tf_planning;
    f_select_planning = new Tf_select_planning(f_planning);
    f_planning->ouvrir_intervention = ouvrir_intervention_planning;
    f_gabarit->set_reference_screens(f_gabarit->item_planning, {f_select_planning, f_planning, nullptr, [] {
                                                                    f_select_planning->Init();
                                                                    f_planning->Init();
                                                                }});
    f_tableau_bord = new Tf_tableau_bord;
    f_select_tableau_bord = new Tf_select_tableau_bord(f_tableau_bord);
    f_gabarit->set_reference_screens(f_gabarit->item_tableau_bord,
                                     {f_select_tableau_bord, f_tableau_bord, nullptr, [] {
                                          f_select_tableau_bord->Init();
                                          f_tableau_bord->Init();
                                      }});

    // Invoices from facturation up; reference data, prices, deleting an intervention from responsable up (see
    // the roles in the README).
    f_gabarit->set_role_shown([](const std::string& role) {
        const bool facturation = role != "saisie";
        f_gabarit->item_factures->setVisible(facturation);
        f_detail_interventions->set_billing_allowed(facturation);
        const bool responsable = role == "responsable" || role == "administrateur";
        f_list_interventions->set_rights(true, responsable);
        for (TEcransReferentiel* ecrans : {&ecrans_clients, &ecrans_sites, &ecrans_contrats,
                                           &ecrans_conseillers, &ecrans_installateurs, &ecrans_prestations})
            ecrans->liste->set_rights(responsable, responsable);
    });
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
    // Last, so forms_created turns true only once every form and connection above exists.
    screens_created = true;
}

// Has the screens made as soon as the main window is first drawn, in a call queued behind that drawing: the
// window shows without waiting for forms that are not on it, and a click on a menu, which comes once the
// window is seen, finds them made.
class AfterFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    // Always returns false, so the paint still reaches the window. The filter removes itself on
    // the first paint, and the queued call makes the screens only after that paint has been
    // handled.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    report_errors(create_screens);
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void create_forms() {
    screens_created = false;
    load_french_texts();
    f_gabarit = new Tf_gabarit;
    // The filter is a child of the window, so it is destroyed with the window.
    f_gabarit->installEventFilter(new AfterFirstPaint(f_gabarit));
    // The main window measures its texts as soon as it is shown.
    wait_for_font_configuration();
}

bool forms_created() {
    return screens_created;
}
