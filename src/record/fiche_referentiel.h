#pragma once

#include "editing_form.h"
#include "referentiel.h"

#include <QWidget>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPanel;
class DatabaseError;

// The record of one client, site, contract, advisor, installer or service, in three modes like the
// intervention form: read-only display (detail), modification (edit) and creation (add); and the deletion
// of a record after a confirmation (Delete), without showing it. The fields are those of the kind's
// description. "Valider" saves the record in one transaction; the server checks it, and an entry it refuses
// is shown beside its field. A record that another workstation saved or deleted since it was opened is
// not overwritten.
class Tf_fiche_referentiel : public QWidget, public TLineForm, public EditingForm {
    Q_OBJECT

public:
    Tf_fiche_referentiel(const TReferentiel& ref, Tf_liste_referentiel* liste, QWidget* parent = nullptr);

    void Init(const std::string& num, bool affi);
    void detail(const std::string& num) override;
    void edit(const std::string& num) override;
    void add() override;
    void Delete(const std::string& num) override;

    void btn_validerClick();
    void btn_annulerClick();
    void btn_retourClick();

    bool has_unsaved_changes() const override;
    bool save_changes() override;
    void discard_changes() override;

    // The controls of one field: its label, its input (an edit, a list or a box), its error label and, for
    // the number of another record, what that number designates.
    struct Champ {
        const TChampFiche* def = nullptr;
        QLabel* lbl = nullptr;
        QLineEdit* edt = nullptr;
        QComboBox* cbo = nullptr;
        QCheckBox* chk = nullptr;
        QLabel* lbl_erreur = nullptr;
        QLabel* lbl_decrit = nullptr;
    };
    // The field of a column name; nullptr when there is none.
    Champ* champ(const std::string& cle);
    const std::vector<Champ>& champs() const { return champs_; }
    const std::string& id() const { return id_; }

    TPanel* pnl_titre;
    TPanel* pnl_detail;
    TPanel* pnl_btn;
    QPushButton* btn_retour;
    QPushButton* btn_valider;
    QPushButton* btn_annuler;
    QPushButton* btn_historique;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void affi_page();
    void decrire(Champ& c);
    // The dates, which only the form can read (they are typed in the regional form): false, with the errors
    // shown, when one is not a date.
    bool check_dates();
    // Shows the server's refusal of an entry beside its field; false when it names no field of the form.
    bool show_refusal(const DatabaseError& refusal);
    void refused_by_version(const DatabaseError& refusal);
    std::vector<std::string> values() const;
    std::string value(const Champ& c) const;

    const TReferentiel& ref_;
    Tf_liste_referentiel* liste_;
    std::vector<Champ> champs_;
    std::string id_;
    std::string version_; // of the record shown, as read: sent back with its update
    bool affi_ = false;
    // What the fields held when the form was opened, as typed.
    QStringList saisie() const;
    QStringList saisie_ouverte_;
};
