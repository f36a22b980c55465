#include "facture_ajout.h"

#include "controls.h"
#include "docking.h"
#include "error_report.h"
#include "facture_list.h"
#include "feuille_style.h"
#include "messages.h"
#include "modele.h"
#include "regional_settings.h"

#include <QCollator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>

Tf_facture_ajout* f_facture_ajout = nullptr;
std::shared_ptr<TLoadDataSet> flux_prest;

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool digits_only(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A line's quantity in hundredths: empty means one; otherwise a positive number in the regional format with
// at most two decimals and eight whole digits, which is what the server keeps of a line's quantity.
std::optional<long long> lire_quantite(std::string_view texte) {
    while (!texte.empty() && is_blank(texte.front()))
        texte.remove_prefix(1);
    while (!texte.empty() && is_blank(texte.back()))
        texte.remove_suffix(1);
    if (texte.empty()) return 100;
    double valeur = 0.0;
    if (!read_number(texte, valeur) || !(valeur > 0)) return std::nullopt;
    // read_number also takes signs and exponents; a quantity is plain digits.
    const std::string& decimal = regional().decimal_separator;
    const auto at = decimal.empty() ? std::string_view::npos : texte.find(decimal);
    const auto entier = texte.substr(0, at);
    const auto decimales =
        at == std::string_view::npos ? std::string_view() : texte.substr(at + decimal.size());
    if (entier.size() > 8 || decimales.size() > 2 || !digits_only(entier) || !digits_only(decimales))
        return std::nullopt;
    long long centiemes = 0;
    for (char c : entier)
        centiemes = centiemes * 10 + (c - '0');
    centiemes *= 100;
    if (decimales.size() > 0) centiemes += (decimales[0] - '0') * 10;
    if (decimales.size() > 1) centiemes += decimales[1] - '0';
    return centiemes;
}

// A quantity as the server's lines show it: decimals without trailing zeros ("2,5", "3").
std::string quantite_texte(long long centiemes) {
    std::string texte = std::to_string(centiemes / 100);
    if (const long long reste = centiemes % 100; reste != 0) {
        texte += regional().decimal_separator;
        texte += static_cast<char>('0' + reste / 10);
        if (reste % 10 != 0) texte += static_cast<char>('0' + reste % 10);
    }
    return texte;
}

// Price times quantity, rounded half up to the cent in whole numbers, as the server rounds a saved line.
double montant_ligne(const std::string& tarif, long long quantite_centiemes) {
    const long long tarif_centimes = std::llround(Conversion(tarif) * 100);
    return static_cast<double>((tarif_centimes * quantite_centiemes + 50) / 100) / 100;
}

std::string ascii_lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Removes from a list every item that is, letter case aside, one of the values.
void remove_items(QComboBox* cbo, const std::set<std::string>& values) {
    for (int i = cbo->count() - 1; i >= 0; --i)
        if (values.count(ascii_lower(cbo->itemText(i).toStdString()))) cbo->removeItem(i);
}

void fill(QComboBox* cbo, const std::vector<std::string>& values) {
    // In the order of the user's language: "Électrode" among the E, not after the Z.
    QStringList items;
    for (const auto& value : values)
        items << QString::fromStdString(value);
    QCollator collator{QLocale(QString::fromStdString(regional().locale_name))};
    std::stable_sort(items.begin(), items.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    cbo->addItems(items);
    // Filling a list makes its first item the current one: nothing is chosen until the user chooses.
    cbo->setCurrentIndex(-1);
}

} // namespace

TPickComboBox::TPickComboBox(const QString& name, QWidget* parent) : QComboBox(parent) {
    setObjectName(name);
}

void TPickComboBox::showPopup() {
    QComboBox::showPopup();
    // An empty list has no drop-down.
    open_ = count() > 0;
}

void TPickComboBox::hidePopup() {
    const bool was_open = open_;
    open_ = false;
    QComboBox::hidePopup();
    if (was_open)
        QMetaObject::invokeMethod(
            this, [this] { emit closeUp(); }, Qt::QueuedConnection);
}

Tf_facture_ajout::Tf_facture_ajout(QWidget* parent) : QWidget(parent) {
    setObjectName("f_facture_ajout");
    resize(320, 160);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    pnl_titre = new TPanel("pnl_titre", this);
    pnl_titre->setFixedHeight(34);
    pnl_titre->setCaption("Ajout d'une prestation à l'intervention");
    pnl_detail = new TPanel("pnl_detail", this);
    rows->addWidget(pnl_titre);
    rows->addWidget(pnl_detail, 1);

    auto label = [this](const char* name, const QString& text, int x, int y) {
        auto* lbl = new QLabel(text, pnl_detail);
        lbl->setObjectName(name);
        lbl->move(x, y);
        return lbl;
    };
    lbl_prest_code = label("lbl_prest_code", "Code", 16, 6);
    cbo_prest_code = new TPickComboBox("cbo_prest_code", pnl_detail);
    cbo_prest_code->setGeometry(16, 30, 112, 24);
    lbl_prest_type = label("lbl_prest_type", "Type de l'opération", 16, 62);
    cbo_prest_type = new TPickComboBox("cbo_prest_type", pnl_detail);
    cbo_prest_type->setGeometry(16, 86, 200, 24);
    lbl_prest_qte = label("lbl_prest_qte", "Quantité", 240, 6);
    mskedt_prest_qte = new QLineEdit(pnl_detail);
    mskedt_prest_qte->setObjectName("mskedt_prest_qte");
    mskedt_prest_qte->setGeometry(240, 30, 64, 24);
    btn_prest_valider = new QPushButton("Valider", pnl_detail);
    btn_prest_valider->setObjectName("btn_prest_valider");
    btn_prest_valider->setGeometry(232, 62, 80, 24);
    btn_prest_annuler = new QPushButton("Annuler", pnl_detail);
    btn_prest_annuler->setObjectName("btn_prest_annuler");
    btn_prest_annuler->setGeometry(232, 92, 80, 24);

    on(cbo_prest_code, &TPickComboBox::closeUp, this, [this] { cbo_prest_codeCloseUp(); });
    on(cbo_prest_type, &TPickComboBox::closeUp, this, [this] { cbo_prest_typeCloseUp(); });
    on(btn_prest_valider, &QPushButton::clicked, this, [this] { btn_prest_validerClick(); });
    on(btn_prest_annuler, &QPushButton::clicked, this, [this] { btn_prest_annulerClick(); });
    // Enter confirms a change of quantity; while adding, the quantity is read when a service is picked.
    on(mskedt_prest_qte, &QLineEdit::returnPressed, this, [this] {
        if (ligne_modifiee_) btn_prest_validerClick();
    });
}

void Tf_facture_ajout::Init() {
    ::style.panel_selection(pnl_titre);
    ::style.panel_travail(pnl_detail);
    for (auto* cbo : {cbo_prest_code, cbo_prest_type}) {
        cbo->clear();
        cbo->setPlaceholderText({});
        ::style.combo(cbo);
    }
    flux_prest = modele.intervention_prestation_tous();
}

void Tf_facture_ajout::prepare() {
    try {
        Init();
    } catch (...) {
        // The entry does not open: the invoice list keeps its line buttons, and the error goes on to the
        // error report.
        close_entry();
        throw;
    }
}

void Tf_facture_ajout::fill_lists() {
    // Every line of the invoice counts, not only those of the page shown.
    std::set<std::string> codes, libelles;
    if (const auto& lignes = f_facture_list->flux()) {
        lignes->Top();
        while (auto ligne = lignes->Read()) {
            if (ligne->GetCount() > 0) codes.insert(ascii_lower(std::string(ligne->value_at(0))));
            if (ligne->GetCount() > 1) libelles.insert(ascii_lower(std::string(ligne->value_at(1))));
        }
    }
    fill(cbo_prest_code, flux_prest->Column("code"));
    remove_items(cbo_prest_code, codes);
    fill(cbo_prest_type, flux_prest->Column("type"));
    remove_items(cbo_prest_type, libelles);
}

void Tf_facture_ajout::add() {
    prepare();
    ligne_modifiee_.reset();
    cbo_prest_code->setEnabled(true);
    cbo_prest_type->setEnabled(true);
    pnl_titre->setCaption("Ajout d'une prestation");
    // Each new line starts from an empty quantity (one), not from the last one typed.
    mskedt_prest_qte->clear();
    fill_lists();
    btn_prest_valider->hide();
    show_docked(this);
    cbo_prest_code->setFocus();
}

void Tf_facture_ajout::modif() {
    auto* liste = f_facture_list;
    const int row = liste->sg_liste->Row();
    if (!liste->flux() || row < 1) {
        // No line selected: nothing to change.
        close_entry();
        return;
    }
    prepare();
    liste->flux()->Position(row + liste->first_row() - 1);
    ligne_modifiee_ = liste->flux()->Read();
    fill_lists();
    // The service of a line stays; its quantity is what changes. The lists show which line it is.
    cbo_prest_code->setEnabled(false);
    cbo_prest_type->setEnabled(false);
    cbo_prest_code->setPlaceholderText(QString::fromStdString(ligne_modifiee_->ObtenirValeur("code")));
    cbo_prest_type->setPlaceholderText(QString::fromStdString(ligne_modifiee_->ObtenirValeur("désignation")));
    pnl_titre->setCaption("Modification d'une prestation");
    mskedt_prest_qte->setText(QString::fromStdString(ligne_modifiee_->ObtenirValeur("qté")));
    btn_prest_valider->show();
    show_docked(this);
    mskedt_prest_qte->setFocus();
    mskedt_prest_qte->selectAll();
}

void Tf_facture_ajout::Delete() {
    auto* liste = f_facture_list;
    if (!liste->flux() || liste->sg_liste->Row() < 1) return;
    liste->line_delete();
    liste->affi_total();
}

void Tf_facture_ajout::cbo_prest_codeCloseUp() {
    add_prest_to_facture("code", cbo_prest_code);
}

void Tf_facture_ajout::cbo_prest_typeCloseUp() {
    add_prest_to_facture("type", cbo_prest_type);
}

std::optional<long long> Tf_facture_ajout::quantite_saisie() {
    const QString texte = mskedt_prest_qte->text();
    if (auto quantite = lire_quantite(texte.toStdString())) return quantite;
    const QString exemple = "2" + QString::fromStdString(regional().decimal_separator) + "5";
    // Whatever was pasted, the message quotes only its beginning, so that it stays readable.
    qsizetype debut = 30;
    if (texte.size() > debut && texte.at(debut - 1).isHighSurrogate()) --debut; // a character stays whole
    const QString cite = texte.size() > debut ? texte.left(debut) + "…" : texte;
    messages().ShowMessage(
        QString("La quantité « %1 » n'est pas valable : saisissez un nombre positif, avec deux "
                "décimales au plus (par exemple 1 ou %2).")
            .arg(cite, exemple));
    mskedt_prest_qte->setFocus();
    mskedt_prest_qte->selectAll();
    return std::nullopt;
}

void Tf_facture_ajout::add_prest_to_facture(const std::string& cle, QComboBox* cbo) {
    if (cbo->currentIndex() >= 0) {
        const auto quantite = quantite_saisie();
        if (!quantite) {
            // The entry stays open for a better quantity; the same service can be picked again.
            cbo->setCurrentIndex(-1);
            return;
        }
        if (flux_prest && flux_prest->Position(cle, cbo->currentText().toStdString())) {
            const auto prest = flux_prest->Read();
            const auto tarif = prest->ObtenirValeur("tarif");
            // The columns of the invoice grid, keyed as the server's invoice lines are, so that a line
            // added here looks like the same line read back once saved.
            f_facture_list->line_add(std::vector<std::string>{
                "code", prest->ObtenirValeur("code"), "désignation", prest->ObtenirValeur("type"), "tarif",
                tarif, "qté", quantite_texte(*quantite), "type", prest->ObtenirValeur("unité"), "montant",
                montant_texte(montant_ligne(tarif, *quantite))});
            f_facture_list->affi_total();
        }
    }
    close_entry();
}

void Tf_facture_ajout::btn_prest_validerClick() {
    if (!ligne_modifiee_) return;
    const auto quantite = quantite_saisie();
    if (!quantite) return;
    ligne_modifiee_->AjoutElement("qté", quantite_texte(*quantite));
    ligne_modifiee_->AjoutElement(
        "montant", montant_texte(montant_ligne(ligne_modifiee_->ObtenirValeur("tarif"), *quantite)));
    auto* liste = f_facture_list;
    const int row = liste->sg_liste->Row();
    liste->affi_page();
    liste->sg_liste->setRow(row);
    liste->affi_total();
    close_entry();
}

void Tf_facture_ajout::btn_prest_annulerClick() {
    close_entry();
}

void Tf_facture_ajout::close_entry() {
    ligne_modifiee_.reset();
    f_facture_list->pnl_btn_ligne->show();
    hide();
}
