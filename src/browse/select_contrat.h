#pragma once

#include "date_field.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class TPanel;

// The search panel: an accordion of criteria sections and a "Rechercher" button. Each section panel holds a
// header named after it with "_btn" appended and a criteria panel named after it with "_edit" appended; the
// panel finds them by these names. One section is open at a time.
class Tf_select_contrat : public QWidget {
    Q_OBJECT

public:
    explicit Tf_select_contrat(QWidget* parent = nullptr);

    void Init();
    void pnl_choix_btnClick(TPanel* sender);
    void NonSelectionPanel(TPanel* section);
    void AucuneSelection();
    void btn_rechercherClick();

    TPanel* pnl_titre;
    TPanel* pnl_choix;
    TPanel* pnl_tous;
    TPanel* pnl_tous_btn;
    TPanel* pnl_tous_edit;
    TPanel* pnl_num;
    TPanel* pnl_num_btn;
    TPanel* pnl_num_edit;
    QLineEdit* edt_num;
    TPanel* pnl_contrat;
    TPanel* pnl_contrat_btn;
    TPanel* pnl_contrat_edit;
    QLineEdit* edt_contrat;
    TPanel* pnl_intervenant;
    TPanel* pnl_intervenant_btn;
    TPanel* pnl_intervenant_edit;
    QLabel* lbl_numinter;
    QLineEdit* edt_numinter;
    QLabel* lbl_ou1;
    QLabel* lbl_nominter;
    QLineEdit* edt_nominter;
    TPanel* pnl_client;
    TPanel* pnl_client_btn;
    TPanel* pnl_client_edit;
    QLabel* lbl_numclient;
    QLineEdit* edt_numclient;
    QLabel* lbl_ou2;
    QLabel* lbl_nomclient;
    QLineEdit* edt_nomclient;
    TPanel* pnl_periode;
    TPanel* pnl_periode_btn;
    TPanel* pnl_periode_edit;
    QLabel* lbl_dtdeb;
    TDateEdit* edt_dtdeb;
    QLabel* lbl_dtfin;
    TDateEdit* edt_dtfin;
    TPanel* pnl_rechercher;
    QPushButton* btn_rechercher;

protected:
    // A plain widget has no default button of its own: Enter clicks "Rechercher", as in a dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    TPanel* add_section(const QString& name, const QString& caption, int criteria_height);
    TPanel* part(TPanel* section, const char* suffix) const;
    bool is_open(TPanel* section) const;
};

extern Tf_select_contrat* f_select_contrat;
// The criteria panel of the open section.
extern TPanel* pnl_actif;
