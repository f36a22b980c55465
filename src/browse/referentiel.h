#pragma once

#include "liste.h"
#include "modele.h"

#include <QWidget>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class TPanel;

// The screens of one kind of reference data: the kind as the server keeps it (its procedures and fields,
// read by the model, the list and the form) and the texts its screens show.
struct TReferentiel {
    const TDescriptionFiche* fiche = nullptr;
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
    void add_record_line(const std::string& num);
    void refresh_record_line(const std::string& num);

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
