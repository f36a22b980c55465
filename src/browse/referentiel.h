#pragma once

#include "liste.h"
#include "modele.h"

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class TPanel;

// One field of a reference record (a client, a site, a contract, an advisor, an installer, a service), in
// the order in which its procedures take the fields; the first is the record's number.
struct TChampReferentiel {
    enum Genre {
        Numero,          // a number typed in capitals, no blank; the record's key or another record's
        Texte,           // one line of text
        Date,            // a date typed whole in the regional short form
        DateFacultative, // the same, or empty
        Tarif,           // an amount, at least zero
        Unite,           // the unit of a service, picked from a list
        Retire,          // a box: no longer offered for entry
        CodePostal,
        Telephone,
        Courriel,
    };

    std::string cle; // the column of the record
    QString libelle; // the label beside the field
    Genre genre = Texte;
    int longueur = 0; // at most this many characters (texts)
    bool requis = false;
    // A number of another record: what it designates, looked up as it is typed (empty text: nothing).
    std::function<std::string(const std::string&)> decrire;
    QString inconnu;       // the error shown when that number designates nothing
    QString case_a_cocher; // the text of a box
};

// What the screens of one kind of reference data need to know about it.
struct TReferentiel {
    QString nom;         // the kind, in the plural, for object names: "clients"
    QString titre_liste; // "Liste des clients"
    QString titre_detail, titre_modif, titre_ajout;
    QString suppression; // the confirmation of a deletion, the number follows: "…suppression du client n°"

    // The labels of the three search criteria (number, name, town); an empty label: no such criterion.
    QString critere_num, critere_nom, critere_ville;

    struct Colonne {
        QString titre;
        int largeur;
        bool montant = false; // written with two decimals
    };
    std::vector<Colonne> colonnes; // the list's columns, the record's number first

    std::vector<TChampReferentiel> champs;

    std::function<Tmodele::TListe(const std::string& num, const std::string& nom, const std::string& ville)>
        liste;
    std::function<Tmodele::TListe(const std::string& num)> fiche;
    std::function<void(const std::vector<std::string>&)> inserer, modifier;
    std::function<void(const std::string& num)> supprimer;
};

// The records found by the last search, page by page; the line buttons open the detail form (the line form).
class Tf_liste_referentiel : public Tf_liste {
    Q_OBJECT

public:
    Tf_liste_referentiel(const TReferentiel& ref, QWidget* parent = nullptr);

    const TReferentiel& referentiel() const { return ref_; }

    void Init();
    // Rows from the server, amounts written with their two decimals.
    void affi_data(std::shared_ptr<TLoadDataSet> lignes);
    // After a save: the record's row added at the end, or replacing the selected line.
    void ligne_ajoutee(const std::string& num);
    void ligne_modifiee(const std::string& num);

private:
    void montants(TLoadDataSet& lignes) const;

    const TReferentiel& ref_;
};

// The search panel of one kind of reference data: number, name and town (those it has), "Rechercher".
// Nothing filled in lists everything.
class Tf_select_referentiel : public QWidget {
    Q_OBJECT

public:
    Tf_select_referentiel(const TReferentiel& ref, Tf_liste_referentiel* liste, QWidget* parent = nullptr);

    void Init();
    void btn_rechercherClick();

    TPanel* pnl_titre;
    TPanel* pnl_criteres;
    QLabel* lbl_num;
    QLineEdit* edt_num;
    QLabel* lbl_nom;
    QLineEdit* edt_nom;
    QLabel* lbl_ville;
    QLineEdit* edt_ville;
    QPushButton* btn_rechercher;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    const TReferentiel& ref_;
    Tf_liste_referentiel* liste_;
};
