/*
 * Shows the invoice lines of the intervention open in the detail form, with the TTC total beside
 * the title and the per-rate breakdown under the grid. The line buttons hide themselves and hand
 * the work to f_facture_ajout (add, modif, Delete), and entry_closed shows them again. affi_totaux
 * recomputes the totals from the lines held in the list's flux, and affi_total also emits
 * lines_changed. Init must run before each display: it styles the panels, clears both totals and
 * uses affi to decide whether lines may be touched. The Delete key on the grid is caught by the
 * event filter and asks for confirmation first.
 */
#include "facture_list.h"

#include "controls.h"
#include "error_report.h"
#include "facture_ajout.h"
#include "facture_totaux.h"
#include "feuille_style.h"
#include "ligne_facture.h"
#include "messages.h"
#include "montant.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// Null until the form is created; every use below dereferences it without a check.
Tf_facture_list* f_facture_list = nullptr;

namespace {

// Two lines under the invoice's lines: per rate the base and the VAT, then the totals HT, TVA and TTC.
QString detail_affiche(const TotauxTva& totaux) {
    // Lines flagged as totals go to the second row and every other line (one per rate) to the
    // first, each written as "libelle : montant".
    QStringList taux, totals;
    for (const LigneTotal& ligne : lignes_des_totaux(totaux))
        (ligne.total ? totals : taux) << QString::fromStdString(ligne.libelle + " : " + ligne.montant);
    // Items in a row are separated by six spaces. With no rate line there is no newline, so the
    // totals stand alone on the first row.
    return taux.join("      ") + (taux.isEmpty() ? "" : "\n") + totals.join("      ");
}

} // namespace

Tf_facture_list::Tf_facture_list(QWidget* parent) : Tf_liste("f_facture_list", parent) {
    resize(650, 300);
    lbl_titre = new QLabel("Prestations effectuées :", pnl_titre);
    lbl_titre->setObjectName("lbl_titre");
    lbl_facture_total = new QLabel(pnl_titre);
    lbl_facture_total->setObjectName("lbl_facture_total");
    lbl_facture_total->setMinimumWidth(160);
    lbl_facture_total->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Under the lines, what the invoice adds up to per rate and in all.
    lbl_facture_tva = new QLabel(pnl_affi);
    lbl_facture_tva->setObjectName("lbl_facture_tva");
    lbl_facture_tva->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lbl_facture_tva->setWordWrap(true);
    lbl_facture_tva->setContentsMargins(8, 4, 8, 4);
    // The static_cast relies on pnl_affi's layout being a QVBoxLayout.
    static_cast<QVBoxLayout*>(pnl_affi->layout())->addWidget(lbl_facture_tva);
    auto* title = new QHBoxLayout(pnl_titre);
    title->setContentsMargins(8, 0, 0, 0);
    title->setSpacing(8);
    title->addWidget(lbl_titre);
    title->addWidget(lbl_facture_total);
    title->addStretch(1);

    // One entry per grid column, in the order of the columns. The widths are the designed minimums
    // that affi_page keeps.
    const struct {
        std::string_view title;
        int width;
        Qt::Alignment alignment;
    } columns[] = {{ligne_facture::code, 75, Qt::AlignLeft},
                   {ligne_facture::designation, 250, Qt::AlignLeft},
                   {ligne_facture::tarif, 75, Qt::AlignRight},
                   {ligne_facture::qte, 50, Qt::AlignRight},
                   {ligne_facture::type, 50, Qt::AlignLeft},
                   {"montant HT", 89, Qt::AlignRight},
                   {"TVA", 40, Qt::AlignRight}};
    // The loop runs colonnes times, so the table must have at least colonnes entries. It has 7,
    // matching colonnes.
    for (int c = 0; c < colonnes; ++c) {
        sg_liste->setColumn(c, QString::fromUtf8(columns[c].title), columns[c].width, columns[c].alignment);
        widths_[c] = columns[c].width;
    }

    // The filter sees the grid's key presses before the grid does, so Suppr can be caught in
    // eventFilter.
    sg_liste->installEventFilter(this);
}

void Tf_facture_list::open_line() {
    // The buttons are hidden both when the invoice is only read and while an entry is already
    // open, so either case makes Enter or a double-click do nothing.
    if (pnl_btn_ligne->isVisible()) btn_line_editClick();
}

bool Tf_facture_list::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sg_liste && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && pnl_btn_ligne->isVisible()) {
        // Errors raised while removing are handed to report_errors and do not escape the event
        // loop.
        report_errors([this] { delete_key(); });
        // Returning true consumes the key, so the grid does not also act on it.
        return true;
    }
    return Tf_liste::eventFilter(watched, event);
}

void Tf_facture_list::delete_key() {
    // With no line selected nothing happens and no question is asked.
    const auto ligne = selected_row();
    if (!ligne) return;
    const auto answer = messages().MessageDlg(
        "Demande de confirmation",
        QString::fromStdString("Retirer de la facture la ligne " + ligne->ObtenirValeur(ligne_facture::code) +
                               " – " + ligne->ObtenirValeur(ligne_facture::designation) + " ?"),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // The removal goes through the same path as the delete button.
    if (answer == QMessageBox::Yes) btn_line_deleteClick();
}

void Tf_facture_list::Init(bool affi) {
    ::style.panel_travail(pnl_titre);
    ::style.panel_travail(pnl_btn);
    ::style.panel_travail(pnl_affi);
    ::style.label_titre(lbl_facture_total);
    ::style.grille(sg_liste);
    // Column 2 is the tarif column. Its right alignment is set again after the grid style is
    // applied.
    sg_liste->setColumnAlignment(2, Qt::AlignRight);
    lbl_facture_total->clear();
    lbl_facture_tva->clear();
    // Every line of a long invoice stays reachable: the page bar is there as in every list.
    pnl_btn_page->show();
    btn_line_detail->hide();
    // The invoice leaves the application on the intervention's sheet, printed or as a PDF.
    btn_exporter->hide();
    btn_line_edit->show();
    // When affi is true the line buttons stay hidden, which also disables open_line and the Suppr
    // key.
    pnl_btn_ligne->setVisible(!affi);
    // Hides an entry left open from an earlier display. The null check covers the entry form not
    // yet being created.
    if (f_facture_ajout) f_facture_ajout->hide();
}

void Tf_facture_list::affi_data(std::shared_ptr<TLoadDataSet> lignes) {
    if (lignes) {
        // The numbers are rewritten in the rows before the base class draws them. A null set of
        // rows is passed on untouched.
        montants_a_deux_decimales(*lignes, {ligne_facture::tarif, ligne_facture::montant});
        taux_lisibles(*lignes, ligne_facture::tva);
    }
    Tf_liste::affi_data(std::move(lignes));
}

void Tf_facture_list::affi_page() {
    Tf_liste::affi_page();
    // The designed widths, wider where a cell needs it.
    sg_liste->resizeColumnsToContents();
    for (int c = 0; c < colonnes; ++c)
        sg_liste->setColumnWidth(c, std::max(sg_liste->columnWidth(c), widths_[c]));
}

void Tf_facture_list::affi_totaux() {
    const auto& lignes = flux();
    // With no rows loaded, the totals are default-constructed ones.
    const TotauxTva totaux = lignes ? totaux_des_lignes(*lignes) : TotauxTva{};
    lbl_facture_total->setText(QString::fromStdString("  " + totaux.ttc.texte() + " € TTC"));
    lbl_facture_tva->setText(detail_affiche(totaux));
}

void Tf_facture_list::affi_total() {
    // The display is the same as affi_totaux. The signal is kept for actual changes, so the first
    // display of an invoice does not report one.
    affi_totaux();
    emit lines_changed();
}

void Tf_facture_list::btn_line_addClick() {
    // The buttons stay hidden until entry_closed shows them again.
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
    // Unlike add and edit, the panel is not hidden: the removal is immediate.
    f_facture_ajout->Delete();
}
