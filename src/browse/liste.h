#pragma once

#include "load_dataset.h"

#include <QStyle>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class TListLoader;
class TRowStream;
class TPanel;
class TStringGrid;

// What a list's line buttons ask of the form that shows one record, which belongs to a later layer: the
// record is designated by its number.
class TLineForm {
public:
    virtual ~TLineForm() = default;
    virtual void detail(const std::string& num) = 0;
    virtual void edit(const std::string& num) = 0;
    virtual void add() = 0;
    virtual void Delete(const std::string& num) = 0;
};

// The base form of the list screens: one dataset shown page by page in a grid, with page buttons, a page
// caption and line buttons. Grid row r (from 1) shows dataset row indicedebut + r - 1, which is how the line
// operations find the dataset row of the selected line.
class Tf_liste : public QWidget {
    Q_OBJECT

public:
    explicit Tf_liste(const QString& name, QWidget* parent = nullptr);
    ~Tf_liste() override;

    void FormCreate() { nblignesparpage = 20; }
    // Shows a dataset from its first page, in place of the list shown or still arriving.
    void affi_data(std::shared_ptr<TLoadDataSet> dataset);
    // Shows the rows of a listing as they arrive (TListLoader): the first page as soon as it is there (a new
    // dataset, as affi_data does), the rest taken in the background, with a progress indicator and a button
    // that stops the search. A failure before any row is thrown from here when it comes in time, and the
    // list keeps what it showed. `abandoned` runs when the search ends without an answer later on (failed or
    // stopped before its first row): the list then keeps what it showed.
    void affi_flux(std::unique_ptr<TRowStream> stream, std::function<void()> abandoned = {});
    // True while rows of a listing are still arriving.
    bool loading() const;
    // Stops the search whose rows are arriving; the rows already shown stay.
    void btn_annulerClick();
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
    // The dataset row that the selected line shows; none when no line is selected. The rows are shared: a
    // row changed through it is changed in the list (line_changed then shows it).
    TRow selected_row() const;
    // The selected line's row was changed in place: the page is drawn again, the line stays selected.
    void line_changed();
    // The line buttons: the line form (when the list has one) opened on the selected line's record.
    void set_line_form(TLineForm* form) { line_form_ = form; }
    virtual void btn_line_detailClick();
    virtual void btn_line_addClick();
    virtual void btn_line_editClick();
    virtual void btn_line_deleteClick();
    // Enter or a double-click on a line: it is opened for reading, as "détail" does.
    virtual void open_line() { btn_line_detailClick(); }
    // What the signed-in person's role allows on these records: the buttons of what it does not are greyed
    // out (the server refuses it anyway).
    void set_rights(bool add_and_edit, bool remove);
    // The record number of the selected line (the first column); empty when no data line is selected.
    std::string selected_number() const;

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
    QWidget* pnl_chargement;
    QLabel* lbl_chargement;
    QProgressBar* pb_chargement;
    QPushButton* btn_annuler;

    QToolButton* btn_exporter;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool may_add_and_edit_ = true;
    bool may_remove_ = true;
    // Enables the buttons of the selected line: when there is one, as far as the role allows.
    void enable_line_buttons(bool line);
    QToolButton* icon_button(const QString& name, QStyle::StandardPixmap icon, const QString& hint,
                             QWidget* parent);
    void show_dataset(std::shared_ptr<TLoadDataSet> dataset);
    void place_progress();
    void after_append();
    void show_page_buttons();
    // The arrow on the title of the column the list is sorted by, pointing the way of the sort.
    void show_sort_indicator();
    void show_growth();
    void finish_loading(bool complete);
    void show_progress();
    int count_pages() const;
    int selected_dataset_row() const;

    int indicedebut = 0;
    int nbpages = 0;
    int pageencours = 0;
    std::shared_ptr<TLoadDataSet> flux_;
    int sorted_column_ = -1;
    bool sorted_descending_ = false;
    TListLoader* loader_;
    // A sort asked for while a listing arrives, made once it has arrived whole.
    bool sort_pending_ = false;
    TLineForm* line_form_ = nullptr;
    // The buttons' icons, set when the list is first shown.
    std::vector<std::pair<QAbstractButton*, QStyle::StandardPixmap>> icons_to_set_;
};
