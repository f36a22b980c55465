/*
 * Describes each kind of reference record the application edits: its name, which also names its
 * stored procedures, and its fields in the order those procedures take them. For the kinds that
 * others point to, it also says how a record is named. Small builders assemble each TChampFiche,
 * filling only what its genre uses and leaving the rest empty. fiche_contrat points at the client,
 * site and installer descriptions through renvoi, so those are defined first here; only their
 * addresses are kept.
 */
#include "description_fiche.h"

#include "load_dataset.h"

namespace {

using G = TChampFiche;

// Every other builder starts here: a field with no reference, no list procedure, no box text and
// no default.
TChampFiche champ(std::string cle, std::string libelle, G::Genre genre = G::Texte) {
    TChampFiche c;
    c.cle = std::move(cle);
    c.libelle = std::move(libelle);
    c.genre = genre;
    return c;
}

// A record's own number or, through renvoi, another record's; the label defaults to "numéro".
TChampFiche numero(std::string cle, std::string libelle = "numéro") {
    return champ(std::move(cle), std::move(libelle), G::Numero);
}

// The number of a record of another kind, with what it designates shown beside it.
TChampFiche renvoi(std::string cle, std::string libelle, const TDescriptionFiche& sorte) {
    // The description is held by address, so it must outlive the field; every description here is
    // a global.
    TChampFiche c = numero(std::move(cle), std::move(libelle));
    c.renvoi = &sorte;
    return c;
}

// One value of those a procedure lists.
TChampFiche choix(std::string cle, std::string libelle, std::string procedure) {
    TChampFiche c = champ(std::move(cle), std::move(libelle), G::Choix);
    c.choix = std::move(procedure);
    return c;
}

// The box that retires a record.
TChampFiche retrait(std::string libelle, std::string case_a_cocher) {
    // Every retirement box has the key "retire", whatever the kind of record.
    TChampFiche c = champ("retire", std::move(libelle), G::Case);
    c.case_a_cocher = std::move(case_a_cocher);
    return c;
}

// A field that a new record starts filled with a value.
TChampFiche par_defaut(TChampFiche c, std::string defaut) {
    // Takes the field by value and returns it with its default set, so it can wrap any builder's
    // result, as fiche_contrat does.
    c.defaut = std::move(defaut);
    return c;
}

} // namespace

std::string TDescriptionFiche::procedure(std::string_view operation) const {
    // Joins the kind and the operation: sorte "client" with "liste" gives "sp_client_liste".
    return "sp_" + sorte + "_" + std::string(operation);
}

const TDescriptionFiche fiche_client{"client",
                                     {numero("num_cl"), champ("nom_cl", "nom"), champ("adresse", "adresse"),
                                      champ("cp", "code postal", G::TexteCourt), champ("ville", "ville"),
                                      champ("tel", "téléphone", G::TexteCourt), champ("email", "courriel"),
                                      // A business customer's, printed on its invoices.
                                      champ("siren", "SIREN", G::TexteCourt),
                                      champ("tva_intracom", "n° de TVA", G::TexteCourt)},
                                     [](const TLoadDataSet& fiche) { return fiche.Get("nom_cl"); }};

const TDescriptionFiche fiche_site{"site",
                                   {numero("num_site"), champ("adresse", "adresse"),
                                    champ("cp", "code postal", G::TexteCourt), champ("ville", "ville")},
                                   [](const TLoadDataSet& fiche) {
                                       // The street, then the postcode and the town: "adresse, cp
                                       // ville", from the three columns of the record.
                                       return fiche.Get("adresse") + ", " + fiche.Get("cp") + " " +
                                              fiche.Get("ville");
                                   }};

const TDescriptionFiche fiche_installateur{
    "installateur",
    {numero("num_inst"), champ("nom_inst", "nom"), champ("adresse", "adresse"),
     champ("cp", "code postal", G::TexteCourt), champ("ville", "ville"),
     champ("tel", "téléphone", G::TexteCourt)},
    [](const TLoadDataSet& fiche) { return fiche.Get("nom_inst"); }};

const TDescriptionFiche fiche_contrat{
    "contrat",
    {numero("num_contrat"), champ("libelle", "libellé"), renvoi("num_cl", "client", fiche_client),
     renvoi("num_site", "site", fiche_site), renvoi("num_inst", "installateur", fiche_installateur),
     champ("date_debut", "début", G::Date), champ("date_fin", "fin", G::DateFacultative),
     // A yearly visit unless the office says otherwise; emptied, the contract has none.
     par_defaut(champ("periode_entretien", "entretien (mois)", G::TexteCourt), "12"),
     champ("type_entretien", "type de visite")}};

const TDescriptionFiche fiche_conseiller{
    "conseiller",
    {numero("num_cons"), champ("nom_cons", "nom"), champ("prenom_cons", "prénom"),
     champ("tel", "téléphone", G::TexteCourt), champ("email", "courriel"),
     retrait("retiré", "plus proposé pour une nouvelle intervention")}};

// Its unit and its VAT rate are chosen among the values that two procedures list, not typed
// freely.
const TDescriptionFiche fiche_prestation{
    "prestation",
    {numero("code_prest", "code"), champ("libelle", "libellé"), champ("tarif", "tarif HT (€)", G::Tarif),
     choix("unite", "unité", "sp_prestation_unites"), choix("code_tva", "TVA", "sp_prestation_taux_tva"),
     retrait("retirée", "plus proposée à la saisie des factures")}};
