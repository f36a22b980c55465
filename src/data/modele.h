#pragma once

#include "connection_settings.h"
#include "description_fiche.h"
#include "facture_emise.h"
#include "jours_fermes.h"
#include "mysql_connector.h"
#include "row_stream.h"

#include <functional>
#include <optional>

// The catalogue of the application's business operations: one method per stored procedure of the
// interventions, and the operations of every kind of reference record through its description, each a thin
// call of the connector with the procedure's name and the method's arguments in order.
class Tmodele : public TMySQL {
public:
    using TListe = std::unique_ptr<TLoadDataSet>;
    // Signs a person in: shows the sign-in dialog, which opens the connection with sign_in; false when the
    // person gives up.
    using SignIn = std::function<bool()>;

    void set_sign_in(SignIn sign_in) { sign_in_ = std::move(sign_in); }

    // Through the sign-in when there is one; else with the account of the settings (tools and tests).
    void open();
    void close();
    // The person's own connection: the servers and database of the settings, the person's account.
    void sign_in(const std::string& user, const std::string& password);
    // For a first password (given by the administrator, expired): the person's own in its place.
    void change_expired_password(const std::string& user, const std::string& password,
                                 const std::string& new_password);
    // The changes of one record (its table and key as the history writes them), newest first: when, who,
    // the kind of change, and each changed field "champ : avant → après" on a line of its own.
    TListe historique(const std::string& table, const std::string& cle);
    // The people's accounts (administrateur): the list (nom, role, actif), a new person and a new first
    // password (each returned, to give to the person), another role, a departure.
    TListe compte_liste();
    std::string compte_insert(const std::string& nom, const std::string& role);
    std::string compte_mot_de_passe(const std::string& nom);
    void compte_role(const std::string& nom, const std::string& role);
    void compte_desactiver(const std::string& nom);
    // The account of the open connection, and its role in the application ("" before signing in).
    const std::string& user() const { return user_; }
    std::string role();

    TListe intervention_liste_tous();
    TListe intervention_liste_num(const std::string& id);
    TListe intervention_liste_contratsite(const std::string& num_contrat);
    TListe intervention_liste_periode(const std::string& dt1, const std::string& dt2);
    TListe intervention_liste_cl(const std::string& num_cl, const std::string& nom_cl);
    TListe intervention_liste_intervenant(const std::string& num_cons, const std::string& nom_cons);
    // The same six listings read while they arrive, for the search panel: the list shows the first page at
    // once and the rest as it comes.
    using TFlux = std::unique_ptr<TRowStream>;
    TFlux intervention_liste_tous_flux();
    TFlux intervention_liste_num_flux(const std::string& id);
    TFlux intervention_liste_contratsite_flux(const std::string& num_contrat);
    TFlux intervention_liste_periode_flux(const std::string& dt1, const std::string& dt2);
    TFlux intervention_liste_cl_flux(const std::string& num_cl, const std::string& nom_cl);
    TFlux intervention_liste_intervenant_flux(const std::string& num_cons, const std::string& nom_cons);
    TListe intervention_num(const std::string& num);
    std::string intervention_installateur(const std::string& num);
    std::string intervention_adsite(const std::string& num);
    std::string intervention_cl(const std::string& num);
    std::string intervention_consinterv(const std::string& num);
    TListe intervention_facture(const std::string& num);
    TListe intervention_prestation_tous();
    // `version`: the one read when the intervention was opened (column "version" of intervention_num); the
    // server refuses when another workstation has saved it since (error record_changed_elsewhere or
    // record_deleted_elsewhere) and writes nothing.
    void intervention_delete(const std::string& num_interv, const std::string& version);
    void intervention_insert(const std::string& v_num_interv, const std::string& v_num_contrat,
                             const std::string& v_num_cons, const std::string& v_date_interv,
                             const std::string& v_heure_arr, const std::string& v_heure_dep,
                             const std::string& v_objet);
    void intervention_update(const std::string& v_num_interv, const std::string& v_num_contrat,
                             const std::string& v_num_cons, const std::string& v_date_interv,
                             const std::string& v_heure_arr, const std::string& v_heure_dep,
                             const std::string& v_objet, const std::string& v_version);
    void intervention_facture_delete(const std::string& num_interv);
    // A line carries its quantity; an empty quantity means one. A line already invoiced is written back with
    // its number (`ligne`, from intervention_facture) and keeps the price it was invoiced at; a new line
    // (no number) takes today's catalogue price.
    void intervention_facture_insert(const std::string& num_interv, const std::string& code_prest,
                                     const std::string& qte, const std::string& ligne = {});
    std::string intervention_montant_total(const std::string& num_interv);

    // The contracts whose maintenance visit is due by `horizon` (yyyy-MM-dd, today or later), late ones
    // included, sorted by due date; the criteria (empty: none) are parts of the installer's name, the site's
    // town and the client's name.
    TFlux visite_a_planifier_flux(const std::string& horizon, const std::string& nom_inst,
                                  const std::string& ville, const std::string& nom_cl);
    // The interventions from `debut` to `fin` (yyyy-MM-dd) of one installer's contracts, one advisor, or
    // all (both empty), by date and arrival, each with "conflit" = 1 when its advisor is somewhere else at
    // the same time.
    TFlux planning_flux(const std::string& debut, const std::string& fin, const std::string& num_inst,
                        const std::string& num_cons);
    // Moves an intervention to another day or other hours if it is still at `version` (the one the planning
    // read); refused as the form refuses its save.
    void intervention_deplacer(const std::string& num_interv, const std::string& date,
                               const std::string& heure_arr, const std::string& heure_dep,
                               const std::string& version);

    // The dashboard from `debut` to `fin` (yyyy-MM-dd: a month or a year) against the same period a year
    // before: rows rubrique ("chiffre", "prestation", "conseiller"), rang, libelle, courant, precedent.
    TFlux tableau_bord_flux(const std::string& debut, const std::string& fin);

    // Reference data: clients, sites, contracts, advisors, installers and services, each kind read through
    // its description. The search takes number, name and town (those the kind has); the record by number
    // carries its "version", which an update and a deletion send back: the server refuses when another
    // workstation has saved or deleted the record since (error record_changed_elsewhere or
    // record_deleted_elsewhere) and writes nothing. A refused entry is an error naming its field
    // (DatabaseError::champ).
    TListe referentiel_liste(const TDescriptionFiche& sorte, const std::string& num, const std::string& nom,
                             const std::string& ville);
    TListe referentiel_num(const TDescriptionFiche& sorte, const std::string& num);
    void referentiel_insert(const TDescriptionFiche& sorte, const std::vector<std::string>& champs);
    void referentiel_update(const TDescriptionFiche& sorte, std::vector<std::string> champs,
                            const std::string& version);
    void referentiel_delete(const TDescriptionFiche& sorte, const std::string& num,
                            const std::string& version);
    // What the record with that number is called (TDescriptionFiche::designation); empty when there is none.
    std::string referentiel_designation(const TDescriptionFiche& sorte, const std::string& num);
    // The values a field of kind Choix offers, in order: the value saved, then what the list shows of it
    // (the procedure's second column where it has one, the value itself otherwise).
    std::vector<std::pair<std::string, std::string>> referentiel_choix(const TChampFiche& champ);

    // Billing. Issuing an invoice or a credit note takes its number inside a transaction of its own and
    // returns it; a refusal (nothing to bill, a legal mention missing, more than remains) is a French message
    // and takes no number. `ligne` is a line's number in facture_lignes ("ligne"); an empty line credits all
    // that remains of the invoice, an empty quantity all that remains of the line.
    std::string facture_emettre(const std::string& num_interv);
    std::string avoir_emettre(const std::string& facture, const std::string& ligne, const std::string& qte);
    // A refused entry names its field (DatabaseError::champ): date_paiement, montant, mode.
    void paiement_enregistrer(const std::string& facture, const std::string& date, const std::string& montant,
                              const std::string& mode);
    // The number of the intervention's invoice; empty while it has none.
    std::string intervention_facturee(const std::string& num_interv);
    // Invoices and credit notes, newest first; empty criteria are none. `statut`: à payer, payée
    // partiellement, payée, en retard, avoir.
    TListe facture_liste(const std::string& numero, const std::string& client, const std::string& du,
                         const std::string& au, const std::string& statut);
    TListe facture_retards();
    TListe facture_num(const std::string& numero);
    TListe facture_lignes(const std::string& numero);
    TListe facture_paiements(const std::string& numero);
    // One row per document and VAT rate of the period; credit notes negative.
    TListe facture_journal(const std::string& du, const std::string& au);
    // The issued document as its PDF shows it.
    FactureEmise facture_emise(const std::string& numero);
    // The company's settings (legal mentions, closed days): one row, with its "version", which an update
    // sends back after the fields in the order the procedure takes them.
    TListe societe_lire();
    void societe_update(std::vector<std::string> champs, const std::string& version);
    // The days of the week the office is closed, from that row.
    TJoursFermes jours_fermes();

private:
    std::string value(const std::string& procedure, const std::string& argument);
    std::string issue(const std::string& procedure, const std::vector<std::string>& arguments);

    SignIn sign_in_;
    std::string user_;
};

extern Tmodele modele;
