#include "list_interventions.h"

#include "controls.h"
#include "error_report.h"
#include "feuille_style.h"

#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QSpinBox>

Tf_list_interventions* f_list_interventions = nullptr;

Tf_list_interventions::Tf_list_interventions(QWidget* parent) : Tf_liste("f_list_interventions", parent) {
    resize(926, 702);
    pnl_titre->setCaption("Liste des interventions");
    se_liste = new QSpinBox(pnl_btn_ligne);
    se_liste->setObjectName("se_liste");
    se_liste->setRange(5, 20);
    se_liste->setValue(5);
    se_liste->setGeometry(185, 3, 50, 28);
    lbl_se = new QLabel("lignes/page", pnl_btn_ligne);
    lbl_se->setObjectName("lbl_se");
    lbl_se->setGeometry(249, 10, 80, 21);

    // One title per value shown: the listings give each number beside its name (contract and its site's
    // town, client number and name, advisor number and name).
    const char* titles[] = {"n°",          "le",
                            "contrat",     "ville du site",
                            "client",      "nom du client",
                            "intervenant", "nom de l'intervenant"};
    for (int c = 0; c < 8; ++c)
        sg_liste->setColumn(c, titles[c], 40);
    sg_liste->verticalHeader()->setDefaultSectionSize(30);
    sg_liste->setFont(field_font());

    on(se_liste, &QSpinBox::valueChanged, this, [this] { se_listeChange(); });
}

void Tf_list_interventions::Init() {
    ::style.panel_travail(pnl_titre);
    ::style.panel_travail(pnl_btn);
    ::style.panel_travail(pnl_affi);
    ::style.grille(sg_liste);
    // The last column takes what the others leave, so the list fills the work area.
    sg_liste->horizontalHeader()->setStretchLastSection(true);
    fit_columns();
}

void Tf_list_interventions::affi_page() {
    Tf_liste::affi_page();
    fit_columns();
}

void Tf_list_interventions::fit_columns() {
    // Numbers, dates and names shown whole: each column as wide as its title or its widest cell.
    sg_liste->resizeColumnsToContents();
}

void Tf_list_interventions::showEvent(QShowEvent* event) {
    Tf_liste::showEvent(event);
    if (!event->spontaneous()) report_errors([this] { FormShow(); });
}

void Tf_list_interventions::FormShow() {
    se_liste->setValue(nblignesparpage);
}

void Tf_list_interventions::se_listeChange() {
    if (se_liste->value() != nblignesparpage) set_lines_per_page(se_liste->value());
}

void Tf_list_interventions::btn_line_detailClick() {
    if (selected_number().empty() || !form_) return;
    Tf_liste::btn_line_detailClick();
    form_->show_client_labels();
}

std::vector<std::string> Tf_list_interventions::export_titles() const {
    return {"N° intervention", "Date",   "N° contrat",    "Ville (site)",
            "N° client",       "Client", "N° conseiller", "Conseiller"};
}
