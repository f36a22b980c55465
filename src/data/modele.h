#pragma once

#include "connection_settings.h"
#include "mysql_connector.h"
#include "row_stream.h"

#include <functional>
#include <optional>

// The catalogue of the application's business operations: one method per stored procedure, each a thin call
// of the connector with the procedure's name and the method's arguments in order.
class Tmodele : public TMySQL {
public:
    using TListe = std::unique_ptr<TLoadDataSet>;
    // Asked for the password when the configuration has none; nullopt when the user gives up.
    using PasswordPrompt = std::function<std::optional<std::string>()>;

    void set_password_prompt(PasswordPrompt prompt) { password_prompt_ = std::move(prompt); }

    void open();
    void close();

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
    // server refuses when another workstation has saved it since (error intervention_changed_elsewhere or
    // intervention_deleted_elsewhere) and writes nothing.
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

    // Reference data: clients, sites, contracts, advisors, installers and services. Each kind has its search
    // (number, name, town: what it has of them), its record by number, its insert and update (the record's
    // fields in order, the number first) and its deletion.
    TListe client_liste(const std::string& num, const std::string& nom, const std::string& ville);
    TListe client_num(const std::string& num);
    void client_insert(const std::vector<std::string>& champs);
    void client_update(const std::vector<std::string>& champs);
    void client_delete(const std::string& num);
    TListe site_liste(const std::string& num, const std::string& nom, const std::string& ville);
    TListe site_num(const std::string& num);
    void site_insert(const std::vector<std::string>& champs);
    void site_update(const std::vector<std::string>& champs);
    void site_delete(const std::string& num);
    TListe contrat_liste(const std::string& num, const std::string& nom, const std::string& ville);
    TListe contrat_num(const std::string& num);
    void contrat_insert(const std::vector<std::string>& champs);
    void contrat_update(const std::vector<std::string>& champs);
    void contrat_delete(const std::string& num);
    TListe conseiller_liste(const std::string& num, const std::string& nom, const std::string& ville);
    TListe conseiller_num(const std::string& num);
    void conseiller_insert(const std::vector<std::string>& champs);
    void conseiller_update(const std::vector<std::string>& champs);
    void conseiller_delete(const std::string& num);
    TListe installateur_liste(const std::string& num, const std::string& nom, const std::string& ville);
    TListe installateur_num(const std::string& num);
    void installateur_insert(const std::vector<std::string>& champs);
    void installateur_update(const std::vector<std::string>& champs);
    void installateur_delete(const std::string& num);
    TListe prestation_liste(const std::string& num, const std::string& nom, const std::string& ville);
    TListe prestation_num(const std::string& num);
    void prestation_insert(const std::vector<std::string>& champs);
    void prestation_update(const std::vector<std::string>& champs);
    void prestation_delete(const std::string& num);

private:
    std::string value(const std::string& procedure, const std::string& argument);

    PasswordPrompt password_prompt_;
};

extern Tmodele modele;
