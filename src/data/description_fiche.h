#pragma once

#include <string>
#include <string_view>
#include <vector>

class TLoadDataSet;
struct TDescriptionFiche;

// One field of a reference record, in the order in which its procedures take the fields; the first is the
// record's number. What a field accepts is the server's to say: a refused entry comes back named by its key.
struct TChampFiche {
    enum Genre {
        Numero,          // a number typed in capitals: the record's key, or another record's (`renvoi`)
        Texte,           // one line of text, as wide as the form
        TexteCourt,      // one short line: a postcode, a phone number
        Date,            // a date typed whole in the regional short form
        DateFacultative, // the same, or empty
        Tarif,           // an amount in the regional form
        Choix,           // one of the values that the procedure `choix` lists
        Case,            // a box: "1" ticked, "0" not
    };

    std::string cle;     // the column of the record, and the field's name in the server's refusals
    std::string libelle; // the label beside the field
    Genre genre = Texte;
    const TDescriptionFiche* renvoi = nullptr; // Numero of another record: its kind
    std::string choix;                         // Choix: the procedure that lists the values
    std::string case_a_cocher;                 // Case: the text of the box
    std::string defaut;                        // what the field of a new record starts with
};

// One kind of reference record as the server keeps it: its procedures are sp_<sorte>_liste (number, name,
// town), sp_<sorte>_num (number: the record and its "version"), sp_<sorte>_insert (the fields in order),
// sp_<sorte>_update (the fields, then the version read) and sp_<sorte>_delete (number, version read). A new
// kind of record is one more description and its procedures.
struct TDescriptionFiche {
    std::string sorte; // "client"
    std::vector<TChampFiche> champs;
    // What the record is called where another record refers to it (a client's name, a site's address); set
    // for the kinds that others refer to.
    std::string (*designation)(const TLoadDataSet& fiche) = nullptr;

    std::string procedure(std::string_view operation) const;
};

extern const TDescriptionFiche fiche_client;
extern const TDescriptionFiche fiche_site;
extern const TDescriptionFiche fiche_contrat;
extern const TDescriptionFiche fiche_conseiller;
extern const TDescriptionFiche fiche_installateur;
extern const TDescriptionFiche fiche_prestation;
