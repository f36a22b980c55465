#pragma once

#include "referentiel.h"

#include <QWidget>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPanel;

// The record of one client, site, contract, advisor, installer or service, in three modes like the
// intervention form: read-only display (detail), modification (edit) and creation (add); and the deletion
// of a record after a confirmation (Delete), without showing it. "Valider" checks every field, shows each
// error beside its field, and saves the record in one transaction.
class Tf_fiche_referentiel : public QWidget, public TLineForm {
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

    // The controls of one field: its label, its input (an edit, a list or a box), its error label and, for
    // the number of another record, what that number designates.
    struct Champ {
        const TChampReferentiel* def = nullptr;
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void affi_page();
    void decrire(Champ& c);
    // The error of one field, empty when it is right.
    QString erreur(const Champ& c) const;
    bool check_entry();
    std::vector<std::string> values() const;
    std::string value(const Champ& c) const;

    const TReferentiel& ref_;
    Tf_liste_referentiel* liste_;
    std::vector<Champ> champs_;
    std::string id_;
};
