#include "facture_list.h"

#include "controls.h"
#include "error_report.h"
#include "facture_ajout.h"
#include "feuille_style.h"
#include "modele.h"
#include "regional_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <charconv>
#include <cmath>

Tf_facture_list* f_facture_list = nullptr;

namespace {

QString total_affiche(double montant) {
    return QString::fromUtf8("  " + montant_texte(montant) + " €");
}

} // namespace

std::string montant_texte(double montant) {
    // Rounded to the cent first, so that a sum such as 0.1 + 0.2 is written as the cents it stands for.
    const long long centimes = std::llround(montant * 100);
    const unsigned long long absolu = centimes < 0 ? -static_cast<unsigned long long>(centimes) : centimes;
    char euros[24];
    auto end = std::to_chars(euros, euros + sizeof euros, absolu / 100).ptr;
    std::string texte = centimes < 0 ? "-" : "";
    texte.append(euros, end);
    texte += regional().decimal_separator;
    texte += static_cast<char>('0' + absolu % 100 / 10);
    texte += static_cast<char>('0' + absolu % 10);
    return texte;
}

Tf_facture_list::Tf_facture_list(QWidget* parent) : Tf_liste("f_facture_list", parent) {
    resize(610, 300);
    lbl_titre = new QLabel("Prestations effectuées :", pnl_titre);
    lbl_titre->setObjectName("lbl_titre");
    lbl_facture_total = new QLabel(pnl_titre);
    lbl_facture_total->setObjectName("lbl_facture_total");
    lbl_facture_total->setFixedWidth(160);
    lbl_facture_total->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* title = new QHBoxLayout(pnl_titre);
    title->setContentsMargins(8, 0, 0, 0);
    title->setSpacing(8);
    title->addWidget(lbl_titre);
    title->addWidget(lbl_facture_total);
    title->addStretch(1);

    const struct {
        const char* title;
        int width;
        Qt::Alignment alignment;
    } columns[] = {{"code", 75, Qt::AlignLeft},   {"désignation", 250, Qt::AlignLeft},
                   {"tarif", 75, Qt::AlignRight}, {"qté", 50, Qt::AlignLeft},
                   {"type", 50, Qt::AlignLeft},   {"montant", 89, Qt::AlignLeft}};
    for (int c = 0; c < 6; ++c)
        sg_liste->setColumn(c, columns[c].title, columns[c].width, columns[c].alignment);

    on(btn_line_add, &QToolButton::clicked, this, [this] { btn_line_addClick(); });
    on(btn_line_edit, &QToolButton::clicked, this, [this] { btn_line_editClick(); });
    on(btn_line_delete, &QToolButton::clicked, this, [this] { btn_line_deleteClick(); });
}

void Tf_facture_list::Init(bool affi) {
    ::style.panel_travail(pnl_titre);
    ::style.panel_travail(pnl_btn);
    ::style.panel_travail(pnl_affi);
    ::style.label_titre(lbl_facture_total);
    ::style.grille(sg_liste);
    sg_liste->setColumnAlignment(2, Qt::AlignRight);
    lbl_facture_total->clear();
    // Every line of a long invoice stays reachable: the page bar is there as in every list.
    pnl_btn_page->show();
    btn_line_detail->hide();
    // The invoice leaves the application on the intervention's sheet, printed or as a PDF.
    btn_exporter->hide();
    btn_line_edit->show();
    pnl_btn_ligne->setVisible(!affi);
    if (f_facture_ajout) f_facture_ajout->hide();
}

void Tf_facture_list::total(const std::string& num_interv) {
    // An unknown intervention has no total: the server answers with an empty text, shown as zero.
    lbl_facture_total->setText(total_affiche(Conversion(modele.intervention_montant_total(num_interv))));
}

void Tf_facture_list::affi_total() {
    lbl_facture_total->setText(total_affiche(SumColumn("montant")));
}

void Tf_facture_list::btn_line_addClick() {
    pnl_btn_ligne->hide();
    f_facture_ajout->add();
}

void Tf_facture_list::btn_line_editClick() {
    pnl_btn_ligne->hide();
    f_facture_ajout->modif();
}

void Tf_facture_list::btn_line_deleteClick() {
    f_facture_ajout->Delete();
}
