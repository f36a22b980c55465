#pragma once

#include "criteria_panel.h"
#include "liste.h"

#include <QDate>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPanel;

// The maintenance visit of one contract, as the intervention form takes it to plan the visit.
struct TVisiteAPlanifier {
    std::string num_contrat;
    std::string num_cons; // the advisor of the contract's last intervention; empty when it has none
    std::string type;     // what the visit is (the intervention's type)
    QDate date;           // the day proposed (jour_propose)
};

// What the list of visits due asks of the intervention form, which belongs to a later layer.
class TPlanificationVisite {
public:
    virtual ~TPlanificationVisite() = default;
    // Opens a new intervention filled in for the visit, for the clerk to choose the day and hours and save it
    // as any new intervention; returns the form shown.
    virtual QWidget* planifier(const TVisiteAPlanifier& visite) = 0;
};

// « À planifier »: the contracts whose maintenance visit is due within the horizon searched, or late, by due
// date. "Planifier" (or a double-click) opens a new intervention for the selected line's visit; once the form
// closes, the search is made again, so that a visit planned leaves the list.
class Tf_list_visites : public Tf_liste {
    Q_OBJECT

public:
    explicit Tf_list_visites(QWidget* parent = nullptr);

    void set_planification(TPlanificationVisite* form) { form_ = form; }

    void Init();
    void affi_page() override;
    std::vector<std::string> export_titles() const override;
    void open_line() override { btn_planifierClick(); }
    void btn_planifierClick();
    // Lists the visits due by `horizon` with the criteria (empty: none); kept to search again.
    void rechercher(const QDate& horizon, const QString& installateur, const QString& ville,
                    const QString& client);

    QToolButton* btn_planifier;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rechercher_encore();

    TPlanificationVisite* form_ = nullptr;
    QWidget* form_shown_ = nullptr;
    QDate horizon_;
    QString installateur_, ville_, client_;
};

// The search panel of the visits due: how far ahead, installer, town, client; "Rechercher".
class Tf_select_visites : public TCriteriaPanel {
    Q_OBJECT

public:
    explicit Tf_select_visites(Tf_list_visites* liste, QWidget* parent = nullptr);

    void Init();
    void btn_rechercherClick();

    QComboBox* cbo_horizon;
    QLineEdit* edt_installateur;
    QLineEdit* edt_ville;
    QLineEdit* edt_client;
    QPushButton* btn_rechercher;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Tf_list_visites* liste_;
};

extern Tf_list_visites* f_list_visites;
extern Tf_select_visites* f_select_visites;
