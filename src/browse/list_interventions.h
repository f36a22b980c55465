#pragma once

#include "liste.h"

#include <string>

class QLabel;
class QSpinBox;

// What the intervention list asks of the intervention form, which belongs to a later layer.
class TInterventionForm : public TLineForm {
public:
    // Makes the client and installer labels visible (after a read-only display).
    virtual void show_client_labels() = 0;
};

// The interventions found by the last search, with a choice of lines per page; the line buttons open the
// intervention form on the intervention of the selected line.
class Tf_list_interventions : public Tf_liste {
    Q_OBJECT

public:
    explicit Tf_list_interventions(QWidget* parent = nullptr);

    void set_intervention_form(TInterventionForm* form) {
        form_ = form;
        set_line_form(form);
    }

    void Init();
    void FormShow();
    // Draws the page, then fits the columns to what they show.
    void affi_page() override;
    void se_listeChange();
    // The intervention shown read-only, its client and installer labels visible.
    void btn_line_detailClick() override;
    // The grid's short titles stand over two columns each; the exported file names every column.
    std::vector<std::string> export_titles() const override;

    QSpinBox* se_liste;
    QLabel* lbl_se;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fit_columns();

    TInterventionForm* form_ = nullptr;
};

extern Tf_list_interventions* f_list_interventions;
