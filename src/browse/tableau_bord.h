#pragma once

#include "criteria_panel.h"

#include <QDate>
#include <QWidget>
#include <memory>

class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TListLoader;
class TLoadDataSet;
class TPanel;

// « Tableau de bord »: a month's or a year's figures against the same period a year before (interventions
// done, revenue excluding tax, the average per intervention, maintenance visits late), the services that
// brought the most and each advisor's number of interventions, as figures and charts; printed, or saved as a
// picture (PNG) or a spreadsheet (CSV). Read in the background: the window never waits for it.
class Tf_tableau_bord : public QWidget {
    Q_OBJECT

public:
    explicit Tf_tableau_bord(QWidget* parent = nullptr);

    void Init();
    // Shows the period from `debut` to `fin`, named `libelle` ("décembre 2026", "2026").
    void afficher(QDate debut, QDate fin, const QString& libelle);
    bool loading() const;
    // The figures shown, as read: empty before the first period arrives.
    const std::shared_ptr<TLoadDataSet>& chiffres() const { return chiffres_; }

    void btn_imprimerClick();
    void btn_pngClick();
    void btn_csvClick();

    TPanel* pnl_titre;
    QTableWidget* tbl_chiffres;
    QChartView* chart_prestations;
    QChartView* chart_conseillers;
    QPushButton* btn_imprimer;
    QPushButton* btn_png;
    QPushButton* btn_csv;

private:
    void montrer(std::shared_ptr<TLoadDataSet> lignes);
    // What is printed and saved as a picture: the figures and the charts, without the buttons.
    QWidget* contenu_;
    TListLoader* loader_;
    std::shared_ptr<TLoadDataSet> arrivant_;
    std::shared_ptr<TLoadDataSet> chiffres_;
    QString libelle_;
};

// The dashboard's choice of period: a month of a year, or the whole year.
class Tf_select_tableau_bord : public TCriteriaPanel {
    Q_OBJECT

public:
    explicit Tf_select_tableau_bord(Tf_tableau_bord* tableau, QWidget* parent = nullptr);

    void Init();
    void btn_afficherClick();

    QComboBox* cbo_periode;
    QComboBox* cbo_mois;
    QSpinBox* se_annee;
    QPushButton* btn_afficher;

private:
    Tf_tableau_bord* tableau_;
};

extern Tf_tableau_bord* f_tableau_bord;
extern Tf_select_tableau_bord* f_select_tableau_bord;
