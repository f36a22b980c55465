#pragma once

#include "date_field.h"
#include "editing_form.h"
#include "errors.h"
#include "list_interventions.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TPanel;

// The screen of one intervention, in three modes: read-only display (detail), modification (edit) and
// creation (add); and the deletion of an intervention after a confirmation (Delete), without showing it.
// "Valider" checks the entry field by field and saves the intervention with its invoice lines, all or
// nothing.
class Tf_detail_interventions : public QWidget, public TInterventionForm, public EditingForm {
    Q_OBJECT

public:
    explicit Tf_detail_interventions(QWidget* parent = nullptr);

    void Init(const std::string& num_interv, bool affi);
    void detail(const std::string& num_interv) override;
    void edit(const std::string& num_interv) override;
    void add() override;
    void Delete(const std::string& num_interv) override;
    void show_client_labels() override;

    bool has_unsaved_changes() const override;
    bool save_changes() override;
    void discard_changes() override;
    // The invoice's lines were added, changed or removed.
    void invoice_changed();
    // Whether the signed-in person may issue invoices: « Émettre la facture » is offered only then.
    void set_billing_allowed(bool allowed) { billing_allowed_ = allowed; }

    void affi_page();
    void affi_contratsite(const std::string& num);
    void affi_conseiller(const std::string& num);
    bool affi_erreur_saisie(const QString& erreur, QLabel* lbl, QWidget* edt);

    void FormShow();
    void edt_Enter(QLineEdit* edit);
    void edt_numidentExit();
    void edt_numcontratsiteExit();
    void edt_numconseillerExit();
    void pnl_detailClick() {}
    void lbl_factureClick() {}
    void btn_validerClick();
    void btn_annulerClick();
    void btn_retourClick();
    // The intervention's sheet, printed after a preview or written as a PDF file. In the modes that change
    // the intervention, it is saved first, as "Valider" does, so that the sheet shows what is recorded.
    void btn_imprimerClick();
    void btn_pdfClick();
    // "Émettre la facture": after a confirmation, the server numbers the invoice and freezes what it bills;
    // in the modes that change the intervention, it is saved first. The form then shows it issued.
    void btn_facturerClick();

    // The number the form was last set up on; empty for a new intervention.
    const std::string& id() const { return id_; }

    TPanel* pnl_titre;
    TPanel* pnl_btn;
    TPanel* pnl_detail;
    TPanel* pnl_ident;
    TPanel* pnl_contratsite;
    TPanel* pnl_conseiller;
    TPanel* pnl_facture;
    TPanel* pnl_facture_titre;
    TPanel* pnl_facture_list;
    TPanel* pnl_facture_ajout;
    QLabel* lbl_ident;
    QLabel* lbl_numident;
    QLineEdit* edt_numident;
    QLabel* lbl_numident_erreur;
    QLabel* lbl_date;
    TDateEdit* edt_dt;
    QLabel* lbl_hdeb;
    TTimeEdit* edt_hdeb;
    QLabel* lbl_hdeb_erreur;
    QLabel* lbl_hfin;
    TTimeEdit* edt_hfin;
    QLabel* lbl_hfin1;
    QPlainTextEdit* mmo_type;
    QLabel* lbl_contratsite;
    QLabel* lbl_numcontratsite;
    QLineEdit* edt_numcontratsite;
    QLabel* lbl_numcontratsite_erreur;
    QLabel* lbl_adresse;
    QPlainTextEdit* mmo_adressesite;
    QLabel* lbl_client;
    QPlainTextEdit* mmo_client;
    QLabel* lbl_installateur;
    QPlainTextEdit* mmo_installateur;
    QLabel* lbl_conseiller;
    QLineEdit* edt_numconseiller;
    QPlainTextEdit* mmo_conseiller;
    QLabel* lbl_numconseiller_erreur;
    QLabel* lbl_facture;
    QLabel* lbl_facture_erreur;
    QPushButton* btn_retour;
    QPushButton* btn_valider;
    QPushButton* btn_annuler;
    QPushButton* btn_imprimer;
    QPushButton* btn_pdf;
    QPushButton* btn_historique;
    QPushButton* btn_facturer;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The checks of "Valider"; true when the entry may be saved.
    bool check_entry();
    // Writes the intervention and its invoice lines in one transaction, then patches the intervention list.
    void save();
    // After a refusal because another workstation changed or deleted the intervention since it was opened:
    // says so and offers to reload it (after a confirmation) or to go on editing.
    void refused_by_version(const DatabaseError& refusal);
    // After a connection lost during COMMIT: finds out from the stored intervention whether this save was
    // made, and says so. True when it was.
    bool settle_lost_commit(const std::string& num, bool inserting);
    // Whether the stored intervention and its invoice lines are what this form holds.
    bool stored_as_entered(TLoadDataSet& record, const std::string& num);
    // The intervention list's selected line, when it is intervention num, made again from the server (removed
    // when the intervention is gone).
    void refresh_list_line(const std::string& num, bool exists);
    void warn_after_save();
    std::vector<std::string> values(const std::string& num_interv) const;
    std::string type_text() const;
    // What the entry holds, the invoice's lines included: compared with what it held when it was opened.
    std::vector<std::string> entry_state() const;
    // The checks of one field, again as soon as it changes, so that an error stays only while it holds.
    QString hours_error() const;
    void recheck_hours();
    bool conseiller_retire(const std::string& num) const;
    // An intervention dated outside its contract's period is saved only once the clerk confirms it.
    bool within_contract_or_confirmed();
    // The number of the intervention to print, saved first when the form can change it; empty when the
    // entry was refused.
    std::string saved_for_print();

    std::string id_;
    // The number of the intervention's invoice; empty while it has none. An invoiced intervention keeps its
    // date, its contract and its lines: the form leaves them read-only and saves the rest alone.
    std::string facture_;
    bool billing_allowed_ = true;
    // The advisor of the intervention as it was loaded; empty for a new one.
    std::string conseiller_enregistre_;
    // The intervention's version when the form read it; a save or a deletion hands it back to the server.
    std::string version_;
    QString oldvaleur_;
    std::vector<std::string> opened_state_;
    bool affi_ = false;
};

extern Tf_detail_interventions* f_detail_interventions;
