#pragma once

#include "liste.h"

#include <string>

class QLabel;

// The invoice lines of the intervention open in the detail form, with the invoice total. The lines held
// here are the working copy of the invoice: the entry form adds, changes and removes them, and only saving
// the intervention writes them back.
class Tf_facture_list : public Tf_liste {
    Q_OBJECT

public:
    explicit Tf_facture_list(QWidget* parent = nullptr);

    // The lines of an invoice as the server gives them, prices and amounts written with their two
    // decimals like the lines added here ("6,80", not "6,8").
    void affi_data(std::shared_ptr<TLoadDataSet> lignes);
    // affi: the intervention is only being read (no line buttons).
    void Init(bool affi);
    // Draws the page, then widens the columns to what they show (a long label whole).
    void affi_page() override;
    // The totals of the lines in memory: per rate the base and the VAT, then HT, TVA and TTC.
    void affi_totaux();
    // The same, once the lines have changed.
    void affi_total();
    // The line buttons open the line entry form on the invoice's working copy.
    void btn_line_addClick() override;
    void btn_line_editClick() override;
    void btn_line_deleteClick() override;
    // Enter or a double-click on a line changes its quantity, where the lines can be changed.
    void open_line() override;
    // The line entry that the line buttons opened is over: they are offered again.
    void entry_closed();
    // Suppr on a line: removed once the clerk confirms.
    void delete_key();

signals:
    // Lines were added, changed or removed (the total shown is theirs).
    void lines_changed();

public:
    QLabel* lbl_titre;
    QLabel* lbl_facture_total; // the total TTC, beside the title
    QLabel* lbl_facture_tva;   // the rates and totals, under the lines

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int colonnes = 7;
    int widths_[colonnes] = {};
};

extern Tf_facture_list* f_facture_list;
