#include "facture_list.h"

#include "controls.h"
#include "error_report.h"
#include "facture_ajout.h"
#include "feuille_style.h"
#include "ligne_facture.h"
#include "messages.h"
#include "modele.h"
#include "montant.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <algorithm>

Tf_facture_list* f_facture_list = nullptr;

namespace {

QString total_affiche(Montant montant) {
    return QString::fromUtf8("  " + montant.texte() + " €");
}

// A value that is not an amount (an empty cell) counts for nothing.
Montant montant_de(std::string_view texte) {
    return Montant::lire(texte).value_or(Montant());
}

} // namespace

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
        std::string_view title;
        int width;
        Qt::Alignment alignment;
    } columns[] = {
        {ligne_facture::code, 75, Qt::AlignLeft},   {ligne_facture::designation, 250, Qt::AlignLeft},
        {ligne_facture::tarif, 75, Qt::AlignRight}, {ligne_facture::qte, 50, Qt::AlignRight},
        {ligne_facture::type, 50, Qt::AlignLeft},   {ligne_facture::montant, 89, Qt::AlignRight}};
    for (int c = 0; c < 6; ++c) {
        sg_liste->setColumn(c, QString::fromUtf8(columns[c].title), columns[c].width, columns[c].alignment);
        widths_[c] = columns[c].width;
    }

    sg_liste->installEventFilter(this);
}

void Tf_facture_list::open_line() {
    if (pnl_btn_ligne->isVisible()) btn_line_editClick();
}

bool Tf_facture_list::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sg_liste && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && pnl_btn_ligne->isVisible()) {
        report_errors([this] { delete_key(); });
        return true;
    }
    return Tf_liste::eventFilter(watched, event);
}

void Tf_facture_list::delete_key() {
    const auto ligne = selected_row();
    if (!ligne) return;
    const auto answer = messages().MessageDlg(
        "Demande de confirmation",
        QString::fromStdString("Retirer de la facture la ligne " + ligne->ObtenirValeur(ligne_facture::code) +
                               " – " + ligne->ObtenirValeur(ligne_facture::designation) + " ?"),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes) btn_line_deleteClick();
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

void Tf_facture_list::affi_data(std::shared_ptr<TLoadDataSet> lignes) {
    if (lignes) montants_a_deux_decimales(*lignes, {ligne_facture::tarif, ligne_facture::montant});
    Tf_liste::affi_data(std::move(lignes));
}

void Tf_facture_list::affi_page() {
    Tf_liste::affi_page();
    // The designed widths, wider where a cell needs it.
    sg_liste->resizeColumnsToContents();
    for (int c = 0; c < 6; ++c)
        sg_liste->setColumnWidth(c, std::max(sg_liste->columnWidth(c), widths_[c]));
}

void Tf_facture_list::total(const std::string& num_interv) {
    // An unknown intervention has no total: the server answers with an empty text, shown as zero.
    lbl_facture_total->setText(total_affiche(montant_de(modele.intervention_montant_total(num_interv))));
}

void Tf_facture_list::affi_total() {
    Montant somme;
    if (const auto& lignes = flux()) {
        lignes->Top();
        while (auto ligne = lignes->Read())
            somme += montant_de(ligne->ObtenirValeur(ligne_facture::montant));
    }
    lbl_facture_total->setText(total_affiche(somme));
    emit lines_changed();
}

void Tf_facture_list::btn_line_addClick() {
    pnl_btn_ligne->hide();
    f_facture_ajout->add();
}

void Tf_facture_list::btn_line_editClick() {
    pnl_btn_ligne->hide();
    f_facture_ajout->modif();
}

void Tf_facture_list::entry_closed() {
    pnl_btn_ligne->show();
}

void Tf_facture_list::btn_line_deleteClick() {
    f_facture_ajout->Delete();
}
