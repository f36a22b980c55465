/*
 * Holds a paged grid over a shared TLoadDataSet (flux_), with page and line buttons, a progress
 * strip in the title and a CSV export. A dataset comes either whole, through affi_data, or
 * streamed, through affi_flux, whose TListLoader calls back show_dataset, show_growth,
 * show_progress and finish_loading as rows arrive, so the dataset keeps growing under the page
 * shown. indicedebut (the page's first dataset row, from 1), nblignesparpage, nbpages and
 * pageencours drive affi_page, which fills grid rows from 1 while row 0 holds the titles. Line
 * edits go to a line form and come back through line_add, line_edit and line_delete, which keep
 * the loader's count of rows added by the screen right.
 */
#include "liste.h"

#include "column_order.h"
#include "controls.h"
#include "csv_export.h"
#include "error_report.h"
#include "feuille_style.h"
#include "list_loader.h"
#include "messages.h"
#include "row_stream.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <thread>
#include <utility>

namespace {

// The style's icons, decoded once for every list: each list has the same nine buttons.
const QIcon& standard_icon(QStyle::StandardPixmap icon) {
    // Never destroyed: icons must not outlive the application object, which a static's destructor would.
    static auto* decoded = new QHash<QStyle::StandardPixmap, QIcon>;
    // Looked up by pixmap: the first request for an icon decodes it, later ones return the same
    // QIcon.
    auto found = decoded->find(icon);
    if (found == decoded->end()) found = decoded->insert(icon, QApplication::style()->standardIcon(icon));
    return *found;
}

// A row of buttons at the right end of a panel.
QHBoxLayout* right_aligned_row(QWidget* panel) {
    auto* row = flush_layout(new QHBoxLayout(panel));
    row->addStretch(1);
    return row;
}

// Releasing a long list takes the window a moment: a list that nothing else holds is released aside.
void release_aside(std::shared_ptr<TLoadDataSet> dataset) {
    // use_count() 1 means only this function still holds the dataset: a dataset the loader or
    // anything else shares is left alone, and its release then falls to that last holder.
    if (dataset && dataset.use_count() == 1 && dataset->Count() > 10000)
        std::thread([dataset = std::move(dataset)]() mutable { dataset.reset(); }).detach();
}

QString thousands(int n) {
    // Digits grouped by thousands as French writes them, e.g. 12345 shown with a space after the
    // 12.
    return QLocale(QLocale::French).toString(n);
}

} // namespace

QToolButton* Tf_liste::icon_button(const QString& name, QStyle::StandardPixmap icon, const QString& hint,
                                   QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFixedSize(31, 34);
    button->setToolTip(hint);
    // The icon is only recorded here; showEvent sets it.
    icons_to_set_.emplace_back(button, icon);
    return button;
}

void Tf_liste::showEvent(QShowEvent* event) {
    // Most lists are never shown in a session: their icons are set when they first are.
    for (const auto& [button, icon] : std::exchange(icons_to_set_, {}))
        button->setIcon(standard_icon(icon));
    QWidget::showEvent(event);
}

Tf_liste::Tf_liste(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    auto* rows = flush_layout(new QVBoxLayout(this));
    pnl_titre = new TPanel("pnl_titre", this);
    pnl_titre->setFixedHeight(34);
    pnl_titre->setCaptionAlignment(Qt::AlignLeft);
    pnl_affi = new TPanel("pnl_affi", this);
    pnl_btn = new TPanel("pnl_btn", this);
    pnl_btn->setFixedHeight(34);
    rows->addWidget(pnl_titre);
    rows->addWidget(pnl_affi, 1);
    rows->addWidget(pnl_btn);

    sg_liste = new TStringGrid("sg_liste", pnl_affi);
    auto* grid_layout = flush_layout(new QVBoxLayout(pnl_affi));
    grid_layout->addWidget(sg_liste);

    pnl_btn_page = new TPanel("pnl_btn_page", pnl_btn);
    // Fixed width, so the line buttons' panel takes the rest of the bottom row.
    pnl_btn_page->setFixedWidth(399);
    // No caption before a list is shown: there is no page to number yet.
    pnl_btn_ligne = new TPanel("pnl_btn_ligne", pnl_btn);
    auto* bottom = flush_layout(new QHBoxLayout(pnl_btn));
    bottom->addWidget(pnl_btn_page);
    bottom->addWidget(pnl_btn_ligne, 1);

    auto* pages = right_aligned_row(pnl_btn_page);
    btn_page_first =
        icon_button("btn_page_first", QStyle::SP_MediaSkipBackward, "première page", pnl_btn_page);
    btn_page_prior =
        icon_button("btn_page_prior", QStyle::SP_MediaSeekBackward, "page précédente", pnl_btn_page);
    btn_page_next = icon_button("btn_page_next", QStyle::SP_MediaSeekForward, "page suivante", pnl_btn_page);
    btn_page_last = icon_button("btn_page_last", QStyle::SP_MediaSkipForward, "dernière page", pnl_btn_page);
    for (auto* button : {btn_page_first, btn_page_prior, btn_page_next, btn_page_last})
        pages->addWidget(button);

    auto* lines = right_aligned_row(pnl_btn_ligne);
    btn_line_detail =
        icon_button("btn_line_detail", QStyle::SP_FileDialogContentsView, "détail", pnl_btn_ligne);
    btn_line_add = icon_button("btn_line_add", QStyle::SP_FileDialogNewFolder, "ajouter", pnl_btn_ligne);
    btn_line_edit =
        icon_button("btn_line_edit", QStyle::SP_FileDialogDetailedView, "modifier", pnl_btn_ligne);
    btn_line_delete = icon_button("btn_line_delete", QStyle::SP_TrashIcon, "supprimer", pnl_btn_ligne);
    for (auto* button : {btn_line_detail, btn_line_add, btn_line_edit, btn_line_delete})
        lines->addWidget(button);
    btn_exporter = new QToolButton(pnl_btn_ligne);
    btn_exporter->setObjectName("btn_exporter");
    btn_exporter->setAutoRaise(true);
    btn_exporter->setFixedHeight(34);
    btn_exporter->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    icons_to_set_.emplace_back(btn_exporter, QStyle::SP_DialogSaveButton);
    btn_exporter->setText("Exporter");
    btn_exporter->setToolTip("exporter toute la liste vers un tableur (CSV)");
    // Inserted first, so Exporter comes before the line buttons in the row.
    lines->insertWidget(0, btn_exporter);

    on(btn_page_first, &QToolButton::clicked, this, [this] { btn_page_firstClick(); });
    on(btn_page_prior, &QToolButton::clicked, this, [this] { btn_page_priorClick(); });
    on(btn_page_next, &QToolButton::clicked, this, [this] { btn_page_nextClick(); });
    on(btn_page_last, &QToolButton::clicked, this, [this] { btn_page_lastClick(); });
    // Progress of a listing that arrives, at the right of the title.
    pnl_chargement = new QWidget(pnl_titre);
    pnl_chargement->setObjectName("pnl_chargement");
    auto* progress = new QHBoxLayout(pnl_chargement);
    progress->setContentsMargins(0, 0, 6, 0);
    lbl_chargement = new QLabel(pnl_chargement);
    lbl_chargement->setObjectName("lbl_chargement");
    pb_chargement = new QProgressBar(pnl_chargement);
    pb_chargement->setObjectName("pb_chargement");
    pb_chargement->setRange(0, 0); // the number of rows is not known before the last one
    pb_chargement->setTextVisible(false);
    pb_chargement->setFixedSize(90, 12);
    btn_annuler = new QPushButton("Annuler", pnl_chargement);
    btn_annuler->setObjectName("btn_annuler");
    btn_annuler->setToolTip("arrêter la recherche");
    progress->addWidget(lbl_chargement);
    progress->addWidget(pb_chargement);
    progress->addWidget(btn_annuler);
    // Kept at the right end by hand: the derived lists lay their own title out in the same panel.
    pnl_titre->installEventFilter(this);
    pnl_chargement->hide();

    on(btn_exporter, &QToolButton::clicked, this, [this] { btn_exporterClick(); });
    on(sg_liste, &TStringGrid::sortRequested, this, [this](int column) { sort_by_column(column); });
    on(btn_annuler, &QPushButton::clicked, this, [this] { btn_annulerClick(); });
    on(btn_line_detail, &QToolButton::clicked, this, [this] { btn_line_detailClick(); });
    on(btn_line_add, &QToolButton::clicked, this, [this] { btn_line_addClick(); });
    on(btn_line_edit, &QToolButton::clicked, this, [this] { btn_line_editClick(); });
    on(btn_line_delete, &QToolButton::clicked, this, [this] { btn_line_deleteClick(); });
    on(sg_liste, &TStringGrid::rowOpened, this, [this] { open_line(); });

    // The loader is a child of the list and calls back only on the list's thread, so the handlers
    // may touch the widgets.
    loader_ = new TListLoader({.first_rows = [this](auto dataset) { show_dataset(std::move(dataset)); },
                               .more_rows = [this] { show_growth(); },
                               .progress = [this] { show_progress(); },
                               .finished = [this](bool complete) { finish_loading(complete); }},
                              this);
    FormCreate();
}

Tf_liste::~Tf_liste() = default;

bool Tf_liste::eventFilter(QObject* watched, QEvent* event) {
    // The strip is not in the title's layout, so each resize of the title must place it again.
    if (watched == pnl_titre && event->type() == QEvent::Resize) place_progress();
    return QWidget::eventFilter(watched, event);
}

void Tf_liste::place_progress() {
    pnl_chargement->adjustSize();
    // Right end, centred in height: with a title 900 by 34 and a strip 300 by 20, it goes to (600,
    // 7).
    pnl_chargement->move(pnl_titre->width() - pnl_chargement->width(),
                         (pnl_titre->height() - pnl_chargement->height()) / 2);
    // Raised above what the derived list laid out in the same panel.
    pnl_chargement->raise();
}

int Tf_liste::count_pages() const {
    // Rounded up: 45 rows at 20 a page give 3 pages, and no row gives 0. flux_ must be set.
    return (flux_->Count() + nblignesparpage - 1) / nblignesparpage;
}

void Tf_liste::affi_data(std::shared_ptr<TLoadDataSet> dataset) {
    // A whole dataset replaces any listing still arriving, which is dropped without its handlers
    // being called.
    loader_->stop();
    pnl_chargement->hide();
    show_dataset(std::move(dataset));
}

void Tf_liste::show_dataset(std::shared_ptr<TLoadDataSet> dataset) {
    // The former dataset may still be shared with the loader; it is released aside only when
    // nothing else holds it.
    auto former = std::exchange(flux_, std::move(dataset));
    release_aside(std::move(former));
    nbpages = count_pages();
    // New rows are in the server's order: no column is shown as sorted.
    sorted_column_ = -1;
    show_sort_indicator();
    btn_page_firstClick();
}

void Tf_liste::affi_flux(std::unique_ptr<TRowStream> stream, std::function<void()> abandoned) {
    lbl_chargement->clear();
    pnl_chargement->hide();
    // A sort asked for during the former listing does not carry over to this one.
    sort_pending_ = false;
    loader_->start(std::move(stream), nblignesparpage, [this, abandoned = std::move(abandoned)] {
        // The caller's callback runs after the strip is hidden, so it finds the list idle.
        pnl_chargement->hide();
        if (abandoned) abandoned();
    });
}

bool Tf_liste::loading() const {
    return loader_->loading();
}

void Tf_liste::show_growth() {
    const int pages_before = nbpages;
    nbpages = count_pages();
    // indicedebut below 1 means no page is drawn; pageencours below the former page count means
    // the page shown was full. E.g. at 20 a page with 45 rows, on page 2 only the caption changes,
    // while on page 3 the redraw shows the rows that arrived.
    if (indicedebut < 1 || pageencours < pages_before) {
        // The page shown is whole already: only the caption and the buttons change.
        show_page_buttons();
    } else if (loader_->added_rows() > 0) {
        // The row just added stays last, shown and selected, as line_add left it.
        after_append();
    } else {
        // A redraw of the page keeps the line selected, clamped to the rows the page now has.
        const int selected = sg_liste->Row();
        affi_page();
        if (selected >= 1) sg_liste->setRow(std::min(selected, sg_liste->RowCount() - 1));
    }
}

void Tf_liste::show_progress() {
    // Notices are queued: the listing may have ended before this one runs.
    if (!loading()) return;
    const int received = loader_->received();
    QString text = received == 0 ? QString("Recherche en cours…")
                                 : QString("%1 lignes reçues…").arg(thousands(received));
    if (sort_pending_) text += " (tri à la fin)";
    lbl_chargement->setText(text);
    pb_chargement->show();
    btn_annuler->show();
    pnl_chargement->show();
    place_progress();
}

void Tf_liste::finish_loading(bool complete) {
    pb_chargement->hide();
    btn_annuler->hide();
    // finish_loading only follows first_rows, so flux_ is set here.
    if (!complete) {
        lbl_chargement->setText(
            QString("Recherche interrompue : liste incomplète (%1 lignes)").arg(thousands(flux_->Count())));
        place_progress();
    } else
        pnl_chargement->hide();
    // The sort asked for while rows arrived is applied now, on the whole list, and the list goes
    // back to its first page.
    if (std::exchange(sort_pending_, false)) {
        sort_rows_by_position(*flux_, sorted_column_, sorted_descending_);
        btn_page_firstClick();
    }
}

void Tf_liste::btn_annulerClick() {
    loader_->cancel();
}

void Tf_liste::affi_page() {
    if (!flux_) return;
    sg_liste->setRowCount(1);
    // No page to draw: only the title row stays, and no line can be acted on.
    if (indicedebut < 1) {
        enable_line_buttons(false);
    } else {
        // indicedebut counts from 1: 1 gives page 1, 21 gives page 2 at 20 rows a page.
        pageencours = indicedebut / nblignesparpage + 1;
        // Every page but the last is full; the last holds what remains, e.g. 45 - 40 = 5 rows.
        int rows = pageencours < nbpages ? nblignesparpage : flux_->Count() - (nbpages - 1) * nblignesparpage;
        // Plus one for the title row.
        sg_liste->setRowCount(rows + 1);
        flux_->Position(indicedebut);
        enable_line_buttons(!flux_->EndOf());
        const int columns = sg_liste->ColCount();
        for (int i = 1; !flux_->EndOf() && i < sg_liste->RowCount(); ++i) {
            auto row = flux_->Read();
            for (int j = 0; j < columns; ++j)
                sg_liste->setCells(j, i,
                                   j < row->GetCount() ? QString::fromUtf8(row->value_at(j)) : QString());
        }
    }
    show_page_buttons();
}

void Tf_liste::show_page_buttons() {
    pnl_btn_page->setCaption(nbpages == 0 ? QString("aucune ligne")
                                          : QString("page %1 / %2").arg(pageencours).arg(nbpages));
    btn_page_last->setEnabled(pageencours < nbpages);
    btn_page_next->setEnabled(pageencours < nbpages);
    btn_page_first->setEnabled(pageencours > 1);
    btn_page_prior->setEnabled(pageencours > 1);
}

void Tf_liste::btn_page_firstClick() {
    indicedebut = 1;
    affi_page();
}

void Tf_liste::btn_page_priorClick() {
    indicedebut -= nblignesparpage;
    affi_page();
}

void Tf_liste::btn_page_nextClick() {
    indicedebut += nblignesparpage;
    affi_page();
}

void Tf_liste::btn_page_lastClick() {
    // With 3 pages of 20 this gives 41; with no page at all it gives -19, which affi_page treats
    // as no page.
    indicedebut = (nbpages - 1) * nblignesparpage + 1;
    affi_page();
}

void Tf_liste::after_append() {
    nbpages = count_pages();
    // The appended rows are on the last page; the grid's last row, the newest, is selected.
    btn_page_lastClick();
    sg_liste->setRow(sg_liste->RowCount() - 1);
}

void Tf_liste::line_add(TLoadDataSet& dataset) {
    if (!flux_) return;
    const int before = flux_->Count();
    flux_->AjouterDesLignes(dataset);
    // Counted by the difference, since the dataset appended may hold several rows; the loader
    // counts them only while a listing arrives.
    loader_->rows_added(flux_->Count() - before);
    after_append();
}

void Tf_liste::line_add(const TTableauAssociatif& row) {
    if (!flux_) return;
    flux_->AjouterDesLignes(row);
    loader_->rows_added(1);
    after_append();
}

void Tf_liste::line_add(const std::vector<std::string>& pairs) {
    if (!flux_) return;
    flux_->AjouterDesLignes(pairs);
    loader_->rows_added(1);
    after_append();
}

int Tf_liste::selected_dataset_row() const {
    // The grid's row 3 on the page starting at 21 is dataset row 23.
    return sg_liste->Row() + indicedebut - 1;
}

TRow Tf_liste::selected_row() const {
    if (!flux_ || sg_liste->Row() < 1) return nullptr;
    const int n = selected_dataset_row();
    if (n < 1 || n > flux_->Count()) return nullptr;
    // rows() counts from 0, the dataset position from 1.
    return flux_->rows()[n - 1];
}

std::string Tf_liste::selected_number() const {
    if (!flux_ || sg_liste->Row() < 1) return {};
    // Column 0 of the grid holds the line's number, which the line form is given.
    return sg_liste->Cells(0, sg_liste->Row()).toStdString();
}

void Tf_liste::btn_line_detailClick() {
    auto num = selected_number();
    if (!num.empty() && line_form_) line_form_->detail(num);
}

void Tf_liste::set_rights(bool add_and_edit, bool remove) {
    may_add_and_edit_ = add_and_edit;
    may_remove_ = remove;
    btn_line_add->setEnabled(add_and_edit);
    // "Détail" is there whenever a line is.
    enable_line_buttons(btn_line_detail->isEnabled());
}

void Tf_liste::enable_line_buttons(bool line) {
    btn_line_detail->setEnabled(line);
    btn_line_edit->setEnabled(line && may_add_and_edit_);
    btn_line_delete->setEnabled(line && may_remove_);
}

void Tf_liste::btn_line_addClick() {
    if (line_form_) line_form_->add();
}

void Tf_liste::btn_line_editClick() {
    auto num = selected_number();
    if (!num.empty() && line_form_) line_form_->edit(num);
}

void Tf_liste::btn_line_deleteClick() {
    auto num = selected_number();
    if (!num.empty() && line_form_) line_form_->Delete(num);
}

void Tf_liste::line_changed() {
    const int selected = sg_liste->Row();
    affi_page();
    sg_liste->setRow(selected);
}

void Tf_liste::line_edit(TLoadDataSet& dataset) {
    if (!flux_) return;
    flux_->ModifierDesLignes(selected_dataset_row(), dataset);
    line_changed(); // the replaced line stays selected
}

void Tf_liste::line_delete() {
    if (!flux_) return;
    // Called before the row goes, since the loader compares n with the count that still holds it.
    loader_->removing_row(selected_dataset_row());
    flux_->SupprimerUneLigne(selected_dataset_row());
    nbpages = count_pages();
    const int selected = sg_liste->Row();
    // Deleting the only row of the last page leaves that page beyond the count: the new last page
    // is shown.
    if (pageencours > nbpages)
        btn_page_lastClick();
    else
        affi_page();
    // The line that moved up into the deleted one's place is selected, or the last one.
    sg_liste->setRow(std::min(selected, sg_liste->RowCount() - 1));
}

bool Tf_liste::select_line(int position, std::string_view value) {
    if (!flux_) return false;
    const int selected = sg_liste->Row();
    // The selected line already matching spares the scan of the dataset.
    if (selected >= 1 && sg_liste->Cells(position, selected).toStdString() == value) return true;
    for (int n = 1; n <= flux_->Count(); ++n) {
        flux_->Position(n);
        auto row = flux_->Read();
        if (position < row->GetCount() && row->value_at(position) == value) {
            // The page holding row n: with 20 a page, row 45 gives 41, and it is grid row 5.
            indicedebut = (n - 1) / nblignesparpage * nblignesparpage + 1;
            affi_page();
            sg_liste->setRow(n - indicedebut + 1);
            return true;
        }
    }
    return false;
}

double Tf_liste::SumColumn(std::string_view cle) const {
    return flux_ ? flux_->SumColumn(cle) : 0.0;
}

double Tf_liste::SumColumn(int p) const {
    return flux_ ? flux_->SumColumn(p) : 0.0;
}

void Tf_liste::set_lines_per_page(int lines) {
    nblignesparpage = lines;
    // Without a dataset only the setting is kept; it applies to the next page drawn.
    if (!flux_) return;
    nbpages = count_pages();
    btn_page_firstClick();
}

void Tf_liste::sort_by_column(int column) {
    if (!flux_) return;
    // The same column clicked again flips the order; another column starts ascending.
    sorted_descending_ = column == sorted_column_ && !sorted_descending_;
    sorted_column_ = column;
    show_sort_indicator();
    // The loader holds the answer only while its rows are still arriving.
    if (loader_->answered()) {
        // The whole list is sorted, so once it is all there.
        sort_pending_ = true;
        show_progress();
        return;
    }
    sort_rows_by_position(*flux_, column, sorted_descending_);
    btn_page_firstClick();
}

void Tf_liste::show_sort_indicator() {
    auto* header = sg_liste->horizontalHeader();
    header->setSortIndicatorShown(sorted_column_ >= 0);
    if (sorted_column_ >= 0)
        header->setSortIndicator(sorted_column_,
                                 sorted_descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
}

int Tf_liste::result_count() const {
    return flux_ ? flux_->Count() : 0;
}

bool Tf_liste::each_result_row(const std::function<bool(const std::vector<std::string_view>&)>& visit) {
    if (!flux_) return true;
    // Reused for every row; the views point into the row and hold only during visit().
    std::vector<std::string_view> values(sg_liste->ColCount());
    // The dataset itself is kept in the order shown (sorting reorders it), so its order is the list's.
    flux_->Top();
    while (auto row = flux_->Read()) {
        for (int j = 0; j < int(values.size()); ++j)
            values[j] = j < row->GetCount() ? row->value_at(j) : std::string_view();
        // visit() returning false stops the walk and is passed on, as an export that was
        // cancelled.
        if (!visit(values)) return false;
    }
    return true;
}

std::vector<std::string> Tf_liste::export_titles() const {
    TRow first;
    if (flux_ && flux_->Position(1)) first = flux_->Read();
    std::vector<std::string> titles;
    for (int j = 0; j < sg_liste->ColCount(); ++j) {
        std::string title = sg_liste->Cells(j, 0).trimmed().toStdString();
        // A blank title falls back to the first row's key, then to "colonne N", counting from 1.
        if (title.empty() && first && j < first->GetCount()) title = first->Key(j);
        titles.push_back(title.empty() ? "colonne " + std::to_string(j + 1) : title);
    }
    return titles;
}

void Tf_liste::btn_exporterClick() {
    if (result_count() == 0) {
        messages().ShowMessage("La liste est vide : il n'y a rien à exporter.");
        return;
    }
    const QString path = with_suffix(
        messages().SaveFileName("Exporter la liste", suggested_export_path(pnl_titre->Caption(), "csv"),
                                "Fichiers CSV (*.csv)"),
        "csv");
    if (path.isEmpty()) return;

    const int count = result_count();
    auto progress = messages().StartProgress("Export de la liste en cours…", 2 * count);
    const bool written = write_csv_file(
        path, export_titles(), count, [this](const auto& visit) { return each_result_row(visit); },
        [&](int done, int) { return progress->step(done); });
    progress.reset();
    if (written)
        messages().ShowMessage((count == 1 ? QString("1 ligne exportée dans « %2 ».")
                                           : QString("%1 lignes exportées dans « %2 ».").arg(count))
                                   .arg(path));
    else
        messages().ShowMessage("Export annulé : aucun fichier n'a été écrit.");
}
