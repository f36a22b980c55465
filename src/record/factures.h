#pragma once

#include "liste.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPanel;

// The invoices' search panel: number, customer (number or part of the name), period of issue (typed dates,
// either end open) and state. It also leads to the late invoices, the accountant's exports and the legal
// settings.
class Tf_select_factures : public QWidget {
    Q_OBJECT

public:
    explicit Tf_select_factures(QWidget* parent = nullptr);
    void Init();

    void btn_rechercherClick();
    void btn_retardsClick();
    // The period's sales journal as CSV, and its documents as Factur-X files into a folder.
    void btn_journalClick();
    void btn_exporter_pdfClick();
    void btn_mentionsClick();

    QLineEdit* edt_numero;
    QLineEdit* edt_client;
    QLineEdit* edt_du;
    QLineEdit* edt_au;
    QComboBox* cbx_etat;
    QLabel* lbl_erreur;
    QPushButton* btn_rechercher;
    QPushButton* btn_retards;
    QPushButton* btn_journal;
    QPushButton* btn_exporter_pdf;
    QPushButton* btn_mentions;

private:
    // The period typed, as the server reads dates (aaaa-mm-jj, empty for an open end); nullopt after saying
    // which date is not one.
    std::optional<std::pair<std::string, std::string>> periode();
    // A closed period, for the exports.
    std::optional<std::pair<QDate, QDate>> periode_fermee();
};

// The invoices and credit notes found, with what each has been paid and what is still due; on the selected
// one: its document previewed and printed or saved as a Factur-X file, a payment recorded, a credit note
// issued (the whole of what remains, or a quantity of one line).
class Tf_liste_factures : public Tf_liste {
    Q_OBJECT

public:
    explicit Tf_liste_factures(QWidget* parent = nullptr);
    void Init();
    void affi_page() override;
    void open_line() override { btn_apercuClick(); }

    void btn_apercuClick();
    void btn_pdfClick();
    void btn_reglerClick();
    void btn_avoirClick();
    // The selected document changed: the credit note's line choice follows it.
    void selection_changed();

    TPanel* pnl_actions;
    QPushButton* btn_apercu;
    QPushButton* btn_pdf;
    QLineEdit* edt_date_reglement;
    QLineEdit* edt_montant;
    QComboBox* cbx_mode;
    QPushButton* btn_regler;
    QComboBox* cbx_ligne;
    QLineEdit* edt_qte;
    QPushButton* btn_avoir;

private:
    // The selected document's number, or a message saying to choose one (empty then).
    std::string choisie();
    // After a payment or a credit note: the list again, the document still selected.
    void rafraichir(const std::string& numero);
};

// The company's legal settings, printed on every invoice, and the days of the week the office is closed:
// read and saved on the server, shared by every workstation. A refused entry is shown beside its field.
class Tf_mentions_legales : public QWidget {
    Q_OBJECT

public:
    explicit Tf_mentions_legales(QWidget* parent = nullptr);
    void Init();
    void btn_validerClick();
    void btn_annulerClick();

    std::vector<QLineEdit*> champs;
    // Monday first.
    std::array<QCheckBox*, 7> chk_jours_fermes{};
    QLabel* lbl_erreur;
    QPushButton* btn_valider;
    QPushButton* btn_annuler;

private:
    std::string version_;
};

extern Tf_select_factures* f_select_factures;
extern Tf_liste_factures* f_liste_factures;
extern Tf_mentions_legales* f_mentions_legales;

// Creates the invoices' screens, hidden. Called once by create_forms.
void create_factures_forms();
