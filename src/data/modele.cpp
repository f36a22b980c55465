#include "modele.h"

#include "errors.h"

Tmodele modele;

void Tmodele::open() {
    auto settings = ConnectionSettings::load();
    if (!settings.password && password_prompt_) settings.password = password_prompt_();
    if (!settings.password)
        throw DatabaseError("Aucun mot de passe de base de données n'est configuré (fichier " +
                            ConnectionSettings::config_path() + " ou variable GESTINTERV_DB_PASSWORD).");
    set_tls(settings.tls_required(), settings.tls_ca);
    set_timeout(settings.timeout);
    bd_open(settings.host, settings.port, settings.database, settings.user, *settings.password,
            settings.protocole, settings.librairie);
}

void Tmodele::close() {
    bd_close();
}

std::string Tmodele::value(const std::string& procedure, const std::string& argument) {
    std::string chaine;
    load(procedure, {argument}, chaine);
    return chaine;
}

Tmodele::TListe Tmodele::intervention_liste_tous() {
    return load("sp_intervention_liste_tous", {});
}

Tmodele::TListe Tmodele::intervention_liste_num(const std::string& id) {
    return load("sp_intervention_liste_num", {id});
}

Tmodele::TListe Tmodele::intervention_liste_contratsite(const std::string& num_contrat) {
    return load("sp_intervention_liste_contratsite", {num_contrat});
}

Tmodele::TListe Tmodele::intervention_liste_periode(const std::string& dt1, const std::string& dt2) {
    return load("sp_intervention_liste_periode", {dt1, dt2});
}

Tmodele::TListe Tmodele::intervention_liste_cl(const std::string& num_cl, const std::string& nom_cl) {
    return load("sp_intervention_liste_cl", {num_cl, nom_cl});
}

Tmodele::TListe Tmodele::intervention_liste_intervenant(const std::string& num_cons,
                                                        const std::string& nom_cons) {
    return load("sp_intervention_liste_intervenant", {num_cons, nom_cons});
}

Tmodele::TFlux Tmodele::intervention_liste_tous_flux() {
    return stream("sp_intervention_liste_tous", {});
}

Tmodele::TFlux Tmodele::intervention_liste_num_flux(const std::string& id) {
    return stream("sp_intervention_liste_num", {id});
}

Tmodele::TFlux Tmodele::intervention_liste_contratsite_flux(const std::string& num_contrat) {
    return stream("sp_intervention_liste_contratsite", {num_contrat});
}

Tmodele::TFlux Tmodele::intervention_liste_periode_flux(const std::string& dt1, const std::string& dt2) {
    return stream("sp_intervention_liste_periode", {dt1, dt2});
}

Tmodele::TFlux Tmodele::intervention_liste_cl_flux(const std::string& num_cl, const std::string& nom_cl) {
    return stream("sp_intervention_liste_cl", {num_cl, nom_cl});
}

Tmodele::TFlux Tmodele::intervention_liste_intervenant_flux(const std::string& num_cons,
                                                            const std::string& nom_cons) {
    return stream("sp_intervention_liste_intervenant", {num_cons, nom_cons});
}

Tmodele::TListe Tmodele::intervention_num(const std::string& num) {
    return load("sp_intervention_num", {num});
}

std::string Tmodele::intervention_installateur(const std::string& num) {
    return value("sp_intervention_installateur", num);
}

std::string Tmodele::intervention_adsite(const std::string& num) {
    return value("sp_intervention_adsite", num);
}

std::string Tmodele::intervention_cl(const std::string& num) {
    return value("sp_intervention_cl", num);
}

std::string Tmodele::intervention_consinterv(const std::string& num) {
    return value("sp_intervention_consinterv", num);
}

Tmodele::TListe Tmodele::intervention_facture(const std::string& num) {
    return load("sp_intervention_facture", {num});
}

Tmodele::TListe Tmodele::intervention_prestation_tous() {
    return load("sp_prestation_tous", {});
}

void Tmodele::intervention_delete(const std::string& num_interv, const std::string& version) {
    exec("sp_intervention_delete", {num_interv, version});
}

void Tmodele::intervention_insert(const std::string& v_num_interv, const std::string& v_num_contrat,
                                  const std::string& v_num_cons, const std::string& v_date_interv,
                                  const std::string& v_heure_arr, const std::string& v_heure_dep,
                                  const std::string& v_objet) {
    exec("sp_intervention_insert",
         {v_num_interv, v_num_contrat, v_num_cons, v_date_interv, v_heure_arr, v_heure_dep, v_objet});
}

void Tmodele::intervention_update(const std::string& v_num_interv, const std::string& v_num_contrat,
                                  const std::string& v_num_cons, const std::string& v_date_interv,
                                  const std::string& v_heure_arr, const std::string& v_heure_dep,
                                  const std::string& v_objet, const std::string& v_version) {
    exec("sp_intervention_update", {v_num_interv, v_num_contrat, v_num_cons, v_date_interv, v_heure_arr,
                                    v_heure_dep, v_objet, v_version});
}

void Tmodele::intervention_facture_delete(const std::string& num_interv) {
    exec("sp_intervention_facture_delete", {num_interv});
}

void Tmodele::intervention_facture_insert(const std::string& num_interv, const std::string& code_prest,
                                          const std::string& qte, const std::string& ligne) {
    exec("sp_intervention_facture_insert", {num_interv, code_prest, qte, ligne});
}

std::string Tmodele::intervention_montant_total(const std::string& num_interv) {
    return value("sp_montant_intervention", num_interv);
}

Tmodele::TListe Tmodele::client_liste(const std::string& num, const std::string& nom,
                                      const std::string& ville) {
    return load("sp_client_liste", {num, nom, ville});
}

Tmodele::TListe Tmodele::client_num(const std::string& num) {
    return load("sp_client_num", {num});
}

void Tmodele::client_insert(const std::vector<std::string>& champs) {
    exec("sp_client_insert", champs);
}

void Tmodele::client_update(const std::vector<std::string>& champs) {
    exec("sp_client_update", champs);
}

void Tmodele::client_delete(const std::string& num) {
    exec("sp_client_delete", {num});
}

Tmodele::TListe Tmodele::site_liste(const std::string& num, const std::string& nom,
                                    const std::string& ville) {
    return load("sp_site_liste", {num, nom, ville});
}

Tmodele::TListe Tmodele::site_num(const std::string& num) {
    return load("sp_site_num", {num});
}

void Tmodele::site_insert(const std::vector<std::string>& champs) {
    exec("sp_site_insert", champs);
}

void Tmodele::site_update(const std::vector<std::string>& champs) {
    exec("sp_site_update", champs);
}

void Tmodele::site_delete(const std::string& num) {
    exec("sp_site_delete", {num});
}

Tmodele::TListe Tmodele::contrat_liste(const std::string& num, const std::string& nom,
                                       const std::string& ville) {
    return load("sp_contrat_liste", {num, nom, ville});
}

Tmodele::TListe Tmodele::contrat_num(const std::string& num) {
    return load("sp_contrat_num", {num});
}

void Tmodele::contrat_insert(const std::vector<std::string>& champs) {
    exec("sp_contrat_insert", champs);
}

void Tmodele::contrat_update(const std::vector<std::string>& champs) {
    exec("sp_contrat_update", champs);
}

void Tmodele::contrat_delete(const std::string& num) {
    exec("sp_contrat_delete", {num});
}

Tmodele::TListe Tmodele::conseiller_liste(const std::string& num, const std::string& nom,
                                          const std::string& ville) {
    return load("sp_conseiller_liste", {num, nom, ville});
}

Tmodele::TListe Tmodele::conseiller_num(const std::string& num) {
    return load("sp_conseiller_num", {num});
}

void Tmodele::conseiller_insert(const std::vector<std::string>& champs) {
    exec("sp_conseiller_insert", champs);
}

void Tmodele::conseiller_update(const std::vector<std::string>& champs) {
    exec("sp_conseiller_update", champs);
}

void Tmodele::conseiller_delete(const std::string& num) {
    exec("sp_conseiller_delete", {num});
}

Tmodele::TListe Tmodele::installateur_liste(const std::string& num, const std::string& nom,
                                            const std::string& ville) {
    return load("sp_installateur_liste", {num, nom, ville});
}

Tmodele::TListe Tmodele::installateur_num(const std::string& num) {
    return load("sp_installateur_num", {num});
}

void Tmodele::installateur_insert(const std::vector<std::string>& champs) {
    exec("sp_installateur_insert", champs);
}

void Tmodele::installateur_update(const std::vector<std::string>& champs) {
    exec("sp_installateur_update", champs);
}

void Tmodele::installateur_delete(const std::string& num) {
    exec("sp_installateur_delete", {num});
}

Tmodele::TListe Tmodele::prestation_liste(const std::string& num, const std::string& nom,
                                          const std::string& ville) {
    return load("sp_prestation_liste", {num, nom, ville});
}

Tmodele::TListe Tmodele::prestation_num(const std::string& num) {
    return load("sp_prestation_num", {num});
}

void Tmodele::prestation_insert(const std::vector<std::string>& champs) {
    exec("sp_prestation_insert", champs);
}

void Tmodele::prestation_update(const std::vector<std::string>& champs) {
    exec("sp_prestation_update", champs);
}

void Tmodele::prestation_delete(const std::string& num) {
    exec("sp_prestation_delete", {num});
}
