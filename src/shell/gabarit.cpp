#include "gabarit.h"

#include "controls.h"
#include "docking.h"
#include "editing_form.h"
#include "error_report.h"
#include "errors.h"
#include "feuille_style.h"
#include "messages.h"
#include "modele.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QShowEvent>
#include <QVBoxLayout>

Tf_gabarit* f_gabarit = nullptr;

namespace {

// A welcome text: read-only, never focused, drawn where a text editor would draw it. A label, not an
// editor: it is made at start-up, and an editor's document, layout and scroll bars cost more to make than
// its text costs to draw.
QLabel* welcome_memo(const QString& name, QWidget* parent, const QRect& place, int pixels,
                     const QString& text) {
    auto* memo = new QLabel(text, parent);
    memo->setObjectName(name);
    memo->setTextFormat(Qt::PlainText);
    memo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The margin an editor leaves around its text.
    memo->setContentsMargins(4, 4, 4, 4);
    memo->setEnabled(false);
    memo->setGeometry(place);
    QFont font;
    // Carlito stands in where Candara is not installed: a humanist sans of the same family of
    // designs, with nearly the same widths, so the welcome lines keep their layout.
    font.setFamilies({"Candara", "Carlito"});
    font.setBold(true);
    font.setPixelSize(pixels);
    memo->setFont(font);
    QPalette p = memo->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, Qt::white);
        p.setColor(group, QPalette::WindowText, Qt::black);
    }
    memo->setPalette(p);
    memo->setAutoFillBackground(true);
    return memo;
}

} // namespace

Tf_gabarit::Tf_gabarit(QWidget* parent) : QMainWindow(parent) {
    setObjectName("f_gabarit");
    setWindowTitle("f_gabarit");
    QFont font("Calibri");
    font.setPixelSize(16);
    setFont(font);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color_from_bgr(TFeuille_style::gris_clair));
    setPalette(p);

    auto* client = new QWidget(this);
    auto* rows = flush_layout(new QVBoxLayout(client));
    pnl_ariane = new TPanel("pnl_ariane", client);
    pnl_ariane->setFixedHeight(30);
    pnl_ariane->setCaption(" >Accueil");
    pnl_selection = new TPanel("pnl_selection", client);
    pnl_selection->setFixedWidth(250);
    pnl_safezone = new TPanel("pnl_safezone", client);
    // The work area takes the room of a larger window: the forms there show more lines.
    pnl_safezone->setMinimumWidth(950);
    pnl_info = new TPanel("pnl_info", client);
    pnl_info->setFixedHeight(30);
    auto* areas = flush_layout(new QHBoxLayout);
    areas->addWidget(pnl_selection);
    areas->addWidget(pnl_safezone, 1);
    rows->addWidget(pnl_ariane);
    rows->addLayout(areas, 1);
    rows->addWidget(pnl_info);
    setCentralWidget(client);

    mmo_titre = welcome_memo(
        // Tall enough for its second line whole (the blank lines after it need no room).
        "mmo_titre", pnl_safezone, QRect(110, -22, 744, 230), 43,
        "\nBienvenue sur l'application  de gestion\n des interventions de la société Velmor !   \n" +
            QString(14, ' ') + "\n\n\n\n\n" + QString(48, ' '));
    mmo_auteurs = welcome_memo("mmo_auteurs", pnl_safezone, QRect(518, 683, 432, 32), 18,
                               "Développée par l'équipe GESTINTERV");

    mnu_main = menuBar();
    mnu_main->setObjectName("mnu_main");
    item_accueil = menu_item(nullptr, "item_accueil", "Accueil");
    auto* contrats = mnu_main->addMenu("Contrats");
    item_contrats = contrats->menuAction();
    item_contrats->setObjectName("item_contrats");
    item_clients = menu_item(item_contrats, "item_clients", "Clients");
    item_sites = menu_item(item_contrats, "item_sites", "Sites");
    item_liste_contrats = menu_item(item_contrats, "item_liste_contrats", "Liste des contrats");
    item_interventions = menu_item(item_contrats, "item_interventions", "Interventions");
    auto* intervenants = mnu_main->addMenu("Intervenants");
    item_intervenants = intervenants->menuAction();
    item_intervenants->setObjectName("item_intervenants");
    item_conseillers = menu_item(item_intervenants, "item_conseillers", "Conseillers");
    item_installateurs = menu_item(item_intervenants, "item_installateurs", "Installateurs");
    item_prestations = menu_item(nullptr, "item_prestations", "Prestations");
    auto* suivi = mnu_main->addMenu("Suivi");
    item_suivi = suivi->menuAction();
    item_suivi->setObjectName("item_suivi");
    item_a_planifier = menu_item(item_suivi, "item_a_planifier", "À planifier");
    item_planning = menu_item(item_suivi, "item_planning", "Planning");
    item_tableau_bord = menu_item(item_suivi, "item_tableau_bord", "Tableau de bord");
    // The people's accounts: shown to an administrator only (the server refuses everyone else anyway).
    item_comptes = new QAction("Comptes", this);
    item_comptes->setObjectName("item_comptes");
    item_comptes->setVisible(false);
    mnu_main->addAction(item_comptes);
    item_factures = menu_item(nullptr, "item_factures", "Factures");
    item_quitter = new QAction("Quitter", this);
    item_quitter->setObjectName("item_quitter");
    mnu_main->addAction(item_quitter);
    on(item_quitter, &QAction::triggered, this, [this] { item_quitterClick(); });
    on(contrats, &QMenu::aboutToShow, this, [this] { item_contratsClick(); });
}

QAction* Tf_gabarit::menu_item(QAction* parent_item, const QString& name, const QString& caption) {
    auto* item = new QAction(caption, this);
    item->setObjectName(name);
    if (parent_item)
        parent_item->menu()->addAction(item);
    else
        mnu_main->addAction(item);
    parent_item_.insert(item, parent_item);
    on(item, &QAction::triggered, this, [this, item] { mnu_item_Click(item); });
    return item;
}

void Tf_gabarit::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) report_errors([this] { FormShow(); });
}

void Tf_gabarit::FormShow() {
    ::style.panel_selection(pnl_ariane);
    ::style.panel_defaut(pnl_selection);
    ::style.panel_travail(pnl_safezone);
    ::style.panel_defaut(pnl_info);
    resize(1200, 800);
    // Said once, before connecting: a password file others can read, or a setting that was not read, is
    // worth knowing even when the connection then fails.
    if (!permissions_checked_) {
        permissions_checked_ = true;
        QStringList said;
        for (const auto& warning : ConnectionSettings::warnings(ConnectionSettings::config_path()))
            said << QString::fromStdString(warning);
        if (!said.isEmpty()) messages().ShowMessage(said.join('\n'));
    }
    try {
        modele.open();
    } catch (const DatabaseError& error) {
        throw DatabaseError("Connexion au serveur de base de données impossible.\n" +
                                std::string(error.what()) +
                                "\nVérifiez que le serveur fonctionne, puis relancez l'application.",
                            error.code());
    }
    // At start-up the screens that the role changes are made once the window is drawn, which is when they
    // ask for it (set_role_shown): the window shows without waiting for that call.
    if (show_role_) show_role();
}

void Tf_gabarit::set_role_shown(std::function<void(const std::string& role)> show) {
    show_role_ = std::move(show);
    if (modele.connected()) show_role();
}

void Tf_gabarit::show_role() {
    const std::string role = modele.role();
    item_comptes->setVisible(role == "administrateur");
    show_role_(role);
}

void Tf_gabarit::mnu_item_Click(QAction* sender) {
    if (!may_leave_work_area()) return;
    pnl_selection->show();
    QString caption;
    for (QAction* item = sender; item; item = parent_item_.value(item))
        caption = " >" + item->text() + caption;
    pnl_ariane->setCaption(caption);
    if (sender == item_interventions)
        choix_item_liste();
    else if (sender == item_accueil)
        choix_item_accueil();
    else if (reference_screens_.contains(sender))
        choix_item_referentiel(reference_screens_[sender]);
}

void Tf_gabarit::set_reference_screens(QAction* item, ReferenceScreens screens) {
    reference_screens_.insert(item, std::move(screens));
}

void Tf_gabarit::hide_reference_screens(const ReferenceScreens* except) {
    for (const auto& screens : std::as_const(reference_screens_)) {
        if (except && screens.liste == except->liste) continue;
        for (auto* form : {screens.selection, screens.liste, screens.fiche})
            if (form) form->hide();
    }
}

void Tf_gabarit::choix_item_referentiel(const ReferenceScreens& screens) {
    hide_reference_screens(&screens);
    // Leaving the interventions leaves an intervention being changed, as "Annuler" does.
    for (auto* form : {screens_.select_contrat, screens_.list_interventions, screens_.detail_interventions})
        if (form) form->hide();
    dock(screens.liste, pnl_safezone);
    dock(screens.selection, pnl_selection);
    // The follow-up screens open no record form of their own.
    if (screens.fiche) dock(screens.fiche, pnl_safezone);
    screens.init();
    show_docked(screens.liste);
    show_docked(screens.selection);
}

void Tf_gabarit::choix_item_liste() {
    hide_reference_screens();
    dock(screens_.list_interventions, pnl_safezone);
    screens_.init_list_interventions();
    show_docked(screens_.list_interventions);
    dock(screens_.select_contrat, pnl_selection);
    screens_.init_select_contrat();
    show_docked(screens_.select_contrat);
    dock(screens_.detail_interventions, pnl_safezone);
}

void Tf_gabarit::choix_item_accueil() {
    hide_reference_screens();
    if (screens_.list_interventions) screens_.list_interventions->hide();
    pnl_selection->hide();
}

bool Tf_gabarit::may_leave_work_area() {
    for (auto* form : pnl_safezone->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* entry = dynamic_cast<EditingForm*>(form); entry && form->isVisible() && !may_leave(*entry))
            return false;
    return true;
}

void Tf_gabarit::closeEvent(QCloseEvent* event) {
    bool leave = false;
    report_errors([&] { leave = may_leave_work_area(); });
    if (leave)
        QMainWindow::closeEvent(event);
    else
        event->ignore();
}

void Tf_gabarit::item_quitterClick() {
    if (!may_leave_work_area()) return;
    modele.close();
    close();
}
