/*
 * Builds the list of maintenance visits to plan and its search panel. The panel turns the chosen
 * horizon and the criteria into a call to rechercher(), which keeps them and streams modele's
 * result into the inherited grid through affi_flux. Planning a line builds a TVisiteAPlanifier
 * from the selected row and hands it to the form set with set_planification; the list then watches
 * that form and searches again with the kept criteria once it hides. affi_page adds colour, widths
 * and tooltips on top of the inherited page drawing.
 */
#include "list_visites.h"

#include "controls.h"
#include "error_report.h"
#include "feuille_style.h"
#include "modele.h"
#include "regional_settings.h"
#include "visite_entretien.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

Tf_list_visites* f_list_visites = nullptr;
Tf_select_visites* f_select_visites = nullptr;

namespace {

// The dataset's columns, in the order of sp_visite_a_planifier.
enum Colonne { contrat, echeance, derniere, retard, client, ville, installateur, conseiller, type };

} // namespace

Tf_list_visites::Tf_list_visites(QWidget* parent) : Tf_liste("f_list_visites", parent) {
    resize(926, 702);
    pnl_titre->setCaption("  Visites d'entretien à planifier");
    // One title per Colonne value, in the same order, so that the index c is the column's
    // position.
    const char* titles[] = {"contrat", "échéance",     "dernière visite", "retard",        "client",
                            "ville",   "installateur", "conseiller",      "type de visite"};
    for (int c = 0; c < int(std::size(titles)); ++c)
        sg_liste->setColumn(c, titles[c], 40);
    sg_liste->verticalHeader()->setDefaultSectionSize(30);
    sg_liste->setFont(field_font());
    // A visit is planned as a new intervention; the list itself changes nothing.
    for (auto* button : {btn_line_detail, btn_line_add, btn_line_edit, btn_line_delete})
        button->hide();
    // Placed in the line buttons' panel, where the hidden buttons would have been.
    btn_planifier = new QToolButton(pnl_btn_ligne);
    btn_planifier->setObjectName("btn_planifier");
    btn_planifier->setAutoRaise(true);
    btn_planifier->setFixedHeight(34);
    btn_planifier->setText("Planifier");
    btn_planifier->setToolTip("créer l'intervention de la visite choisie, au jour et aux heures à choisir");
    static_cast<QHBoxLayout*>(pnl_btn_ligne->layout())->addWidget(btn_planifier);
    on(btn_planifier, &QToolButton::clicked, this, [this] { btn_planifierClick(); });
}

void Tf_list_visites::Init() {
    ::style.panel_travail(pnl_titre);
    ::style.panel_travail(pnl_btn);
    ::style.panel_travail(pnl_affi);
    ::style.grille(sg_liste);
}

// Grid rows count from 1 (row 0 holds the titles) for Cells, while item() counts the first data
// row as 0, hence r - 1.
void Tf_list_visites::affi_page() {
    Tf_liste::affi_page();
    // Late visits stand out: the office plans them first.
    for (int r = 1; r < sg_liste->RowCount(); ++r)
        if (!sg_liste->Cells(retard, r).isEmpty())
            if (auto* cell = sg_liste->item(r - 1, retard)) cell->setForeground(Qt::red);
    sg_liste->resizeColumnsToContents();
    // The type, last, takes the room the others leave, shortened if need be: the list never scrolls
    // sideways.
    int autres = 0;
    for (int c = 0; c < type; ++c)
        autres += sg_liste->columnWidth(c);
    sg_liste->setColumnWidth(type, std::max(120, sg_liste->viewport()->width() - autres));
    // Shortened, the type is read whole under the pointer.
    for (int r = 1; r < sg_liste->RowCount(); ++r)
        if (auto* cell = sg_liste->item(r - 1, type)) cell->setToolTip(cell->text());
}

// Fuller titles than the grid's short ones, one per column in the Colonne order.
std::vector<std::string> Tf_list_visites::export_titles() const {
    return {"N° contrat",   "Échéance",     "Dernière visite", "Retard",        "Client",
            "Ville (site)", "Installateur", "N° conseiller",   "Type de visite"};
}

void Tf_list_visites::rechercher(const QDate& horizon, const QString& installateur, const QString& ville,
                                 const QString& client) {
    horizon_ = horizon;
    installateur_ = installateur;
    ville_ = ville;
    client_ = client;
    rechercher_encore();
}

void Tf_list_visites::rechercher_encore() {
    // No search made yet (horizon_ invalid): there is nothing to repeat, which is what eventFilter
    // can ask for before any search.
    if (!horizon_.isValid()) return;
    // The horizon goes to the model as an ISO date (yyyy-MM-dd), whatever the regional format.
    affi_flux(modele.visite_a_planifier_flux(horizon_.toString(Qt::ISODate).toStdString(),
                                             installateur_.toStdString(), ville_.toStdString(),
                                             client_.toStdString()));
}

void Tf_list_visites::btn_planifierClick() {
    const TRow row = selected_row();
    // Nothing to do without a selected line, or before set_planification gave a form.
    if (!row || !form_) return;
    // The due date as the grid shows it, in the regional form.
    const QDate due = QDate::fromString(QString::fromStdString(row->ObtenirValeur(echeance)),
                                        QString::fromStdString(regional().short_date_format));
    const TVisiteAPlanifier visite{row->ObtenirValeur(contrat), row->ObtenirValeur(conseiller),
                                   row->ObtenirValeur(type),
                                   jour_propose(due, QDate::currentDate(), modele.jours_fermes())};
    // The form shown may be the same widget as last time: the filter is installed only once for
    // it.
    QWidget* form = form_->planifier(visite);
    if (form && form != form_shown_) {
        form_shown_ = form;
        form->installEventFilter(this);
    }
}

bool Tf_list_visites::eventFilter(QObject* watched, QEvent* event) {
    // The form closed over the list (saved or given up): a visit planned is no longer due.
    if (watched == form_shown_ && event->type() == QEvent::Hide && isVisible())
        report_errors([this] { rechercher_encore(); });
    return Tf_liste::eventFilter(watched, event);
}

Tf_select_visites::Tf_select_visites(Tf_list_visites* liste, QWidget* parent)
    : TCriteriaPanel("f_select_visites", "Recherche", parent), liste_(liste) {
    // Each item carries its THorizon as int data, turned back into THorizon in
    // btn_rechercherClick.
    cbo_horizon = new QComboBox;
    cbo_horizon->addItem("la fin du mois", int(THorizon::FinDuMois));
    cbo_horizon->addItem("dans 30 jours", int(THorizon::Jours30));
    cbo_horizon->addItem("dans 60 jours", int(THorizon::Jours60));
    cbo_horizon->addItem("dans 90 jours", int(THorizon::Jours90));
    add_field(cbo_horizon, "cbo_horizon", "dues jusqu'à");
    auto critere = [this](const QString& name, const QString& label) {
        auto* edit = new QLineEdit;
        // No length limit on a criterion, beyond the largest int.
        edit->setMaxLength(std::numeric_limits<int>::max());
        add_field(edit, name, label);
        return edit;
    };
    edt_installateur = critere("edt_installateur", "installateur");
    edt_ville = critere("edt_ville", "ville");
    edt_client = critere("edt_client", "client");
    add_text("retard", "Les visites en retard sont toujours listées.");
    btn_rechercher = add_button("btn_rechercher", "Rechercher");

    on(btn_rechercher, &QPushButton::clicked, this, [this] { btn_rechercherClick(); });
}

void Tf_select_visites::Init() {
    style_panel();
}

void Tf_select_visites::btn_rechercherClick() {
    // fin_horizon turns the horizon chosen into a date counted from today, so the same choice
    // gives a later date on a later day.
    const auto horizon = THorizon(cbo_horizon->currentData().toInt());
    liste_->rechercher(fin_horizon(horizon, QDate::currentDate()), edt_installateur->text(),
                       edt_ville->text(), edt_client->text());
}

void Tf_select_visites::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the numeric keypad carries KeypadModifier, so it is masked out: both Enter keys
    // search, but not with Shift, Ctrl or Alt held.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        btn_rechercher->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
