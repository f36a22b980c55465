#pragma once

#include "load_dataset.h"

#include <QWidget>
#include <functional>
#include <memory>

class QToolButton;
class TPanel;
class TStringGrid;

// The base form of the list screens: one dataset shown page by page in a grid, with page buttons, a page
// caption and line buttons. Grid row r (from 1) shows dataset row indicedebut + r - 1, which is how the line
// operations find the dataset row of the selected line.
class Tf_liste : public QWidget {
    Q_OBJECT

public:
    explicit Tf_liste(const QString& name, QWidget* parent = nullptr);

    void FormCreate() { nblignesparpage = 20; }
    void affi_data(std::shared_ptr<TLoadDataSet> dataset);
    // Virtual: a list may lay its columns out again once a page is drawn.
    virtual void affi_page();
    void btn_page_firstClick();
    void btn_page_priorClick();
    void btn_page_nextClick();
    void btn_page_lastClick();
    void line_add(TLoadDataSet& dataset);
    void line_add(const TTableauAssociatif& row);
    void line_add(const std::vector<std::string>& pairs);
    void line_edit(TLoadDataSet& dataset);
    void line_delete();
    double SumColumn(std::string_view cle) const;
    double SumColumn(int p) const;

    // Changes the lines per page; an attached dataset is shown again from page 1 with the new count.
    void set_lines_per_page(int lines);
    // Shows and selects the line whose value at a position is `value` (the selected line when it is that
    // one); false when the dataset holds no such line.
    bool select_line(int position, std::string_view value);
    // Sorts the whole dataset by a grid column (again: the other way) and shows page 1.
    void sort_by_column(int column);

    // "Exporter": the whole current result, every page, in the order shown, to a CSV file chosen by the user.
    void btn_exporterClick();
    // The rows of the whole current result (0 with no dataset).
    int result_count() const;
    // Hands every row of the current result, in the order the list shows them, to the visitor: the values
    // that the grid's columns show, one per column. The visitor stops the walk by returning false; the
    // result is false then.
    bool each_result_row(const std::function<bool(const std::vector<std::string_view>&)>& visit);
    // The exported columns' titles, one per grid column: the grid's titles where they say what the column
    // holds, else the dataset's column names.
    virtual std::vector<std::string> export_titles() const;

    const std::shared_ptr<TLoadDataSet>& flux() const { return flux_; }
    int pages() const { return nbpages; }
    int page() const { return pageencours; }
    int first_row() const { return indicedebut; }

    int nblignesparpage = 0;

    TPanel* pnl_titre;
    TPanel* pnl_btn;
    TPanel* pnl_btn_page;
    TPanel* pnl_btn_ligne;
    TPanel* pnl_affi;
    TStringGrid* sg_liste;
    QToolButton* btn_page_first;
    QToolButton* btn_page_prior;
    QToolButton* btn_page_next;
    QToolButton* btn_page_last;
    QToolButton* btn_line_detail;
    QToolButton* btn_line_add;
    QToolButton* btn_line_edit;
    QToolButton* btn_line_delete;
    QToolButton* btn_exporter;

private:
    void after_append();
    int count_pages() const;
    int selected_dataset_row() const;

    int indicedebut = 0;
    int nbpages = 0;
    int pageencours = 0;
    std::shared_ptr<TLoadDataSet> flux_;
    int sorted_column_ = -1;
    bool sorted_descending_ = false;
};
