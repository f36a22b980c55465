/*
 * Both functions reuse the single intervention form f_detail_interventions. Each one docks it in
 * the main window's work area, puts it in add or edit mode and returns it to the caller.
 */
#include "planifier_visite.h"

#include "controls.h"
#include "detail_interventions.h"
#include "docking.h"
#include "gabarit.h"

#include <QLineEdit>
#include <QPlainTextEdit>

QWidget* TPlanifierVisite::planifier(const TVisiteAPlanifier& visite) {
    auto* form = f_detail_interventions;
    dock(form, f_gabarit->pnl_safezone);
    form->add();
    form->edt_numcontratsite->setText(QString::fromStdString(visite.num_contrat));
    form->affi_contratsite(visite.num_contrat);
    // An empty num_cons leaves the advisor fields as add() set them.
    if (!visite.num_cons.empty()) {
        form->edt_numconseiller->setText(QString::fromStdString(visite.num_cons));
        form->affi_conseiller(visite.num_cons);
    }
    form->mmo_type->setPlainText(QString::fromStdString(visite.type));
    form->edt_dt->setDate(visite.date);
    return form;
}

QWidget* ouvrir_intervention_planning(const std::string& num_interv) {
    auto* form = f_detail_interventions;
    dock(form, f_gabarit->pnl_safezone);
    form->edit(num_interv);
    return form;
}
