#pragma once

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <string>

class QAction;
class QMenuBar;
class QLabel;
class TPanel;

// The screens that the "Interventions" item docks, wired at start-up (they belong to later layers).
struct InterventionScreens {
    QWidget* select_contrat = nullptr;
    std::function<void()> init_select_contrat;
    QWidget* list_interventions = nullptr;
    std::function<void()> init_list_interventions;
    QWidget* detail_interventions = nullptr;
};

// The screens of one kind of reference data (clients, sites, …), reached from a menu item: a search panel
// docked on the left, a list and its detail form in the work area.
struct ReferenceScreens {
    QWidget* selection = nullptr;
    QWidget* liste = nullptr;
    QWidget* fiche = nullptr;
    std::function<void()> init; // prepares the search panel and the list
};

// The main window: breadcrumb at the top, selection area on the left, work area on the right, information
// bar at the bottom; the menu chooses what is shown and the breadcrumb repeats its path.
class Tf_gabarit : public QMainWindow {
    Q_OBJECT

public:
    explicit Tf_gabarit(QWidget* parent = nullptr);

    void set_intervention_screens(InterventionScreens screens) { screens_ = std::move(screens); }
    void set_reference_screens(QAction* item, ReferenceScreens screens);
    // Shows on the screens what the signed-in person's role allows: at once if someone is signed in, then at
    // each sign-in.
    void set_role_shown(std::function<void(const std::string& role)> show);

    void FormShow();
    void mnu_item_Click(QAction* sender);
    void choix_item_liste();
    void choix_item_accueil();
    void choix_item_referentiel(const ReferenceScreens& screens);
    void item_contratsClick() {}
    void item_quitterClick();

    TPanel* pnl_ariane;
    TPanel* pnl_info;
    TPanel* pnl_safezone;
    TPanel* pnl_selection;
    QLabel* mmo_titre;
    QLabel* mmo_auteurs;
    QMenuBar* mnu_main;
    QAction* item_accueil;
    QAction* item_contrats;
    QAction* item_clients;
    QAction* item_sites;
    QAction* item_interventions;
    QAction* item_liste_contrats;
    QAction* item_intervenants;
    QAction* item_conseillers;
    QAction* item_installateurs;
    QAction* item_prestations;
    QAction* item_suivi;
    QAction* item_a_planifier;
    QAction* item_planning;
    QAction* item_tableau_bord;
    QAction* item_comptes;
    QAction* item_factures;
    QAction* item_quitter;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Before the work area shows something else: an entry open there with unsaved changes is saved or
    // given up, as the clerk answers. False when the clerk stays on it.
    bool may_leave_work_area();
    QAction* menu_item(QAction* parent_item, const QString& name, const QString& caption);
    // Hides the screens of every kind of reference data but those given.
    void hide_reference_screens(const ReferenceScreens* except = nullptr);
    // Asks the server the signed-in person's role and shows what it allows.
    void show_role();

    QHash<QAction*, QAction*> parent_item_;
    std::function<void(const std::string&)> show_role_;
    InterventionScreens screens_;
    QHash<QAction*, ReferenceScreens> reference_screens_;
    bool permissions_checked_ = false;
};

extern Tf_gabarit* f_gabarit;
