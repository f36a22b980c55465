#include "referentiels.h"

#include "modele.h"

TEcransReferentiel ecrans_clients;
TEcransReferentiel ecrans_sites;
TEcransReferentiel ecrans_contrats;
TEcransReferentiel ecrans_conseillers;
TEcransReferentiel ecrans_installateurs;
TEcransReferentiel ecrans_prestations;

namespace {

using G = TChampReferentiel;

// A value of the record with that number, empty when there is none.
std::string valeur(const Tmodele::TListe& fiche, const char* cle) {
    return fiche->Read() ? fiche->Get(cle) : std::string();
}

TChampReferentiel genre(const char* cle, const QString& libelle, G::Genre g, int longueur = 0,
                        bool requis = false) {
    TChampReferentiel c;
    c.cle = cle;
    c.libelle = libelle;
    c.genre = g;
    c.longueur = longueur;
    c.requis = requis;
    return c;
}

TChampReferentiel numero(const char* cle, const QString& libelle = "numéro") {
    return genre(cle, libelle, G::Numero, 20, true);
}

TChampReferentiel texte(const char* cle, const QString& libelle, int longueur, bool requis = false) {
    return genre(cle, libelle, G::Texte, longueur, requis);
}

// The box that retires a record.
TChampReferentiel retrait(const QString& libelle, const QString& case_a_cocher) {
    TChampReferentiel c = genre("retire", libelle, G::Retire);
    c.case_a_cocher = case_a_cocher;
    return c;
}

// The number of another record, with what it designates beside it.
TChampReferentiel renvoi(const char* cle, const QString& libelle, const QString& inconnu,
                         std::function<std::string(const std::string&)> decrire) {
    TChampReferentiel c = numero(cle, libelle);
    c.decrire = std::move(decrire);
    c.inconnu = inconnu;
    return c;
}

TReferentiel clients() {
    TReferentiel r;
    r.nom = "clients";
    r.titre_liste = "Liste des clients";
    r.titre_detail = "Détail d'un client";
    r.titre_modif = "Modification d'un client";
    r.titre_ajout = "Nouveau client";
    r.suppression = "du client n°";
    r.critere_num = "numéro";
    r.critere_nom = "nom";
    r.critere_ville = "ville";
    r.colonnes = {{"n°", 80},          {"nom", 230},   {"adresse", 230},
                  {"code postal", 95}, {"ville", 150}, {"téléphone", 120}};
    r.champs = {numero("num_cl"),
                texte("nom_cl", "nom", 100, true),
                texte("adresse", "adresse", 120),
                genre("cp", "code postal", G::CodePostal, 10),
                texte("ville", "ville", 80),
                genre("tel", "téléphone", G::Telephone, 20),
                genre("email", "courriel", G::Courriel, 120)};
    r.liste = [](auto& n, auto& nom, auto& v) { return modele.client_liste(n, nom, v); };
    r.fiche = [](auto& n) { return modele.client_num(n); };
    r.inserer = [](auto& v) { modele.client_insert(v); };
    r.modifier = [](auto& v) { modele.client_update(v); };
    r.supprimer = [](auto& n) { modele.client_delete(n); };
    return r;
}

TReferentiel sites() {
    TReferentiel r;
    r.nom = "sites";
    r.titre_liste = "Liste des sites";
    r.titre_detail = "Détail d'un site";
    r.titre_modif = "Modification d'un site";
    r.titre_ajout = "Nouveau site";
    r.suppression = "du site n°";
    r.critere_num = "numéro";
    r.critere_nom = "adresse";
    r.critere_ville = "ville";
    r.colonnes = {{"n°", 80}, {"adresse", 420}, {"code postal", 100}, {"ville", 280}};
    r.champs = {numero("num_site"), texte("adresse", "adresse", 120, true),
                genre("cp", "code postal", G::CodePostal, 10), texte("ville", "ville", 80, true)};
    r.liste = [](auto& n, auto& nom, auto& v) { return modele.site_liste(n, nom, v); };
    r.fiche = [](auto& n) { return modele.site_num(n); };
    r.inserer = [](auto& v) { modele.site_insert(v); };
    r.modifier = [](auto& v) { modele.site_update(v); };
    r.supprimer = [](auto& n) { modele.site_delete(n); };
    return r;
}

TReferentiel contrats() {
    TReferentiel r;
    r.nom = "contrats";
    r.titre_liste = "Liste des contrats";
    r.titre_detail = "Détail d'un contrat";
    r.titre_modif = "Modification d'un contrat";
    r.titre_ajout = "Nouveau contrat";
    r.suppression = "du contrat n°";
    r.critere_num = "numéro";
    r.critere_nom = "nom du client";
    r.critere_ville = "ville du site";
    r.colonnes = {
        {"n°", 70},    {"libellé", 270}, {"nom du client", 165}, {"ville du site", 150}, {"installateur", 90},
        {"début", 90}, {"fin", 90}};
    r.champs = {numero("num_contrat"),
                texte("libelle", "libellé", 100),
                renvoi("num_cl", "client", "numéro de client inexistant.",
                       [](const std::string& n) { return valeur(modele.client_num(n), "nom_cl"); }),
                renvoi("num_site", "site", "numéro de site inexistant.",
                       [](const std::string& n) {
                           auto site = modele.site_num(n);
                           if (!site->Read()) return std::string();
                           return site->Get("adresse") + ", " + site->Get("cp") + " " + site->Get("ville");
                       }),
                renvoi("num_inst", "installateur", "numéro d'installateur inexistant.",
                       [](const std::string& n) { return valeur(modele.installateur_num(n), "nom_inst"); }),
                genre("date_debut", "début", G::Date, 0, true),
                genre("date_fin", "fin", G::DateFacultative)};
    r.liste = [](auto& n, auto& nom, auto& v) { return modele.contrat_liste(n, nom, v); };
    r.fiche = [](auto& n) { return modele.contrat_num(n); };
    r.inserer = [](auto& v) { modele.contrat_insert(v); };
    r.modifier = [](auto& v) { modele.contrat_update(v); };
    r.supprimer = [](auto& n) { modele.contrat_delete(n); };
    return r;
}

TReferentiel conseillers() {
    TReferentiel r;
    r.nom = "conseillers";
    r.titre_liste = "Liste des conseillers";
    r.titre_detail = "Détail d'un conseiller";
    r.titre_modif = "Modification d'un conseiller";
    r.titre_ajout = "Nouveau conseiller";
    r.suppression = "du conseiller n°";
    r.critere_num = "numéro";
    r.critere_nom = "nom";
    r.colonnes = {{"n°", 90},         {"nom", 200},      {"prénom", 170},
                  {"téléphone", 140}, {"courriel", 240}, {"retiré", 70}};
    r.champs = {numero("num_cons"),
                texte("nom_cons", "nom", 50, true),
                texte("prenom_cons", "prénom", 50),
                genre("tel", "téléphone", G::Telephone, 20),
                genre("email", "courriel", G::Courriel, 120),
                retrait("retiré", "plus proposé pour une nouvelle intervention")};
    r.liste = [](auto& n, auto& nom, auto& v) { return modele.conseiller_liste(n, nom, v); };
    r.fiche = [](auto& n) { return modele.conseiller_num(n); };
    r.inserer = [](auto& v) { modele.conseiller_insert(v); };
    r.modifier = [](auto& v) { modele.conseiller_update(v); };
    r.supprimer = [](auto& n) { modele.conseiller_delete(n); };
    return r;
}

TReferentiel installateurs() {
    TReferentiel r;
    r.nom = "installateurs";
    r.titre_liste = "Liste des installateurs";
    r.titre_detail = "Détail d'un installateur";
    r.titre_modif = "Modification d'un installateur";
    r.titre_ajout = "Nouvel installateur";
    r.suppression = "de l'installateur n°";
    r.critere_num = "numéro";
    r.critere_nom = "nom";
    r.critere_ville = "ville";
    r.colonnes = {{"n°", 90},          {"nom", 250},   {"adresse", 200},
                  {"code postal", 95}, {"ville", 150}, {"téléphone", 120}};
    r.champs = {numero("num_inst"),
                texte("nom_inst", "nom", 100, true),
                texte("adresse", "adresse", 120),
                genre("cp", "code postal", G::CodePostal, 10),
                texte("ville", "ville", 80),
                genre("tel", "téléphone", G::Telephone, 20)};
    r.liste = [](auto& n, auto& nom, auto& v) { return modele.installateur_liste(n, nom, v); };
    r.fiche = [](auto& n) { return modele.installateur_num(n); };
    r.inserer = [](auto& v) { modele.installateur_insert(v); };
    r.modifier = [](auto& v) { modele.installateur_update(v); };
    r.supprimer = [](auto& n) { modele.installateur_delete(n); };
    return r;
}

TReferentiel prestations() {
    TReferentiel r;
    r.nom = "prestations";
    r.titre_liste = "Catalogue des prestations";
    r.titre_detail = "Détail d'une prestation";
    r.titre_modif = "Modification d'une prestation";
    r.titre_ajout = "Nouvelle prestation";
    r.suppression = "de la prestation ";
    r.critere_num = "code";
    r.critere_nom = "libellé";
    r.colonnes = {{"code", 90}, {"libellé", 450}, {"tarif", 110, true}, {"unité", 90}, {"retirée", 90}};
    r.champs = {numero("code_prest", "code"), texte("libelle", "libellé", 100, true),
                genre("tarif", "tarif (€)", G::Tarif, 0, true), genre("unite", "unité", G::Unite),
                retrait("retirée", "plus proposée à la saisie des factures")};
    r.liste = [](auto& n, auto& nom, auto& v) { return modele.prestation_liste(n, nom, v); };
    r.fiche = [](auto& n) { return modele.prestation_num(n); };
    r.inserer = [](auto& v) { modele.prestation_insert(v); };
    r.modifier = [](auto& v) { modele.prestation_update(v); };
    r.supprimer = [](auto& n) { modele.prestation_delete(n); };
    return r;
}

void creer(TEcransReferentiel& ecrans, const TReferentiel& ref) {
    ecrans.liste = new Tf_liste_referentiel(ref);
    ecrans.selection = new Tf_select_referentiel(ref, ecrans.liste);
    ecrans.fiche = new Tf_fiche_referentiel(ref, ecrans.liste);
    ecrans.liste->set_line_form(ecrans.fiche);
}

} // namespace

void create_referentiel_forms() {
    // The descriptions live as long as the program, like the forms that read them.
    static const TReferentiel refs[] = {clients(),     sites(),         contrats(),
                                        conseillers(), installateurs(), prestations()};
    TEcransReferentiel* ecrans[] = {&ecrans_clients,     &ecrans_sites,         &ecrans_contrats,
                                    &ecrans_conseillers, &ecrans_installateurs, &ecrans_prestations};
    for (int i = 0; i < 6; ++i)
        creer(*ecrans[i], refs[i]);
}
