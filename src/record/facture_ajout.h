#pragma once

#include "load_dataset.h"
#include "montant.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPanel;
class TPickComboBox;

// The entry of one service line of the invoice: a service chosen from the catalogue by its code or its
// label (both lists searchable by typing), with its quantity, is added to the invoice list by "Ajouter";
// the quantity of a line can be changed; the selected line can be removed.
class Tf_facture_ajout : public QWidget {
    Q_OBJECT

public:
    explicit Tf_facture_ajout(QWidget* parent = nullptr);

    void Init();
    void add();
    void modif();
    // Removes the selected line of the invoice list.
    void Delete();
    // A service chosen in one list is shown in the other; the quantity is typed next.
    void cbo_prest_codeCloseUp();
    void cbo_prest_typeCloseUp();
    // Adds the line of the service chosen, with the quantity typed.
    void add_prest_to_facture();
    // "Ajouter" (a new line) or "Valider" (the new quantity of the line being changed).
    void btn_prest_validerClick();
    // Leaves the entry without changing the invoice.
    void btn_prest_annulerClick();

    TPanel* pnl_titre;
    TPanel* pnl_detail;
    QLabel* lbl_prest_code;
    TPickComboBox* cbo_prest_code;
    QLabel* lbl_prest_type;
    TPickComboBox* cbo_prest_type;
    QLabel* lbl_prest_qte;
    QLineEdit* mskedt_prest_qte;
    QPushButton* btn_prest_valider;
    QPushButton* btn_prest_annuler;

protected:
    void keyPressEvent(QKeyEvent* event) override;

signals:
    // The entry is over (a line added or changed, or nothing done): the invoice list takes over again.
    void closed();

private:
    // Init, closing the entry when the catalogue cannot be loaded.
    void prepare();
    // Fills both lists from the catalogue, without what the invoice already holds.
    void fill_lists();
    // The list's item for the service of this code becomes its current one.
    void show_service(QComboBox* cbo, const QString& code);
    // The code of the service chosen; empty when none is.
    QString chosen_code() const;
    // The quantity typed; a message and nullopt when it is not one.
    std::optional<Quantite> quantite_saisie();
    // Back to the invoice list: this form hidden, and the list told.
    void close_entry();

    // The line whose quantity is being changed; none while adding.
    TRow ligne_modifiee_;
};

extern Tf_facture_ajout* f_facture_ajout;
// The service catalogue, loaded anew each time the form is prepared.
extern std::shared_ptr<TLoadDataSet> flux_prest;
