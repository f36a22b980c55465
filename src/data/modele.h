#pragma once

#include "connection_settings.h"
#include "mysql_connector.h"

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
    // A line carries its quantity; an empty quantity means one.
    void intervention_facture_insert(const std::string& num_interv, const std::string& code_prest,
                                     const std::string& qte);
    std::string intervention_montant_total(const std::string& num_interv);

private:
    std::string value(const std::string& procedure, const std::string& argument);

    PasswordPrompt password_prompt_;
};

extern Tmodele modele;
