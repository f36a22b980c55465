/*
 * Shows a dashboard that compares one period with the same period a year earlier, along with its
 * period selector. Tf_select_tableau_bord turns a chosen month or year into first and last dates
 * and calls afficher. afficher starts a TListLoader on the model's stream. The loaded rows are
 * kept in arrivant_ and shown by montrer only when the loader reports a complete load. montrer
 * fills the figures table from "chiffre" rows and rebuilds the two bar charts from "prestation"
 * and "conseiller" rows. The print, PNG and CSV buttons work from chiffres_, the rows last shown,
 * and do nothing before the first display.
 */
#include "tableau_bord.h"

#include "controls.h"
#include "csv_export.h"
#include "error_report.h"
#include "feuille_style.h"
#include "file_write.h"
#include "list_loader.h"
#include "messages.h"
#include "modele.h"
#include "nombre.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <limits>

Tf_tableau_bord* f_tableau_bord = nullptr;
Tf_select_tableau_bord* f_select_tableau_bord = nullptr;

namespace {

// Text that read_number cannot read counts as 0, so a missing value shows as a zero bar or figure.
double nombre(const std::string& texte) {
    double v = 0;
    return read_number(texte, v) ? v : 0;
}

QChartView* vue_graphique(const QString& name, QWidget* parent) {
    auto* vue = new QChartView(parent);
    vue->setObjectName(name);
    vue->setRenderHint(QPainter::Antialiasing);
    vue->setMinimumHeight(260);
    return vue;
}

// A horizontal bar chart of one rubric: each line's value for the period and the year before.
QChart* graphique(const QString& titre, const QString& periode, const TLoadDataSet& lignes,
                  const char* rubrique) {
    auto* courant = new QBarSet(periode);
    auto* precedent = new QBarSet("un an plus tôt");
    courant->setColor(QColor(0x2a, 0x5d, 0x8f));
    precedent->setColor(QColor(0xb8, 0xc8, 0xd8));
    QStringList libelles;
    // Drawn from the bottom up: the first line on top.
    for (auto it = lignes.rows().rbegin(); it != lignes.rows().rend(); ++it) {
        // Rows of any other rubric are skipped, so one dataset feeds both charts and the table.
        if ((*it)->ObtenirValeur("rubrique") != rubrique) continue;
        libelles << QString::fromStdString((*it)->ObtenirValeur("libelle"));
        *courant << nombre((*it)->ObtenirValeur("courant"));
        *precedent << nombre((*it)->ObtenirValeur("precedent"));
    }
    auto* series = new QHorizontalBarSeries;
    // The year-before set is appended first, so it comes first in the series.
    series->append(precedent);
    series->append(courant);
    auto* chart = new QChart;
    chart->setTitle(titre);
    chart->addSeries(series);
    auto* axe_libelles = new QBarCategoryAxis;
    axe_libelles->append(libelles);
    chart->addAxis(axe_libelles, Qt::AlignLeft);
    series->attachAxis(axe_libelles);
    auto* axe_valeurs = new QValueAxis;
    // Axis labels show whole numbers.
    axe_valeurs->setLabelFormat("%.0f");
    chart->addAxis(axe_valeurs, Qt::AlignBottom);
    series->attachAxis(axe_valeurs);
    // Round steps (0, 500, 1 000…), not the range split in four.
    axe_valeurs->applyNiceNumbers();
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setLocalizeNumbers(true);
    // Labels use French number formatting, with a comma for decimals.
    chart->setLocale(QLocale(QLocale::French));
    return chart;
}

QString evolution(double courant, double precedent) {
    // With no earlier value, no percentage can be computed: "=" is shown when both values are 0,
    // and nothing when only the current one is non-zero.
    if (precedent == 0) return courant == 0 ? "=" : "";
    // For example, 1100 against 1000 gives (100 × 100) / 1000 = 10, shown as "+10,0 %". 900
    // against 1000 gives -10, shown as "-10,0 %", with the minus supplied by toString.
    const double pourcent = (courant - precedent) * 100 / precedent;
    return QLocale(QLocale::French).toString(pourcent, 'f', 1).prepend(pourcent > 0 ? "+" : "") + " %";
}

} // namespace

Tf_tableau_bord::Tf_tableau_bord(QWidget* parent) : QWidget(parent) {
    setObjectName("f_tableau_bord");
    resize(926, 702);
    auto* rows = flush_layout(new QVBoxLayout(this));
    pnl_titre = new TPanel("pnl_titre", this);
    pnl_titre->setFixedHeight(34);
    pnl_titre->setCaptionAlignment(Qt::AlignLeft);
    pnl_titre->setCaption("  Tableau de bord");
    contenu_ = new QWidget(this);
    contenu_->setObjectName("pnl_contenu");
    contenu_->setAutoFillBackground(true);
    QPalette p = contenu_->palette();
    p.setColor(QPalette::Window, Qt::white);
    contenu_->setPalette(p);
    auto* grille = new QVBoxLayout(contenu_);
    // The table has four rows, and montrer fills at most that many "chiffre" rows.
    tbl_chiffres = new QTableWidget(4, 4, contenu_);
    tbl_chiffres->setObjectName("tbl_chiffres");
    tbl_chiffres->setFont(field_font());
    tbl_chiffres->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbl_chiffres->setSelectionMode(QAbstractItemView::NoSelection);
    tbl_chiffres->verticalHeader()->hide();
    tbl_chiffres->setHorizontalHeaderLabels({"", "période", "un an plus tôt", "évolution"});
    tbl_chiffres->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tbl_chiffres->horizontalHeader()->setStretchLastSection(true);
    // The table takes the height of its rows, which leaves the rest of the height to the charts.
    tbl_chiffres->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    tbl_chiffres->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grille->addWidget(tbl_chiffres);
    auto* graphiques = new QHBoxLayout;
    chart_prestations = vue_graphique("chart_prestations", contenu_);
    chart_conseillers = vue_graphique("chart_conseillers", contenu_);
    graphiques->addWidget(chart_prestations, 1);
    graphiques->addWidget(chart_conseillers, 1);
    grille->addLayout(graphiques, 1);
    auto* pnl_btn = new TPanel("pnl_btn", this);
    pnl_btn->setFixedHeight(40);
    auto* boutons = new QHBoxLayout(pnl_btn);
    boutons->setContentsMargins(6, 3, 6, 3);
    boutons->addStretch(1);
    btn_imprimer = new QPushButton("Imprimer", pnl_btn);
    btn_imprimer->setObjectName("btn_imprimer");
    btn_png = new QPushButton("Image PNG", pnl_btn);
    btn_png->setObjectName("btn_png");
    btn_csv = new QPushButton("Exporter (CSV)", pnl_btn);
    btn_csv->setObjectName("btn_csv");
    for (auto* b : {btn_imprimer, btn_png, btn_csv}) {
        b->setFont(field_font());
        boutons->addWidget(b);
    }
    rows->addWidget(pnl_titre);
    rows->addWidget(contenu_, 1);
    rows->addWidget(pnl_btn);

    loader_ =
        new TListLoader({.first_rows = [this](std::shared_ptr<TLoadDataSet> d) { arrivant_ = std::move(d); },
                         .more_rows = [] {},
                         .progress = [] {},
                         .finished =
                             [this](bool complete) {
                                 // exchange clears arrivant_ on every end. A load that ended
                                 // incomplete is dropped, and the previous display stays.
                                 auto lignes = std::exchange(arrivant_, nullptr);
                                 if (complete && lignes) montrer(std::move(lignes));
                             }},
                        this);
    on(btn_imprimer, &QPushButton::clicked, this, [this] { btn_imprimerClick(); });
    on(btn_png, &QPushButton::clicked, this, [this] { btn_pngClick(); });
    on(btn_csv, &QPushButton::clicked, this, [this] { btn_csvClick(); });
}

void Tf_tableau_bord::Init() {
    ::style.panel_travail(pnl_titre);
}

bool Tf_tableau_bord::loading() const {
    return loader_->loading();
}

void Tf_tableau_bord::afficher(QDate debut, QDate fin, const QString& libelle) {
    libelle_ = libelle;
    pnl_titre->setCaption("  Tableau de bord : " + libelle + ", face à la même période un an plus tôt");
    // Drops rows from a load still pending, so an earlier request's rows are not shown.
    arrivant_.reset();
    // Dates go to the model in ISO form, year-month-day.
    loader_->start(modele.tableau_bord_flux(debut.toString(Qt::ISODate).toStdString(),
                                            fin.toString(Qt::ISODate).toStdString()),
                   std::numeric_limits<int>::max());
}

void Tf_tableau_bord::montrer(std::shared_ptr<TLoadDataSet> lignes) {
    // Kept for the print, PNG and CSV buttons.
    chiffres_ = std::move(lignes);
    int r = 0;
    for (const auto& row : chiffres_->rows()) {
        // Rows past the fourth "chiffre" row are read but ignored.
        if (row->ObtenirValeur("rubrique") != "chiffre" || r >= tbl_chiffres->rowCount()) continue;
        const std::string courant = row->ObtenirValeur("courant"),
                          precedent = row->ObtenirValeur("precedent");
        const QString libelle = QString::fromStdString(row->ObtenirValeur("libelle"));
        // Amounts with their cents, counts whole; grouped by thousands as the French write them.
        const int decimales = libelle.contains("€") ? 2 : 0;
        const QLocale fr(QLocale::French);
        const QString cells[] = {libelle, fr.toString(nombre(courant), 'f', decimales),
                                 fr.toString(nombre(precedent), 'f', decimales),
                                 evolution(nombre(courant), nombre(precedent))};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                          : Qt::AlignRight | Qt::AlignVCenter);
            tbl_chiffres->setItem(r, c, item);
        }
        ++r;
    }
    // The second column header becomes the period's label, such as the month and year.
    tbl_chiffres->setHorizontalHeaderLabels({"", libelle_, "un an plus tôt", "évolution"});
    tbl_chiffres->resizeColumnsToContents();
    // The charts are replaced whole: a chart view owns the chart it shows and deletes the one it showed.
    chart_prestations->setChart(
        graphique("Prestations : chiffre d'affaires HT (€)", libelle_, *chiffres_, "prestation"));
    chart_conseillers->setChart(
        graphique("Charge des conseillers : interventions", libelle_, *chiffres_, "conseiller"));
}

void Tf_tableau_bord::btn_imprimerClick() {
    if (!chiffres_) return;
    // The content widget, with the table and both charts, is captured as it appears on screen.
    const QPixmap image = contenu_->grab();
    messages().PrintPreview("Tableau de bord", [&](QPrinter& printer) {
        printer.setPageOrientation(QPageLayout::Landscape);
        QPainter painter(&printer);
        const QRect page = painter.viewport();
        painter.setFont(QFont("DejaVu Sans", 12, QFont::Bold));
        // The title takes the top twentieth of the page, and the picture starts at one eighteenth.
        // For example, a page 1800 high gives a title band from 0 to 90 and a picture from 100
        // down.
        painter.drawText(QRect(0, 0, page.width(), page.height() / 20), Qt::AlignLeft | Qt::AlignVCenter,
                         pnl_titre->Caption().trimmed());
        const QRect reste(0, page.height() / 18, page.width(), page.height() - page.height() / 18);
        // The picture is scaled to fit the rest of the page without distortion.
        const QSize taille = image.size().scaled(reste.size(), Qt::KeepAspectRatio);
        painter.drawPixmap(QRect(reste.topLeft(), taille), image);
    });
}

void Tf_tableau_bord::btn_pngClick() {
    if (!chiffres_) return;
    const QString path =
        with_suffix(messages().SaveFileName("Enregistrer le tableau de bord en image",
                                            suggested_export_path("Tableau de bord " + libelle_, "png"),
                                            "Images PNG (*.png)"),
                    "png");
    // An empty path from the save dialog ends the action without writing anything.
    if (path.isEmpty()) return;
    // Whole or not at all, as the exports: the picture replaces the file once written.
    QSaveFile file(path);
    // A failure to open, save or commit throws write_failure. Without a commit, QSaveFile discards
    // its temporary file and the old file stays.
    if (!file.open(QIODevice::WriteOnly) || !contenu_->grab().save(&file, "PNG") || !file.commit())
        throw write_failure(path, file.error());
}

void Tf_tableau_bord::btn_csvClick() {
    if (!chiffres_) return;
    const QString path =
        with_suffix(messages().SaveFileName("Exporter le tableau de bord",
                                            suggested_export_path("Tableau de bord " + libelle_, "csv"),
                                            "Fichiers CSV (*.csv)"),
                    "csv");
    if (path.isEmpty()) return;
    const auto& lignes = chiffres_->rows();
    // The CSV holds the raw text of every row, all rubrics included; the number of rows is passed
    // up front.
    write_csv_file(
        path, {"Rubrique", "Libellé", libelle_.toStdString(), "Un an plus tôt"}, int(lignes.size()),
        [&](const auto& visit) {
            for (const auto& row : lignes) {
                const std::string values[] = {row->ObtenirValeur("rubrique"), row->ObtenirValeur("libelle"),
                                              row->ObtenirValeur("courant"), row->ObtenirValeur("precedent")};
                // The visitor returning false stops the walk and the export.
                if (!visit({values[0], values[1], values[2], values[3]})) return false;
            }
            return true;
        },
        [](int, int) { return true; });
}

Tf_select_tableau_bord::Tf_select_tableau_bord(Tf_tableau_bord* tableau, QWidget* parent)
    : TCriteriaPanel("f_select_tableau_bord", "Période", parent), tableau_(tableau) {
    cbo_periode = new QComboBox;
    cbo_periode->addItems({"un mois", "une année"});
    add_field(cbo_periode, "cbo_periode", "période");
    cbo_mois = new QComboBox;
    // Months 1 to 12 fill indexes 0 to 11, so index + 1 is the month number.
    for (int m = 1; m <= 12; ++m)
        cbo_mois->addItem(QLocale(QLocale::French).standaloneMonthName(m));
    add_field(cbo_mois, "cbo_mois", "mois");
    se_annee = new QSpinBox;
    se_annee->setRange(2000, 2100);
    add_field(se_annee, "se_annee", "année");
    btn_afficher = add_button("btn_afficher", "Afficher");
    const QDate aujourdhui = QDate::currentDate();
    // The selector starts on the current month and year.
    cbo_mois->setCurrentIndex(aujourdhui.month() - 1);
    se_annee->setValue(aujourdhui.year());
    // The month only matters for "un mois", at index 0.
    on(cbo_periode, &QComboBox::currentIndexChanged, this, [this](int i) { cbo_mois->setEnabled(i == 0); });
    on(btn_afficher, &QPushButton::clicked, this, [this] { btn_afficherClick(); });
}

void Tf_select_tableau_bord::Init() {
    style_panel();
}

void Tf_select_tableau_bord::btn_afficherClick() {
    const int annee = se_annee->value();
    // Index 1, "une année", covers the whole calendar year.
    if (cbo_periode->currentIndex() == 1) {
        tableau_->afficher(QDate(annee, 1, 1), QDate(annee, 12, 31), QString::number(annee));
        return;
    }
    const QDate debut(annee, cbo_mois->currentIndex() + 1, 1);
    // The last day of the month is the first day of the next month minus one day. For example, in
    // a non-leap year, 1 février gives 1 mars, then 28 février.
    tableau_->afficher(debut, debut.addMonths(1).addDays(-1),
                       cbo_mois->currentText() + " " + QString::number(annee));
}
