/*
 * Tmodele turns each business operation into one call of the connector it inherits from TMySQL.
 * load serves procedures that return rows or a single value, stream serves listings read as they
 * arrive, and exec serves writes. The connection opens either through a sign-in callback given
 * beforehand with set_sign_in, or with the account held in ConnectionSettings. sign_in and
 * change_expired_password reload the settings and apply TLS and the timeout before connecting.
 * user_ names the account only once bd_open has returned, and close clears it again.
 * Reference-record methods take their procedure names from a TDescriptionFiche, and issuing an
 * invoice or credit note runs inside a TransactionScope.
 */
#include "modele.h"

#include "errors.h"
#include "facture_lue.h"

// The single instance the header declares extern; its connection and user_ are state shared by the
// whole program.
Tmodele modele;

void Tmodele::open() {
    // A set callback decides alone: it is expected to call sign_in itself, so open returns without
    // reading the settings. A false result, the person giving up, becomes a DatabaseError, so
    // callers never test a return value.
    if (sign_in_) {
        if (!sign_in_()) throw DatabaseError("Connexion abandonnée : personne ne s'est identifié.");
        return;
    }
    // Without a callback the account comes from the settings. A missing password stops here with a
    // message naming both places it can be given, rather than trying to connect without one.
    const auto settings = ConnectionSettings::load();
    if (!settings.password)
        throw DatabaseError("Aucun mot de passe de base de données n'est configuré (fichier " +
                            ConnectionSettings::config_path() + " ou variable GESTINTERV_DB_PASSWORD).");
    sign_in(settings.user, *settings.password);
}

void Tmodele::sign_in(const std::string& user, const std::string& password) {
    // The settings are reloaded on every call, so a changed configuration is seen by the next
    // sign-in. TLS and the timeout are set first because bd_open connects with them.
    const auto settings = ConnectionSettings::load();
    set_tls(settings.tls_required(), settings.tls_ca);
    set_timeout(settings.timeout);
    // user_ is emptied first and filled only after bd_open returns, so if bd_open throws, user()
    // reads empty rather than naming the previous or the refused account.
    user_.clear();
    bd_open(settings.host, settings.port, settings.database, user, password, settings.protocole,
            settings.librairie);
    user_ = user;
}

void Tmodele::change_expired_password(const std::string& user, const std::string& password,
                                      const std::string& new_password) {
    const auto settings = ConnectionSettings::load();
    set_tls(settings.tls_required(), settings.tls_ca);
    set_timeout(settings.timeout);
    // The password change goes through a ServerNodes object built from the same host, port and
    // database as sign_in, with the options just set. It neither opens this object's connection
    // nor changes user_.
    ServerNodes(server_addresses(settings.host, settings.port), settings.database, user, password)
        .change_expired_password(options(), new_password);
}

Tmodele::TListe Tmodele::historique(const std::string& table, const std::string& cle) {
    // Listing methods pass their arguments to the procedure in its declared order and hand back
    // the loaded rows, which the caller reads with Read.
    return load("sp_historique", {table, cle});
}

Tmodele::TListe Tmodele::compte_liste() {
    return load("sp_compte_liste", {});
}

std::string Tmodele::compte_insert(const std::string& nom, const std::string& role) {
    std::string mot_de_passe;
    // The overload of load with a string out-parameter receives the procedure's single value; here
    // it is the generated first password, returned so it can be given to the person.
    load("sp_compte_insert", {nom, role}, mot_de_passe);
    return mot_de_passe;
}

std::string Tmodele::compte_mot_de_passe(const std::string& nom) {
    std::string mot_de_passe;
    load("sp_compte_mot_de_passe", {nom}, mot_de_passe);
    return mot_de_passe;
}

void Tmodele::compte_role(const std::string& nom, const std::string& role) {
    // exec is used for procedures that only write; nothing is returned.
    exec("sp_compte_role", {nom, role});
}

void Tmodele::compte_desactiver(const std::string& nom) {
    exec("sp_compte_desactiver", {nom});
}

std::string Tmodele::role() {
    std::string role;
    load("sp_mon_role", {}, role);
    return role;
}

void Tmodele::close() {
    // The connection is closed before user_ is cleared, and user() reads empty again afterwards,
    // as before signing in.
    bd_close();
    user_.clear();
}

// A helper for procedures taking one argument and returning one value. For example,
// intervention_installateur("42") becomes load("sp_intervention_installateur", {"42"}, chaine) and
// returns chaine.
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
    // Each _flux variant calls the same procedure with the same arguments as its listing above,
    // but through stream, so rows can be shown before the whole result has arrived.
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
    // The version read when the record was opened goes last, after the key, for the server's check
    // against the stored one.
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
    // Takes insert's seven fields in the same order, followed by the version.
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

Tmodele::TFlux Tmodele::visite_a_planifier_flux(const std::string& horizon, const std::string& nom_inst,
                                                const std::string& ville, const std::string& nom_cl) {
    return stream("sp_visite_a_planifier", {horizon, nom_inst, ville, nom_cl});
}

Tmodele::TFlux Tmodele::planning_flux(const std::string& debut, const std::string& fin,
                                      const std::string& num_inst, const std::string& num_cons) {
    return stream("sp_planning", {debut, fin, num_inst, num_cons});
}

void Tmodele::intervention_deplacer(const std::string& num_interv, const std::string& date,
                                    const std::string& heure_arr, const std::string& heure_dep,
                                    const std::string& version) {
    exec("sp_intervention_deplacer", {num_interv, date, heure_arr, heure_dep, version});
}

Tmodele::TFlux Tmodele::tableau_bord_flux(const std::string& debut, const std::string& fin) {
    return stream("sp_tableau_bord", {debut, fin});
}

Tmodele::TListe Tmodele::referentiel_liste(const TDescriptionFiche& sorte, const std::string& num,
                                           const std::string& nom, const std::string& ville) {
    // The procedure names come from the description (procedure("liste"), "num", "insert",
    // "update", "delete"), so one set of methods serves every kind of reference record. The search
    // always passes three criteria, in the order num, nom, ville.
    return load(sorte.procedure("liste"), {num, nom, ville});
}

Tmodele::TListe Tmodele::referentiel_num(const TDescriptionFiche& sorte, const std::string& num) {
    return load(sorte.procedure("num"), {num});
}

void Tmodele::referentiel_insert(const TDescriptionFiche& sorte, const std::vector<std::string>& champs) {
    exec(sorte.procedure("insert"), champs);
}

void Tmodele::referentiel_update(const TDescriptionFiche& sorte, std::vector<std::string> champs,
                                 const std::string& version) {
    // champs is taken by value so the version can be appended without altering the caller's
    // vector; the update procedure reads it after every field.
    champs.push_back(version);
    exec(sorte.procedure("update"), champs);
}

void Tmodele::referentiel_delete(const TDescriptionFiche& sorte, const std::string& num,
                                 const std::string& version) {
    exec(sorte.procedure("delete"), {num, version});
}

std::string Tmodele::referentiel_designation(const TDescriptionFiche& sorte, const std::string& num) {
    auto fiche = referentiel_num(sorte, num);
    // Only the first row is read. No row gives an empty designation rather than an error.
    return fiche->Read() ? sorte.designation(*fiche) : std::string();
}

std::vector<std::pair<std::string, std::string>> Tmodele::referentiel_choix(const TChampFiche& champ) {
    auto valeurs = load(champ.choix, {});
    std::vector<std::pair<std::string, std::string>> choix;
    while (auto valeur = valeurs->Read()) {
        // With a one-column procedure the value doubles as its label. For example, a row ("A")
        // gives ("A", "A"), while a row ("A", "Annuel") gives ("A", "Annuel").
        const std::string libelle =
            valeur->GetCount() > 1 ? valeur->ObtenirValeur(1) : valeur->ObtenirValeur(0);
        choix.emplace_back(valeur->ObtenirValeur(0), libelle);
    }
    return choix;
}

std::string Tmodele::issue(const std::string& procedure, const std::vector<std::string>& arguments) {
    std::string numero;
    // The transaction opens before the load and is committed only after load returns. When load
    // throws, commit is never reached, which is how a refused issue keeps no number.
    TransactionScope transaction(*this);
    load(procedure, arguments, numero);
    transaction.commit();
    return numero;
}

std::string Tmodele::facture_emettre(const std::string& num_interv) {
    return issue("sp_facture_emettre", {num_interv});
}

std::string Tmodele::avoir_emettre(const std::string& facture, const std::string& ligne,
                                   const std::string& qte) {
    return issue("sp_avoir_emettre", {facture, ligne, qte});
}

void Tmodele::paiement_enregistrer(const std::string& facture, const std::string& date,
                                   const std::string& montant, const std::string& mode) {
    exec("sp_paiement_enregistrer", {facture, date, montant, mode});
}

std::string Tmodele::intervention_facturee(const std::string& num_interv) {
    return value("sp_intervention_facturee", num_interv);
}

Tmodele::TListe Tmodele::facture_liste(const std::string& numero, const std::string& client,
                                       const std::string& du, const std::string& au,
                                       const std::string& statut) {
    return load("sp_facture_liste", {numero, client, du, au, statut});
}

Tmodele::TListe Tmodele::facture_retards() {
    return load("sp_facture_retards", {});
}

Tmodele::TListe Tmodele::facture_num(const std::string& numero) {
    return load("sp_facture_num", {numero});
}

Tmodele::TListe Tmodele::facture_lignes(const std::string& numero) {
    return load("sp_facture_lignes", {numero});
}

Tmodele::TListe Tmodele::facture_paiements(const std::string& numero) {
    return load("sp_facture_paiements", {numero});
}

Tmodele::TListe Tmodele::facture_journal(const std::string& du, const std::string& au) {
    return load("sp_facture_journal", {du, au});
}

FactureEmise Tmodele::facture_emise(const std::string& numero) {
    // Both row sets are fully loaded before facture_lue runs; the order in which the two loads
    // happen is unspecified by the language.
    return facture_lue(*facture_num(numero), *facture_lignes(numero));
}

Tmodele::TListe Tmodele::societe_lire() {
    return load("sp_societe_lire", {});
}

void Tmodele::societe_update(std::vector<std::string> champs, const std::string& version) {
    // As in referentiel_update, the version follows every field of the company's row.
    champs.push_back(version);
    exec("sp_societe_update", champs);
}

TJoursFermes Tmodele::jours_fermes() {
    auto societe = societe_lire();
    // Only the first row of the company settings is used. With no row, TJoursFermes::lire receives
    // an empty text.
    const TRow ligne = societe->Read();
    return TJoursFermes::lire(ligne ? ligne->ObtenirValeur("jours_fermes") : std::string());
}
