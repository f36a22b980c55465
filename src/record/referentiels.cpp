#include "referentiels.h"

TEcransReferentiel ecrans_clients;
TEcransReferentiel ecrans_sites;
TEcransReferentiel ecrans_contrats;
TEcransReferentiel ecrans_conseillers;
TEcransReferentiel ecrans_installateurs;
TEcransReferentiel ecrans_prestations;

namespace {

TReferentiel clients() {
    TReferentiel r;
    r.fiche = &fiche_client;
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
    return r;
}

TReferentiel sites() {
    TReferentiel r;
    r.fiche = &fiche_site;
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
    return r;
}

TReferentiel contrats() {
    TReferentiel r;
    r.fiche = &fiche_contrat;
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
    return r;
}

TReferentiel conseillers() {
    TReferentiel r;
    r.fiche = &fiche_conseiller;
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
    return r;
}

TReferentiel installateurs() {
    TReferentiel r;
    r.fiche = &fiche_installateur;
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
    return r;
}

TReferentiel prestations() {
    TReferentiel r;
    r.fiche = &fiche_prestation;
    r.nom = "prestations";
    r.titre_liste = "Catalogue des prestations";
    r.titre_detail = "Détail d'une prestation";
    r.titre_modif = "Modification d'une prestation";
    r.titre_ajout = "Nouvelle prestation";
    r.suppression = "de la prestation ";
    r.critere_num = "code";
    r.critere_nom = "libellé";
    r.colonnes = {{"code", 90}, {"libellé", 450}, {"tarif", 110, true}, {"unité", 90}, {"retirée", 90}};
    return r;
}

void creer(TEcransReferentiel& ecrans, const TReferentiel& ref) {
    ecrans.liste = new Tf_liste_referentiel(ref);
    ecrans.selection = new Tf_select_referentiel(ref, ecrans.liste);
    ecrans.fiche = new Tf_fiche_referentiel(ref, ecrans.liste);
    ecrans.liste->set_formulaire(ecrans.fiche);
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
