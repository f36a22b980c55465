#pragma once

#include "creneau.h"
#include "criteria_panel.h"
#include "jours_fermes.h"

#include <QDate>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDateEdit;
class TListLoader;
class TLoadDataSet;
class TPanel;

// One intervention as the planning shows it.
struct TRendezVous {
    std::string num;
    QDate jour;
    TCreneau creneau;     // arrival and departure; invalid times when the intervention has none
    QString titre;        // what the box says: the hours, the client, the town, the advisor
    std::string version;  // the version read, sent back with a move
    bool conflit = false; // its advisor is somewhere else at the same time
};

// The calendar grid: one column per day, the hours of the working day down, each intervention a box from its
// arrival to its departure; those of an advisor expected at two places at once in red; the days the office
// is closed greyed. A click on a box opens the intervention, a box dragged to another day or time moves it
// (to the nearest quarter of an hour).
class TGrillePlanning : public QWidget {
    Q_OBJECT

public:
    static constexpr int premiere_heure = 7;
    static constexpr int derniere_heure = 20;

    explicit TGrillePlanning(QWidget* parent = nullptr);

    void montrer(QDate debut, int jours, std::vector<TRendezVous> rendez_vous, TJoursFermes fermes);
    const std::vector<TRendezVous>& rendez_vous() const { return rendez_vous_; }
    // Where the box of rendez_vous()[i] is drawn.
    QRect cadre(int i) const;
    // The day and time under a point of the grid.
    QDate jour_en(QPoint p) const;
    QTime heure_en(int y) const;

    std::function<void(const TRendezVous&)> ouvrir;
    std::function<void(const TRendezVous&, QDate, QTime)> deplacer;

protected:
    // A box's whole text under the pointer: most boxes of everyone's week are too narrow to show it.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect zone() const;
    int y_de(QTime heure) const;
    int indice_en(QPoint p) const;
    void repartir();

    QDate debut_;
    int jours_ = 7;
    std::vector<TRendezVous> rendez_vous_;
    TJoursFermes fermes_;
    // Side by side where they overlap: the box's lane and the lanes of its day.
    std::vector<std::pair<int, int>> voies_;
    int saisi_ = -1;
    QPoint appui_;
    QPoint glisse_;
    bool glisse_en_cours_ = false;
};

// The planning of one installer's contracts, one advisor, or everyone, a week or a day at a time, read while
// it arrives (the window never waits for it).
class Tf_planning : public QWidget {
    Q_OBJECT

public:
    explicit Tf_planning(QWidget* parent = nullptr);
    ~Tf_planning() override;

    void Init();
    // Shows the week of `jour` (or that day alone) of the installer or advisor given (empty: everyone), with
    // the days the office is closed as its settings say now.
    void afficher(QDate jour, bool semaine, const QString& num_inst, const QString& num_cons);
    void btn_precedentClick();
    void btn_suivantClick();
    // Reads the period shown again.
    void charger();
    // Moves an intervention through the server, which checks that nobody moved or changed it since it was
    // read; the grid then shows the server's state, moved or not.
    void deplacer(const TRendezVous& rendez_vous, QDate jour, QTime arrivee);
    bool loading() const;

    // Opens an intervention in the form of a later layer; returns the form shown.
    std::function<QWidget*(const std::string& num)> ouvrir_intervention;

    TPanel* pnl_titre;
    QToolButton* btn_precedent;
    QToolButton* btn_suivant;
    QLabel* lbl_periode;
    TGrillePlanning* grille;
    QLabel* lbl_legende;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void montrer(const TLoadDataSet& lignes);

    QDate debut_;
    bool semaine_ = true;
    std::string num_inst_, num_cons_;
    TJoursFermes fermes_;
    TListLoader* loader_;
    std::shared_ptr<TLoadDataSet> lignes_;
    QWidget* form_shown_ = nullptr;
};

// The planning's choices: a week or a day, which one, whose.
class Tf_select_planning : public TCriteriaPanel {
    Q_OBJECT

public:
    explicit Tf_select_planning(Tf_planning* planning, QWidget* parent = nullptr);

    void Init();
    void btn_afficherClick();

    QComboBox* cbo_vue;
    TDateEdit* edt_jour;
    QLineEdit* edt_installateur;
    QLineEdit* edt_conseiller;
    QPushButton* btn_afficher;

private:
    Tf_planning* planning_;
};

extern Tf_planning* f_planning;
extern Tf_select_planning* f_select_planning;
