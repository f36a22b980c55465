/*
 * Holds the six global screen sets of reference data and fills them. create_referentiel_forms
 * pairs each set with a static TReferentiel that describes one kind. creer then builds that kind's
 * list, search panel and detail form around the description, and links the list back to its detail
 * form.
 */
#include "referentiels.h"

// Each set's pointers stay null until create_referentiel_forms runs.
TEcransReferentiel ecrans_clients;
TEcransReferentiel ecrans_sites;
TEcransReferentiel ecrans_contrats;
TEcransReferentiel ecrans_conseillers;
TEcransReferentiel ecrans_installateurs;
TEcransReferentiel ecrans_prestations;

namespace {

// The search panel and the detail form take the list in their constructors, so the list is made
// first. The list gets its detail form only afterwards, through set_line_form, once that form
// exists.
void creer(TEcransReferentiel& ecrans, const TReferentiel& ref) {
    ecrans.liste = new Tf_liste_referentiel(ref);
    ecrans.selection = new Tf_select_referentiel(ref, ecrans.liste);
    ecrans.fiche = new Tf_fiche_referentiel(ref, ecrans.liste);
    ecrans.liste->set_line_form(ecrans.fiche);
}

} // namespace

void create_referentiel_forms() {
    // Each kind with the texts of its screens. They live as long as the program, like the forms that read
    // them.
    static const TReferentiel refs[] = {
        {.fiche = &fiche_client,
         .nom = "clients",
         .titre_liste = "Liste des clients",
         .titre_detail = "Détail d'un client",
         .titre_modif = "Modification d'un client",
         .titre_ajout = "Nouveau client",
         .suppression = "du client n°",
         .critere_num = "numéro",
         .critere_nom = "nom",
         .critere_ville = "ville",
         .colonnes = {{"n°", 80},
                      {"nom", 230},
                      {"adresse", 230},
                      {"code postal", 95},
                      {"ville", 150},
                      {"téléphone", 120}}},
        {.fiche = &fiche_site,
         .nom = "sites",
         .titre_liste = "Liste des sites",
         .titre_detail = "Détail d'un site",
         .titre_modif = "Modification d'un site",
         .titre_ajout = "Nouveau site",
         .suppression = "du site n°",
         .critere_num = "numéro",
         .critere_nom = "adresse",
         .critere_ville = "ville",
         .colonnes = {{"n°", 80}, {"adresse", 420}, {"code postal", 100}, {"ville", 280}}},
        {.fiche = &fiche_contrat,
         .nom = "contrats",
         .titre_liste = "Liste des contrats",
         .titre_detail = "Détail d'un contrat",
         .titre_modif = "Modification d'un contrat",
         .titre_ajout = "Nouveau contrat",
         .suppression = "du contrat n°",
         .critere_num = "numéro",
         .critere_nom = "nom du client",
         .critere_ville = "ville du site",
         .colonnes = {{"n°", 70},
                      {"libellé", 270},
                      {"nom du client", 165},
                      {"ville du site", 150},
                      {"installateur", 90},
                      {"début", 90},
                      {"fin", 90}}},
        {.fiche = &fiche_conseiller,
         .nom = "conseillers",
         .titre_liste = "Liste des conseillers",
         .titre_detail = "Détail d'un conseiller",
         .titre_modif = "Modification d'un conseiller",
         .titre_ajout = "Nouveau conseiller",
         .suppression = "du conseiller n°",
         .critere_num = "numéro",
         .critere_nom = "nom",
         .critere_ville = {},
         .colonnes = {{"n°", 90},
                      {"nom", 200},
                      {"prénom", 170},
                      {"téléphone", 140},
                      {"courriel", 240},
                      {"retiré", 70}}},
        {.fiche = &fiche_installateur,
         .nom = "installateurs",
         .titre_liste = "Liste des installateurs",
         .titre_detail = "Détail d'un installateur",
         .titre_modif = "Modification d'un installateur",
         .titre_ajout = "Nouvel installateur",
         .suppression = "de l'installateur n°",
         .critere_num = "numéro",
         .critere_nom = "nom",
         .critere_ville = "ville",
         .colonnes = {{"n°", 90},
                      {"nom", 250},
                      {"adresse", 200},
                      {"code postal", 95},
                      {"ville", 150},
                      {"téléphone", 120}}},
        {.fiche = &fiche_prestation,
         .nom = "prestations",
         .titre_liste = "Catalogue des prestations",
         .titre_detail = "Détail d'une prestation",
         .titre_modif = "Modification d'une prestation",
         .titre_ajout = "Nouvelle prestation",
         .suppression = "de la prestation ",
         .critere_num = "code",
         .critere_nom = "libellé",
         .critere_ville = {},
         .colonnes = {{"code", 90},
                      {"libellé", 400},
                      {"tarif HT", 110, true},
                      {"unité", 90},
                      {"TVA", 150},
                      {"retirée", 90}}},
    };
    // Must be in the same order as refs: index 0 pairs ecrans_clients with the clients
    // description, index 1 ecrans_sites with sites, and so on. The 6 in the loop is the length of
    // both arrays.
    TEcransReferentiel* ecrans[] = {&ecrans_clients,     &ecrans_sites,         &ecrans_contrats,
                                    &ecrans_conseillers, &ecrans_installateurs, &ecrans_prestations};
    for (int i = 0; i < 6; ++i)
        creer(*ecrans[i], refs[i]);
}
